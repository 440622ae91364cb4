#pragma once

#include <QFrame>

class FocusSession;
class QLabel;
class QProgressBar;
class QPushButton;
class Settings;

// The day's minimum: half-hour steps between 30 minutes and 12 hours, how much
// of it today's sessions already came to, and whether Nubbo has signed the day.
class AnchorCard : public QFrame {
    Q_OBJECT
public:
    AnchorCard(FocusSession& session, Settings& settings, QWidget* parent = nullptr);

    // Reads today's minutes and the anchor again.
    void refresh();

private:
    void _step(int minutes);

    FocusSession& _session;
    Settings& _settings;
    QLabel* _seal;
    QPushButton* _less;
    QLabel* _anchor;
    QPushButton* _more;
    QProgressBar* _bar;
    QLabel* _doneLine;
};
