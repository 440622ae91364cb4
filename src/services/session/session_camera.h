#pragma once

#include <QDateTime>

#include <optional>

// The webcam monitor as the session engine sees it (implemented by
// FaceMonitorService), so the engine builds and is tested without it; an
// absent camera reads as "nobody known to be away".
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
