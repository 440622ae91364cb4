#pragma once

#include <QWidget>

class AnchorCard;
class FocusSession;
class Settings;

// The setup's second step: how much the day's sessions must come to at least.
class AnchorStep : public QWidget {
    Q_OBJECT
public:
    AnchorStep(FocusSession& session, Settings& settings, QWidget* parent);

    // Reads today's minutes and the anchor again.
    void refresh();

private:
    AnchorCard* _card;
};
