#include "services/session/quit_rules.h"

#include <algorithm>
#include <cmath>

std::chrono::milliseconds halfOf(std::chrono::milliseconds left)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    if (seconds <= 60)
        return left;
    const qint64 half = std::llround(double(seconds) / 2.0);
    return std::chrono::seconds(std::clamp<qint64>(half, 60, seconds));
}

int wordsIn(const QString& text)
{
    // Any Unicode space separates words: no-break and ideographic spaces come
    // from some keyboards and from pasted text.
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}
