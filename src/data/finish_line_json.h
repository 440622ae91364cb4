#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A session has at most this many finish-line items.
inline constexpr int maxFinishLineItems = 3;

// The finish-line items of a row's objectives_json; anything that is not a
// JSON array of texts reads as no items, and items past the limit are dropped.
QStringList decodeObjectives(const QString& text);
// One answer per item of a row's objective_results_json, false where the
// stored array is short or not booleans.
std::vector<bool> decodeResults(const QString& text, qsizetype count);
