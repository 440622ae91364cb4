#pragma once

#include "features/companion/captioned_bar.h"

// The companion card's day's-minimum bar: today's focus minutes against the
// anchor, amber once it is met.
class Anchor : public CaptionedBar {
    Q_OBJECT
public:
    explicit Anchor(QWidget* parent = nullptr);

    void showDay(int todayMinutes, int anchorMinutes);
};
