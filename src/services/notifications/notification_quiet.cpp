#include "services/notifications/notification_quiet.h"

#include "core/log.h"
#include "data/settings.h"
#include "services/notifications/notification_server.h"
#include "services/notifications/quiet_record.h"
#include "services/notifications/quiet_switch.h"
#include "services/notifications/quiet_switch_chooser.h"

#include <QPointer>
#include <QStandardPaths>

namespace {

void note(const QString& text)
{
    logLine(QStringLiteral("[Notifications] ") + text);
}

QString usersMakoConfiguration()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mako/config");
}

} // namespace

NotificationQuiet::NotificationQuiet(Settings& settings, QDBusConnection bus, Options options, QObject* parent)
    : QObject(parent), _settings(settings), _bus(bus), _options(std::move(options))
{
    if (_options.makoConfiguration.isEmpty())
        _options.makoConfiguration = usersMakoConfiguration();
}

NotificationQuiet::~NotificationQuiet() = default;

void NotificationQuiet::start()
{
    _steps.add([this](StepChain::Done done) { _putBack(std::move(done)); });
    _steps.add([this](StepChain::Done done) { _find(std::move(done)); });
}

void NotificationQuiet::quiet()
{
    _steps.add([this](StepChain::Done done) { _quiet(std::move(done)); });
}

void NotificationQuiet::letThrough()
{
    _steps.add([this](StepChain::Done done) { _putBack(std::move(done)); });
}

void NotificationQuiet::whenSettled(std::function<void()> then)
{
    _steps.add([then = std::move(then)](StepChain::Done done) {
        done();
        then();
    });
}

bool NotificationQuiet::noticesCritical()
{
    const std::optional<QuietRecord> record = loadQuietRecord(_settings);
    return record && _switch && _switch->kind() == record->kind && _switch->criticalGetsThrough();
}

void NotificationQuiet::_find(StepChain::Done done)
{
    askNotificationServer(
        _bus, _options.timeout, [self = QPointer(this), done](std::optional<NotificationServer> server) {
            if (!self)
                return;
            self->_serverName = server ? server->name : QString();
            if (server)
                self->_switch =
                    chooseQuietSwitch(*server, self->_bus, self->_options.timeout, self->_options.makoConfiguration);
            self->_reach = self->_switch ? Reach::quietable : Reach::notQuietable;
            if (!self->_switch)
                note(server ? QStringLiteral("cannot quiet the notifications of ") + server->name
                            : QStringLiteral("no notification server answers"));
            Q_EMIT self->changed();
            done();
        });
}

void NotificationQuiet::_quiet(StepChain::Done done)
{
    if (!_settings.quietNotifications() || !_switch) {
        done();
        return;
    }
    if (const std::optional<QuietRecord> record = loadQuietRecord(_settings)) {
        // Already quieted by Quorvel; a record of another server that could
        // not be put back at start cannot be put back any more.
        if (record->kind != _switch->kind()) {
            note(QStringLiteral("forgot what was changed on a server that no longer runs (") + record->kind +
                 QStringLiteral(")"));
            clearQuietRecord(_settings);
        } else {
            done();
            return;
        }
    }
    _switch->read([self = QPointer(this), done](std::optional<QString> before) {
        if (!self)
            return;
        QuietSwitch& quietSwitch = *self->_switch;
        // Quiet already by the user's own choice: theirs to switch back.
        if (!before || *before == quietSwitch.quietValue()) {
            if (!before)
                note(QStringLiteral("could not read the notification switch (") + quietSwitch.kind() +
                     QStringLiteral(")"));
            done();
            return;
        }
        if (!saveQuietRecord(self->_settings, {quietSwitch.kind(), *before, quietSwitch.quietValue()})) {
            clearQuietRecord(self->_settings);
            done();
            return;
        }
        quietSwitch.write(quietSwitch.quietValue(), [self, kind = quietSwitch.kind(), done](bool written) {
            if (!self)
                return;
            if (written) {
                note(QStringLiteral("other programs' notifications quiet (") + kind + QStringLiteral(")"));
            } else {
                note(QStringLiteral("could not quiet the notifications (") + kind + QStringLiteral(")"));
                clearQuietRecord(self->_settings);
            }
            Q_EMIT self->changed();
            done();
        });
    });
}

void NotificationQuiet::_putBack(StepChain::Done done)
{
    const std::optional<QuietRecord> record = loadQuietRecord(_settings);
    QuietSwitch* quietSwitch = record ? _switchFor(record->kind) : nullptr;
    if (!quietSwitch) {
        if (record)
            clearQuietRecord(_settings);
        done();
        return;
    }
    quietSwitch->read([self = QPointer(this), quietSwitch, record = *record, done](std::optional<QString> now) {
        if (!self)
            return;
        if (!now) {
            // Kept: the next end or start tries again.
            note(QStringLiteral("could not read the notification switch to put it back (") + record.kind +
                 QStringLiteral(")"));
            done();
            return;
        }
        if (*now != record.value) {
            note(QStringLiteral("the notification switch was changed meanwhile and stays as it is (") + record.kind +
                 QStringLiteral(")"));
            clearQuietRecord(self->_settings);
            Q_EMIT self->changed();
            done();
            return;
        }
        self->_writeBack(*quietSwitch, record, done);
    });
}

void NotificationQuiet::_writeBack(QuietSwitch& quietSwitch, const QuietRecord& record, StepChain::Done done)
{
    quietSwitch.write(record.before, [self = QPointer(this), kind = record.kind, done](bool written) {
        if (!self)
            return;
        if (written) {
            note(QStringLiteral("other programs' notifications back as they were (") + kind + QStringLiteral(")"));
            clearQuietRecord(self->_settings);
        } else {
            note(QStringLiteral("could not put the notification switch back (") + kind + QStringLiteral(")"));
        }
        Q_EMIT self->changed();
        done();
    });
}

QuietSwitch* NotificationQuiet::_switchFor(const QString& kind)
{
    if (_switch && _switch->kind() == kind)
        return _switch.get();
    if (!_leftover || _leftover->kind() != kind)
        _leftover = makeQuietSwitch(kind, _bus, _options.timeout);
    return _leftover.get();
}
