#include "core/step_chain.h"

void StepChain::add(Step step)
{
    _waiting.push_back(std::move(step));
    _drain();
}

void StepChain::_drain()
{
    // A step that finishes at once calls back into here; the loop below picks
    // up the next step instead of recursing.
    if (_draining)
        return;
    _draining = true;
    while (!_running && !_waiting.empty()) {
        Step step = std::move(_waiting.front());
        _waiting.pop_front();
        _running = true;
        const unsigned generation = ++_generation;
        step([this, generation] {
            // A second call of the same `done` must not end a later step.
            if (generation != _generation || !_running)
                return;
            _running = false;
            _drain();
        });
    }
    _draining = false;
}
