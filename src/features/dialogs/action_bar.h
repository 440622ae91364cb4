#pragma once

#include <QWidget>

#include <vector>

class QPushButton;

// A dialog's buttons: side by side at the trailing edge while they fit the
// width, otherwise stacked, one per line, still at the trailing edge, so a
// narrow dialog never squeezes a label. Hidden buttons take no room.
class ActionBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int spacing = 8;

    explicit ActionBar(QWidget* parent = nullptr);

    void addButton(QPushButton* button);
    bool stacked() const { return !_fitsInRow(width()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<QPushButton*> _shown() const;
    int _rowWidth() const;
    bool _fitsInRow(int width) const;
    void _place();

    std::vector<QPushButton*> _buttons;
};
