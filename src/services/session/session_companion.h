#pragma once

#include <functional>

// The companion window as the session engine sees it (implemented by
// CompanionWindow), so the engine builds and is tested without widgets.
// `leave` calls back once its transition has run.
class SessionCompanion {
public:
    virtual ~SessionCompanion() = default;
    virtual void enter() = 0;
    virtual void leave(std::function<void()> done) = 0;
};
