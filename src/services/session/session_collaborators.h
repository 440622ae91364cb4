#pragma once

// The session engine drives four services that live in their own areas. It
// sees each through one of these small interfaces, so it builds and runs (and
// is tested) without them; an absent collaborator reads as "nothing there".

#include "services/workspace/work_item.h"
#include "services/workspace/workspace.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The webcam monitor (implemented by FaceMonitorService).
class SessionCamera {
public:
    virtual ~SessionCamera() = default;
    // Whether a sidecar is available; true once located.
    virtual bool initialize() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Reports again a phone that is still in the user's hand.
    virtual void replayPhone() = 0;
    // Since when nobody has been at the desk; none when someone is or nothing is known.
    virtual std::optional<QDateTime> noBodySince() const = 0;
    virtual bool lowLight() const = 0;
    virtual void setNoBodyAlarm(bool on) = 0;
};

// The phone lock link (implemented by PhoneLink).
class SessionPhone {
public:
    virtual ~SessionPhone() = default;
    virtual void publish(std::chrono::milliseconds left, const QString& resumeKey = QString()) = 0;
    virtual void close() = 0;
};

// The companion window (implemented by CompanionWindow). `leave` calls back
// once its transition has run.
class SessionCompanion {
public:
    virtual ~SessionCompanion() = default;
    virtual void enter() = 0;
    virtual void leave(std::function<void()> done) = 0;
};

// The workspace guard (implemented by WorkspaceGuard).
class SessionGuard {
public:
    virtual ~SessionGuard() = default;
    virtual void startGettingReady(const QString& what) = 0;
    virtual void lockIn() = 0;
    // Takes over the list of a session restored from its row, with the
    // reasons the user gave for the items they argued onto it.
    virtual void resumeLocked(const Workspace& workspace, const QString& what, const TextMap& kept) = 0;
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
