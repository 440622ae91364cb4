#pragma once

#include "services/notifications/quiet_switch.h"

#include <QDBusConnection>

#include <chrono>

// mako's "do-not-disturb" mode, added to and taken from the modes mako has on
// (its own ListModes and SetModes, as makoctl uses them), so any other mode
// the user has on stays. Only useful when the user's configuration defines
// that mode (see makoDefinesDoNotDisturb).
class MakoMode : public QuietSwitch {
  public:
    MakoMode(QDBusConnection bus, std::chrono::milliseconds timeout) : _bus(bus), _timeout(timeout) {}

    QString kind() const override { return QStringLiteral("mako"); }
    QString quietValue() const override { return QStringLiteral("on"); }
    bool criticalGetsThrough() const override { return false; }
    void read(Read done) override;
    void write(const QString& value, Written done) override;

  private:
    void _modes(std::function<void(std::optional<QStringList>)> done);

    QDBusConnection _bus;
    std::chrono::milliseconds _timeout;
};

// The text of a mako configuration has a [mode=do-not-disturb] section.
bool makoDefinesDoNotDisturb(const QString& configuration);
