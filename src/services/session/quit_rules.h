#pragma once

#include <QString>

#include <chrono>

// Half of the time left that the quit gate offers instead of quitting: half
// the whole seconds, rounded, never under a minute; a minute or less stays.
std::chrono::milliseconds halfOf(std::chrono::milliseconds left);

// Words in an explanation: pieces between runs of white space, of any script.
int wordsIn(const QString& text);
