#pragma once

#include <QDialog>

class ElidedLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The frame every session dialog shares: a fixed width, a column of content
// with the title first and a row of actions last, and whether a click
// outside the dialog closes it. Esc always closes it without an answer.
class SessionDialog : public QDialog {
    Q_OBJECT
public:
    enum class Outside { staysOpen, closes };

    SessionDialog(QWidget* parent, int width, Outside outside);

protected:
    QVBoxLayout* column() const { return _column; }
    // The title at the top of the content, over two lines at most.
    ElidedLabel* addTitle(const QString& text);
    // The row of actions at the bottom, aligned to the trailing edge.
    QHBoxLayout* actions();
    // `variant` is the theme's button look ("filled", "text", ...). Enter
    // never presses one: each dialog decides what Enter does.
    QPushButton* addAction(const QString& text, const QString& variant, const QString& objectName);
    // After content was shown or hidden.
    void refit();

private:
    QVBoxLayout* _column;
    QHBoxLayout* _actions = nullptr;
};
