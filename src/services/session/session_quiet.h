#pragma once

// What keeps other programs' notifications quiet while the session is locked,
// as the session engine sees it: quiet at lock-in, at a resume and at the end
// of a pause; let through at a pause and at the end.
class SessionQuiet {
  public:
    virtual ~SessionQuiet() = default;
    virtual void quiet() = 0;
    virtual void letThrough() = 0;
};
