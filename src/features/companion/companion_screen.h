#pragma once

#include "features/companion/companion_card_painter.h"
#include "features/screen_context.h"

#include <QWidget>

#include <functional>

class AgentMemory;
class AgentView;
class Anchor;
class Clock;
class ElidedLabel;
class FocusSession;
class FreeTime;
class PhoneLine;
class PhoneLink;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Settings;
class WorkspaceGuard;

// What the 230 × 270 companion card shows during a locked session: Nubbo,
// the clock, the unlocks, the phone and the day's minimum, on a dark card
// with its own shadow over a transparent window. Pressing on Nubbo and
// dragging moves the window.
class CompanionScreen : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // The root's close request ("Close Quorvel").
        std::function<void()> onClose;
        // Grows the card back into the full window ("Open Quorvel").
        std::function<void()> onOpen;
    };

    static constexpr QSize cardWindow{230, 270};

    CompanionScreen(const ScreenContext& context, Actions actions, QWidget* parent = nullptr);

    // What the session's once-a-second notice runs.
    void refresh();
    CardBorder border() const { return _border; }
    // Where the card is painted, inside the window.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _buildTopRow(QVBoxLayout* column);
    void _buildPausedLink(QVBoxLayout* column);
    void _buildNotices(QVBoxLayout* column);
    // Subject, free time, the phone and the day's minimum.
    void _buildLines(QVBoxLayout* column);
    void _buildNubbo();
    void _connectServices();
    void _place();

    FocusSession& _session;
    WorkspaceGuard& _guard;
    AgentMemory& _memory;
    PhoneLink& _phone;
    Settings& _settings;
    const Clock& _clock;
    Actions _actions;

    CompanionCardPainter _painter;
    CardBorder _border = CardBorder::quiet;
    AgentView* _nubbo;
    QWidget* _card;
    QLabel* _timeLeft;
    QToolButton* _pausedLink;
    QLabel* _warning;
    QLabel* _cannotSave;
    ElidedLabel* _subject;
    FreeTime* _freeTime;
    PhoneLine* _phoneLine;
    Anchor* _anchor;
};
