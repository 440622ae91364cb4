#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace done_screen {

// The value of a line: right-aligned, wrapping at word boundaries and, when a
// single word is wider than the room, inside it, so one long word cannot push
// the screen wider than the window. Right-to-left text stays on the right too.
class WrappingValue : public QWidget {
    Q_OBJECT
public:
    explicit WrappingValue(QWidget* parent = nullptr);

    const QString& text() const { return _text; }
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};

// One labelled number of the summary: the label on the left takes the free
// width, the value sits on the right.
class Line : public QWidget {
    Q_OBJECT
public:
    // `name` gives both parts their object names: name + "Label", name + "Value".
    Line(const QString& name, const QString& label, QWidget* parent = nullptr);

    const QString& value() const { return _value->text(); }
    void setValue(const QString& value) { _value->setText(value); }

private:
    QLabel* _label;
    WrappingValue* _value;
};

} // namespace done_screen
