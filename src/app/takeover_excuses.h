#pragma once

#include <QObject>

class Clock;
class ExtensionLink;
class FocusSession;
class Journal;

// A program that tries to speak for the browser add-on while a session is
// locked is after a way out: the refusal goes to the session's excuses,
// naming what tried it, beside what the user wrote when walking out.
class TakeoverExcuses : public QObject {
    Q_OBJECT
public:
    TakeoverExcuses(const ExtensionLink& link, const FocusSession& session, const Journal& journal, const Clock& clock,
                    QObject* parent = nullptr);

    // The excuse written for an attempt by `who`.
    static QString excuseFor(const QString& who);

private:
    void _record(const QString& who);

    const FocusSession& _session;
    const Journal& _journal;
    const Clock& _clock;
};
