#include "app/service_container.h"

#include "data/journal.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/browser/extension_link.h"
#include "services/browser/pairing_code.h"
#include "services/notify.h"
#include "services/session/focus_session.h"

#include <stdexcept>

ServiceContainer::ServiceContainer(const Clock& clock, Options options) : _clock(clock), _options(options) {}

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

ExtensionLink& ServiceContainer::extensionLink()
{
    if (!_extensionLink) {
        Settings& stored = settings();
        if (stored.pairingCode().isEmpty())
            stored.setPairingCode(newPairingCode());
        _extensionLink = std::make_unique<ExtensionLink>(stored.pairingCode(), _options.extensionPort, _clock);
    }
    return *_extensionLink;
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
