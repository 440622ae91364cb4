#pragma once

#include <QFrame>

class AgentView;
class Clock;

// What stays on this machine and what may leave it, with Nubbo vouching for it.
class PrivacyNote : public QFrame {
    Q_OBJECT
public:
    explicit PrivacyNote(QWidget* parent = nullptr);

    AgentView* figure() const { return _figure; }

private:
    AgentView* _figure;
};
