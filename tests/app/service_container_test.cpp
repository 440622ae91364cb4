/*
 * Checks how the container hands out services: the store and journal must be supplied from
 * outside, and the rest are created once and then shared. Reading a service whose store or journal
 * was not supplied throws an error that names the one to override.
 */
#include "app/service_container.h"
#include "core/clock.h"
#include "data/journal.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/browser/extension_link.h"
#include "services/session/focus_session.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {
// Port 0 conventionally means any free port, so a test doesn't depend on a fixed one.
const ServiceContainer::Options anyPort{.extensionPort = 0};
}

TEST(ServiceContainer, StoreAndJournalMustBeGivenAtStart)
{
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    ServiceContainer services(clock, anyPort);
    // Settings report the store's message because they rest on the store.
    for (auto [read, text] : {std::pair<std::function<void()>, const char*>{[&] { services.store(); },
                                                                            "storeProvider must be overridden in main()"},
                              {[&] { services.journal(); }, "journalProvider must be overridden in main()"},
                              {[&] { services.settings(); }, "storeProvider must be overridden in main()"}}) {
        try {
            read();
            ADD_FAILURE() << "no error for " << text;
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }
}

TEST(ServiceContainer, EveryServiceIsOneInstanceAndThePairingCodeIsMadeOnce)
{
    TempFolder folder;
    ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    QString firstCode;
    // The second run opens the same database file with new objects, so an equal code must have
    // come from disk.
    for (int run = 0; run < 2; ++run) {
        // Store and journal are declared before the container, so they outlive it.
        Store store(clock);
        store.open(folder.file(QStringLiteral("quorvel.db")));
        Journal journal(folder.path());
        ServiceContainer services(clock, anyPort);
        services.overrideStore(store);
        services.overrideJournal(journal);
        EXPECT_EQ(&services.settings(), &services.settings());
        EXPECT_EQ(&services.focusSession(), &services.focusSession());
        EXPECT_EQ(&services.extensionLink(), &services.extensionLink());
        const QString code = services.settings().pairingCode();
        EXPECT_EQ(code.size(), 8);
        if (run == 0)
            firstCode = code;
        else
            EXPECT_EQ(code, firstCode);
    }
}
