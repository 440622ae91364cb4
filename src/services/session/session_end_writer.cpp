#include "services/session/session_end_writer.h"

#include "core/clock.h"
#include "core/log.h"
#include "data/day_plan.h"
#include "data/journal.h"
#include "data/settings.h"
#include "data/store.h"
#include "services/session/pending_writes.h"
#include "services/session/session_time.h"

#include <algorithm>

SessionEndWriter::SessionEndWriter(Parts parts)
    : _store(parts.store), _settings(parts.settings), _clock(parts.clock), _journal(parts.journal),
      _writes(parts.writes), _countBanked(std::move(parts.countBanked)), _signedFor(std::move(parts.signedFor))
{
    if (!parts.unsavedEndPath.isEmpty())
        _unsavedEnd.emplace(parts.unsavedEndPath);
}

void SessionEndWriter::reserveRoom()
{
    if (_unsavedEnd && !_unsavedEnd->reserve())
        logLine(QStringLiteral("[Session] could not keep room on the disk for the session's end in ") +
                _unsavedEnd->path());
}

std::vector<SessionEndWriter::Step> SessionEndWriter::_steps(const SessionEnd& end) const
{
    // A fixed order, so a count of the steps done says which are left.
    std::vector<Step> steps;
    if (end.finished) {
        for (Step step : {Step::finishedCount, Step::lastContext, Step::longest})
            steps.push_back(step);
        if (!end.block.isEmpty())
            steps.push_back(Step::planBlock);
    }
    if (!end.block.isEmpty())
        steps.push_back(Step::activeBlock);
    if (end.sessionId)
        steps.push_back(Step::row);
    if (_journal && end.startedAt) {
        steps.push_back(Step::studyLog);
        if (end.excuse)
            steps.push_back(Step::excuse);
    }
    // Counted once the row is closed, so this session is among the day's.
    steps.push_back(Step::anchor);
    if (_journal)
        steps.push_back(Step::certificate);
    return steps;
}

bool SessionEndWriter::_writeStep(SessionEnd& end, Step step)
{
    switch (step) {
    case Step::finishedCount:
        return _settings.setSessionsFinished(_settings.sessionsFinished() + 1);
    case Step::lastContext:
        return _settings.setLastContext(end.what);
    case Step::longest:
        // The length the clock really ran: a halved session is as long as its half.
        return _settings.longestFinished() >= end.clockMinutes || _settings.setLongestFinished(end.clockMinutes);
    case Step::planBlock: {
        DayPlan::load(_settings, _clock).markDone(end.block);
        const std::optional<PlanBlock> marked = DayPlan::load(_settings, _clock).byId(end.block);
        return !marked || marked->done;
    }
    case Step::activeBlock:
        return _settings.activeBlockId() != end.block || _settings.setActiveBlockId(QString());
    case Step::row:
        _writeRow(end);
        return true;
    case Step::studyLog: {
        const SessionOutcome outcome =
            end.finished ? (end.halved ? SessionOutcome::halved : SessionOutcome::finished) : SessionOutcome::quit;
        return _journal->logSession(end.what, end.endedAt, outcome, end.plannedMinutes, *end.startedAt);
    }
    case Step::excuse: {
        const auto sat =
            std::chrono::duration_cast<std::chrono::minutes>(session_time::between(*end.startedAt, end.endedAt));
        return _journal->logExcuse(end.endedAt, end.what, std::max(0, int(sat.count())), end.plannedMinutes,
                                   *end.excuse, end.why);
    }
    case Step::anchor:
        return _checkAnchor(end, _countBanked(end.day));
    case Step::certificate:
        return !end.certificate || _journal->signCertificate(*end.certificate);
    }
    return true;
}

void SessionEndWriter::_writeRow(const SessionEnd& end)
{
    const qint64 id = *end.sessionId;
    if (end.rowBehind && end.deadline)
        _store.saveTimer(id, end.clockMinutes, *end.deadline, end.pauseReason, std::nullopt, end.pausedSeconds);
    if (end.rowBehind && end.lists)
        _store.saveWorkspace(id, (*end.lists)[0], (*end.lists)[1], (*end.lists)[2], end.unlocksUsed);
    _store.heartbeat(id, end.pausedSeconds);
    _store.endSession(id, end.endedAt, end.awaySeconds, end.finished, end.phoneEvents, end.unlocksUsed);
}

bool SessionEndWriter::_checkAnchor(SessionEnd& end, int bankedMinutes)
{
    const int anchor = _settings.anchorMinutes();
    if (bankedMinutes < anchor)
        return true;
    const QDateTime now = _clock.now();
    // Dated on the day it is for: the moment of signing, unless the session
    // ran on past that day's midnight.
    const QDateTime signedAt = now.toLocalTime().date() == end.day ? now : end.startedAt.value_or(now);
    Certificate certificate{signedAt, anchor, bankedMinutes, int(_store.sessionsOn(signedAt).size()), end.what};
    if (_settings.lastCertificateDay() == certificate.slug())
        return true;
    if (!_settings.setLastCertificateDay(certificate.slug()))
        return false;
    _signedFor(certificate, end.sessionId);
    end.certificate = certificate;
    return true;
}

void SessionEndWriter::finish(std::shared_ptr<SessionEnd> end)
{
    // Each step can be made again until the store takes it.
    const std::vector<Step> steps = _steps(*end);
    for (size_t i = size_t(std::max(0, end->stepsDone)); i < steps.size(); ++i) {
        _writes.push([this, end, step = steps[i]] {
            if (!_writeStep(*end, step))
                return false;
            ++end->stepsDone;
            if (_kept)
                _keep(*end);
            return true;
        });
    }
    _writes.flush();
    if (size_t(end->stepsDone) >= steps.size()) {
        if (_unsavedEnd)
            _unsavedEnd->remove();
        _kept = false;
        return;
    }
    _kept = true;
    _keep(*end);
}

void SessionEndWriter::_keep(const SessionEnd& end)
{
    if (!_unsavedEnd)
        return;
    if (size_t(end.stepsDone) >= _steps(end).size()) {
        _unsavedEnd->remove();
        _kept = false;
        return;
    }
    // Over the room taken at lock-in: this write needs none of the full disk.
    if (!_unsavedEnd->write(end.toJson()))
        logLine(QStringLiteral("[Session] could not keep the session's end in ") + _unsavedEnd->path());
}

std::optional<qint64> SessionEndWriter::finishUnsaved()
{
    if (!_unsavedEnd)
        return std::nullopt;
    std::optional<SessionEnd> end = SessionEnd::fromJson(_unsavedEnd->read());
    if (!end)
        return std::nullopt;
    logLine(QStringLiteral("[Session] writing the end of the session of %1 that could not be saved before")
                .arg(end->endedAt.toLocalTime().toString(Qt::ISODate)));
    _kept = true;
    const std::optional<qint64> row = end->sessionId;
    finish(std::make_shared<SessionEnd>(std::move(*end)));
    return row;
}
