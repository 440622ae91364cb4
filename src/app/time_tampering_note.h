#pragma once

#include <QStringList>

class Journal;
class Store;

// The variables of this process's environment that make programs see another
// time than the kernel's: a preloaded library, or a time faker's settings.
QStringList timeChangingVariables();

// A start with any of those is said on the console, and, when it comes into
// a locked session, in the excuses: the clocks are the kernel's all the same,
// but somebody tried.
void noteTimeTampering(Store& store, const Journal& journal);
