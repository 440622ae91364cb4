#pragma once

#include <QString>

class Journal;
class Store;

// At start: whether the journals' and the store's seals hold. Where they do
// not, the journal carries the notice for "Your weeks" and the done screen,
// once: a start that finds the same break again says nothing more. Answers
// the notice, empty when there is none to show.
QString checkRecordSeals(Store& store, Journal& journal);
