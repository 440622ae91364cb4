#include "app/service_container.h"

#include "data/journal.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/notify.h"
#include "services/session/focus_session.h"

#include <stdexcept>

ServiceContainer::ServiceContainer(const Clock& clock) : _clock(clock) {}

ServiceContainer::~ServiceContainer() = default;

Store& ServiceContainer::store()
{
    if (!_store)
        throw std::logic_error("storeProvider must be overridden in main()");
    return *_store;
}

Journal& ServiceContainer::journal()
{
    if (!_journal)
        throw std::logic_error("journalProvider must be overridden in main()");
    return *_journal;
}

Settings& ServiceContainer::settings()
{
    if (!_settings)
        _settings = std::make_unique<Settings>(store());
    return *_settings;
}

bool ServiceContainer::darkMode()
{
    if (!_darkMode)
        _darkMode = settings().darkMode();
    return *_darkMode;
}

FocusSession& ServiceContainer::focusSession()
{
    if (!_focusSession) {
        _focusSession = std::make_unique<FocusSession>(FocusSession::Collaborators{
            .store = store(),
            .settings = settings(),
            .clock = _clock,
            .journal = &journal(),
            .notify = [](const QString& text) { notify(text); },
        });
    }
    return *_focusSession;
}
