#pragma once

#include "features/theme/app_theme.h"

#include <QWidget>

// A list row's two texts: the title, and the smaller, fainter subtitle under
// it that wraps when it must.
class TitleWithSubtitle : public QWidget {
    Q_OBJECT
public:
    TitleWithSubtitle(const QString& title, const QString& subtitle, TextStyle titleStyle, QWidget* parent = nullptr);
};
