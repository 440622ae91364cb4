// The webcam monitor's reading of the sidecar's events, one JSON object a line.
#include "services/monitor/face_monitor_service.h"

#include "core/log.h"
#include "services/monitor/face_monitor_status.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace face_monitor_status;

namespace {

// The text before the first line break.
QString firstLine(const QString& text)
{
    const auto lineBreak =
        std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    return text.left(lineBreak - text.cbegin());
}

struct Event {
    QString name;
    std::optional<QString> msg;
};

// A line that is a JSON object naming an event. The console is shown every
// event and every other line of text; only objects that name no event stay quiet.
std::optional<Event> readEvent(const QString& line)
{
    if (line.isEmpty())
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        logLine(QStringLiteral("[sidecar] ") + line);
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue eventValue = object.value(QLatin1String("event"));
    if (!eventValue.isString())
        return std::nullopt;
    logLine(QStringLiteral("[sidecar] ") + line);
    const QJsonValue msgValue = object.value(QLatin1String("msg"));
    return Event{eventValue.toString(), msgValue.isString() ? std::optional(msgValue.toString()) : std::nullopt};
}

}  // namespace

void FaceMonitorService::handleLine(const QString& line)
{
    _notifyAfter([&] { _handleLine(line); });
}

void FaceMonitorService::_handleLine(const QString& rawLine)
{
    const std::optional<Event> event = readEvent(rawLine.trimmed());
    if (!event)
        return;
    const QString& name = event->name;
    if (name == QLatin1String("READY")) {
        _readyTimer.stop();
        _lastError.reset();
        _status = monitoring;
        _watched = true;
    } else if (name == QLatin1String("STATUS")) {
        _status = event->msg.value_or(QString());
    } else if (name == QLatin1String("PHONE_DISTRACTION")) {
        _status = phoneInHand;
        _phoneUp = true;
        if (onPhoneUp)
            onPhoneUp(phoneInHand);
    } else if (name == QLatin1String("ALARM_DISMISSED")) {
        _status = monitoring;
        _putPhoneDown();
    } else if (name == QLatin1String("LOW_LIGHT")) {
        _status = tooDark;
        _lowLight = true;
        _noBodySince.reset();
        _noBodyAlarm = false;
        if (onLowLight)
            onLowLight(true);
        _putPhoneDown();
    } else if (name == QLatin1String("LIGHT_OK")) {
        _status = monitoring;
        _lowLight = false;
    } else if (name == QLatin1String("NO_BODY")) {
        _status = nobodyAtDesk;
        if (!_noBodySince)
            _noBodySince = _clock.now();
    } else if (name == QLatin1String("BODY_BACK")) {
        _status = monitoring;
        _noBodySince.reset();
        _noBodyAlarm = false;
    } else if (name == QLatin1String("ERROR")) {
        _onError(event->msg);
    }
}

void FaceMonitorService::_onError(const std::optional<QString>& msg)
{
    logLine(QStringLiteral("FaceMonitor sidecar error: ") + msg.value_or(QString()));
    // A message that starts with a line break would otherwise show nothing.
    const QString shown = msg ? firstLine(*msg).trimmed() : QString();
    _lastError = shown.isEmpty() ? webcamError : shown;
    _status = *_lastError;
    _clearSignals();
}
