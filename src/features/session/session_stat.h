#pragma once

#include "features/widgets/line_icon.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class QLabel;

// One figure of the session screen's stats row: an icon and a small label,
// with the value on one line below them.
class SessionStat : public QWidget {
    Q_OBJECT
public:
    SessionStat(LineIcon icon, const QString& label, QWidget* parent = nullptr);

    // Each touches the widget only when the value differs from what it shows.
    void setIcon(LineIcon icon);
    void setValue(const QString& value);
    LineIcon icon() const { return _icon; }
    QString value() const;

private:
    LineIcon _icon;
    QLabel* _iconLabel;
    ElidedLabel* _value;
};
