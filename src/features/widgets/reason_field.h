#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// A text field for a reason in the user's own words, with the count of words
// typed under it ("5 of 8 words"). The field grows with its text between its
// fewest and most lines and scrolls beyond them.
class ReasonField : public QWidget {
    Q_OBJECT
  public:
    ReasonField(int wordTarget, QWidget* parent = nullptr);

    // A small label above the field; none until set.
    void setLabel(const QString& label);
    void setHint(const QString& hint);
    void setLines(int fewest, int most);
    // Once the target is reached the count reads the number followed by this
    // text, in the primary colour, instead of "n of target words".
    void setReachedText(const QString& text);

    // The text as typed, and trimmed.
    QString text() const;
    QString trimmedText() const;
    int words() const { return _words; }
    int wordTarget() const { return _target; }
    QPlainTextEdit* editor() const { return _editor; }
    QLabel* counter() const { return _counter; }
    // "n of target words", as the count reads before the target is reached.
    static QString countText(int words, int target);

  signals:
    void textChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void _onEdited();
    void _fitHeight();

    const int _target;
    int _words = 0;
    int _fewestLines = 1;
    int _mostLines = 2;
    QString _reachedText;
    QLabel* _label;
    QPlainTextEdit* _editor;
    QLabel* _counter;
};
