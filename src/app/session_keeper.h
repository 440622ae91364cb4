#pragma once

#include "app/restart_budget.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class Clock;
class FocusSession;
class ProcessExitWatch;
class QLocalSocket;

// Leaving a locked session early goes only through the quit gate. While the
// session is locked (paused included), this keeps a guardian process by the
// program, which starts the program again if it is killed, crashes or stops
// answering, and holds the session's facts for the program it starts; and it
// has the desktop start the program at the next login, writing that entry
// again whenever it finds it gone. Both end with the session; neither exists
// while the user gets ready. A start that finds no
// live session removes the login entry and sends away a guardian that is
// still waiting.
class SessionKeeper : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QString dataFolder;
        QString program;       // this process's own executable file
        const Clock& clock;
        // How often, and for how long, a guardian just started is looked for.
        int lookAgainMs = 100;
        int guardianStartMs = 5000;
        // A guardian that keeps ending is started again only this often.
        int budgetPauseMs = 60000;
        // How often the login entry is looked for while locked.
        int entryCheckMs = 2000;
    };

    SessionKeeper(FocusSession& session, Setup setup, QObject* parent = nullptr);
    ~SessionKeeper() override;

private:
    // Why no guardian could keep a session locked now; empty when one can.
    QString _guardianProblem() const;
    void _follow();
    void _reachGuardian();
    void _onLinked();
    void _onCannotReach();
    void _onLinkLost();
    void _startGuardian();
    void _letGuardianGo();
    void _sendAwayLeftover();
    void _sendFacts();
    void _onGuardianSaid();
    void _checkLoginEntry();

    FocusSession& _session;
    Setup _setup;
    RestartBudget _budget;
    bool _keeping = false;
    QPointer<QLocalSocket> _link;
    bool _linked = false;
    qint64 _guardianStartedMs = -1;
    // The guardian this program started, until it answers: one that ends
    // before that is replaced at once.
    std::unique_ptr<ProcessExitWatch> _starting;
    QTimer _lookAgain;
    QTimer _entryCheck;
    // The facts the linked guardian holds, as last sent.
    QByteArray _factsSent;
};
