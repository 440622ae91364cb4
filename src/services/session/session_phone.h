#pragma once

#include <QString>

#include <chrono>

// The phone lock link as the session engine sees it (implemented by
// PhoneLink), so the engine builds and is tested without it.
class SessionPhone {
public:
    virtual ~SessionPhone() = default;
    virtual void publish(std::chrono::milliseconds left, const QString& resumeKey = QString()) = 0;
    virtual void close() = 0;
};
