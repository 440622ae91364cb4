#pragma once

#include "data/session_facts.h"

#include <QString>

#include <optional>

class Store;

// What a guardian still running tells a program as it starts: the session it
// holds, and whether the program before was ended for not answering.
struct GuardianWord {
    std::optional<SessionFacts> facts;
    qint64 silentSeconds = 0;
};

// Asks the data folder's guardian, waiting at most `timeoutMs`, before the
// event loop runs (the row must not be read before the answer). None when no
// guardian answers, or something that is not this program does.
std::optional<GuardianWord> askGuardian(const QString& dataFolder, int timeoutMs = 2000);

// At start, before the store's open rows are looked at: the guardian's facts
// win over an edited row, and the excuses get what was changed and any
// freeze that ended the program before. Throws StoreError when the store
// refuses.
void takeSessionFromGuardian(Store& store, const QString& dataFolder);
