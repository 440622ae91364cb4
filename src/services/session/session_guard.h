#pragma once

#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"

#include <QList>
#include <QString>

// The workspace guard as the session engine sees it (implemented by
// WorkspaceGuard), so the engine builds and is tested without it; an absent
// guard reads as "no list".
class SessionGuard {
public:
    virtual ~SessionGuard() = default;
    // `context` is what the session is about (its subject), against which
    // the guard judges whether a video or a page belongs to the work.
    virtual void startGettingReady(const QString& context) = 0;
    virtual void lockIn() = 0;
    // Takes over the list of a session restored from its row, with the
    // reasons the user gave for the items they argued onto it.
    virtual void resumeLocked(const Workspace& workspace, const QString& context, const TextMap& kept) = 0;
    // Forgets the session's list.
    virtual void stop() = 0;

    // The session's list; none while no session runs.
    virtual const Workspace* workspace() const = 0;
    // Id of each item added to the work with a reason, to that reason.
    virtual const TextMap& kept() const = 0;
    virtual int passesLeft() const = 0;
    // What is on the list as it is shown, with current window titles.
    virtual const QList<WorkItem>& allowedItems() const = 0;
};
