#pragma once

#include <QLabel>

// "Quorvel · made by Tamblin", small, faint, centred; the screen that places
// it gives the space above it.
class Byline : public QLabel {
    Q_OBJECT
public:
    explicit Byline(QWidget* parent = nullptr);
};
