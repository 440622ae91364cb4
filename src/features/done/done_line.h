#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace done_screen {

// One labelled number of the summary: the label on the left takes the free
// width, the value sits on the right and wraps when it is long. A value
// without spaces (or in a right-to-left script) wraps too, inside the row.
class Line : public QWidget {
    Q_OBJECT
public:
    // `name` gives both labels their object names: name + "Label", name + "Value".
    Line(const QString& name, const QString& label, QWidget* parent = nullptr);

    QString value() const { return _value; }
    void setValue(const QString& value);

private:
    QLabel* _label;
    QLabel* _valueLabel;
    QString _value;
};

} // namespace done_screen
