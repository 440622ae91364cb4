#pragma once

#include <deque>
#include <functional>

// Runs asynchronous steps strictly one after another: a step starts only once
// the step before it has called its `done`. A step may finish at once (calling
// `done` before it returns) or later from the event loop.
class StepChain {
public:
    using Done = std::function<void()>;
    using Step = std::function<void(Done done)>;

    void add(Step step);
    // A step is running now.
    bool busy() const { return _running; }
    // Steps waiting behind the running one.
    std::size_t waiting() const { return _waiting.size(); }

private:
    void _drain();

    std::deque<Step> _waiting;
    bool _running = false;
    bool _draining = false;
    unsigned _generation = 0;
};
