#pragma once

#include <QDialog>
#include <QTimer>

class ActionBar;
class ElidedLabel;
class QPushButton;
class QVBoxLayout;

// The frame every session dialog shares: a fixed width, a column of content
// with the title first and a row of actions last, and whether a click
// outside the dialog closes it. Esc always closes it without an answer.
class SessionDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Outside { staysOpen, closes };
    // Space between the dialog's edges and its content, left and right.
    static constexpr int sideMargin = 24;

    SessionDialog(QWidget* parent, int width, Outside outside);

  protected:
    QVBoxLayout* column() const { return _column; }
    // The title at the top of the content, over two lines at most.
    ElidedLabel* addTitle(const QString& text);
    // A row of actions added to the content now; the first one made is the
    // row `addAction` fills by default.
    ActionBar* addActionBar();
    // `variant` is the theme's button look ("filled", "text", ...). Enter
    // never presses one: each dialog decides what Enter does.
    QPushButton* addAction(const QString& text, const QString& variant, const QString& objectName,
                           ActionBar* bar = nullptr);
    // After content was shown or hidden.
    void refit();
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The height the content needs at the dialog's one width.
    void _fitHeight();

    // How long the program may be without the focus before a dialog that a
    // click outside closes goes because the focus went elsewhere.
    static constexpr int focusGraceMs = 1000;

    QVBoxLayout* _column;
    ActionBar* _actions = nullptr;
    QTimer _focusGrace;
};
