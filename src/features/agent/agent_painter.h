#pragma once

#include "core/clock.h"
#include "services/nubbo/agent_mood.h"

#include <QSizeF>

class QPainter;

// True while the local time is before the first moment of 2027: Nubbo wears its
// holiday hat until then. There is no start date.
bool santaSeason(const QDateTime& localNow);

// Draws Nubbo for one mood into a square, at rest: the picture depends only on the
// mood, the size, the theme and the date. A plain class, so it paints into a
// widget, a picture file or a test image alike.
class AgentPainter {
public:
    explicit AgentPainter(AgentMood mood = AgentMood::greeting, bool dark = false,
                          const Clock& clock = SystemClock::instance());

    AgentMood mood() const { return _mood; }
    void setMood(AgentMood mood) { _mood = mood; }
    // Dark theme: only the arms and legs change, to stay visible on a dark ground.
    bool dark() const { return _dark; }
    void setDark(bool dark) { _dark = dark; }
    // The clock decides the season only; it must outlive the painter.
    void setClock(const Clock& clock) { _clock = &clock; }

    void paint(QPainter& painter, QSizeF size) const;

private:
    AgentMood _mood;
    bool _dark;
    const Clock* _clock;
};
