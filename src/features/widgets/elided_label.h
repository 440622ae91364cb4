#pragma once

#include <QLabel>

// A label that never asks for more width than it is given: its text wraps
// (between words where it can, anywhere where it must) over at most
// `maxLines` lines, and what does not fit ends in an ellipsis. `text()` stays
// the whole text; the full text is also its tooltip once it is cut.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(const QString& text = QString(), int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    int maxLines() const { return _maxLines; }
    // The text as it is painted at the current width, lines joined by "\n".
    QString shownText() const;
    bool isCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Fitted {
        QStringList lines;
        bool cut = false;
    };
    Fitted _fit(int width) const;
    void _updateTooltip();

    int _maxLines;
};
