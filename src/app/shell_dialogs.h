#pragma once

#include "features/dialogs/session_dialogs.h"

#include <functional>

// The dialogs the shell opens on its own: from a shortcut or the tray, on a
// close during a session, and for the guard's question. The program uses the
// real entry points; a test puts in its own to hold a dialog open or to answer.
struct ShellDialogs {
    std::function<void(QWidget*, std::function<void(std::optional<QString>)>)> askPauseReason = ::askPauseReason;
    std::function<void(QWidget*, const QStringList&, std::function<void()>)> showSessionObjectives =
        ::showSessionObjectives;
    std::function<void(QWidget*, FocusSession&, std::function<void(bool)>)> leaveThroughQuitGate =
        ::leaveThroughQuitGate;
    std::function<void(QWidget*, const Intruder&, AgentMemory&, int, WorkspaceGuard::AnswerDone)>
        askAboutIntruder = ::askAboutIntruder;
};
