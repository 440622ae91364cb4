#pragma once

#include <QLineEdit>

// A one-line text field that turns pasted line breaks into spaces, so what is
// stored is the line the user sees.
class OneLineField : public QLineEdit {
    Q_OBJECT
public:
    explicit OneLineField(QWidget* parent = nullptr);

private:
    void _flatten();
};
