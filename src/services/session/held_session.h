#pragma once

#include "data/session_facts.h"

#include <QDateTime>
#include <QStringList>

class Journal;
class Store;

// A program restarted during a locked session takes the session from its
// guardian, not from its row. Where the row disagrees (edited with any
// SQLite tool while the program was down), the guardian's facts are written
// back over it, and the excuses say what had been changed. Returns what was
// changed; empty when the row agreed. A row that says the session ended after
// its clock had run out is taken as its honest end and left alone. Throws
// StoreError when the store refuses.
QStringList holdRowToFacts(Store& store, const Journal& journal, const SessionFacts& facts, const QDateTime& now);
