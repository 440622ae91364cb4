#pragma once

#include "app/service_container.h"
#include "core/clock.h"
#include "data/journal.h"
#include "data/store.h"
#include "features/app_values.h"
#include "features/screen_context.h"

#include "support/temp_folder.h"

// A fresh profile for a screen: a real store and journal in a temporary
// folder, every service built on demand from them, a hand-moved clock, and
// the values the interface shares. Header only, for tests linking quorvel_ui.
struct ScreenWorld {
    // In the holiday season by default, so the pictures show the hat whatever
    // the day they run.
    explicit ScreenWorld(const QDateTime& now = QDateTime(QDate(2026, 12, 15), QTime(10, 0))) : clock(now)
    {
        store.open(folder.file(QStringLiteral("quorvel.db")));
        services.overrideStore(store);
        services.overrideJournal(journal);
    }

    TempFolder folder;
    ManualClock clock;
    Store store{clock};
    Journal journal{folder.path()};
    ServiceContainer services{clock, {.extensionPort = 0}};
    AppValues values;
    ScreenContext context{services, values};
};
