#pragma once

#include <QWidget>

class ElidedLabel;
class ThinBar;

// The companion card's day's-minimum bar: today's focus minutes against the
// anchor, amber once it is met.
class Anchor : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 150;

    explicit Anchor(QWidget* parent = nullptr);

    void showDay(int todayMinutes, int anchorMinutes);
    QString text() const;
    const ThinBar* bar() const { return _bar; }

private:
    ThinBar* _bar;
    ElidedLabel* _text;
    bool _met = false;
};
