#pragma once

#include <memory>
#include <optional>

class Clock;
class FocusSession;
class Journal;
class Settings;
class Store;

// The program's long-lived services: each a single instance, built the first
// time it is read, from the services it reads in turn. The store and the
// journal cannot build themselves: start-up hands them in as overrides.
class ServiceContainer {
public:
    explicit ServiceContainer(const Clock& clock);
    ~ServiceContainer();
    ServiceContainer(const ServiceContainer&) = delete;
    ServiceContainer& operator=(const ServiceContainer&) = delete;

    void overrideStore(Store& store) { _store = &store; }
    void overrideJournal(Journal& journal) { _journal = &journal; }

    const Clock& clock() const { return _clock; }
    // Throw std::logic_error when start-up gave no override.
    Store& store();
    Journal& journal();
    Settings& settings();
    // Read once: nothing in the program changes the theme while it runs.
    bool darkMode();
    FocusSession& focusSession();

private:
    const Clock& _clock;
    Store* _store = nullptr;
    Journal* _journal = nullptr;
    std::unique_ptr<Settings> _settings;
    std::optional<bool> _darkMode;
    std::unique_ptr<FocusSession> _focusSession;
};
