#pragma once

#include <QFrame>

class NotificationQuiet;
class QLabel;
class Settings;
class ToggleSwitch;

// The switch that keeps other programs' notifications quiet while a session
// is locked or, where the desktop's notification server cannot be quieted,
// the line that says so in its place.
class QuietCard : public QFrame {
    Q_OBJECT
  public:
    static constexpr auto cannotText = "Notifications cannot be quieted on this desktop.";

    QuietCard(Settings& settings, NotificationQuiet& quiet, QWidget* parent = nullptr);

  private:
    void _showReach();

    NotificationQuiet& _quiet;
    ToggleSwitch* _switch;
    QLabel* _cannot;
};
