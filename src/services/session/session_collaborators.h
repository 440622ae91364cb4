#pragma once

// The session engine drives four services that live in their own areas. It
// sees each through one of these small interfaces, so it builds and runs (and
// is tested) without them; an absent collaborator reads as "nothing there".

#include <QDateTime>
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
    virtual void stop() = 0;
};
