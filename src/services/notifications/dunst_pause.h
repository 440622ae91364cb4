#pragma once

#include "services/notifications/quiet_switch.h"

#include <QDBusConnection>

#include <chrono>

// dunst's "paused" property: while paused it shows nothing at all, Quorvel's
// own notices too, and pops up everything it held once it is resumed.
class DunstPause : public QuietSwitch {
  public:
    DunstPause(QDBusConnection bus, std::chrono::milliseconds timeout) : _bus(bus), _timeout(timeout) {}

    QString kind() const override { return QStringLiteral("dunst"); }
    QString quietValue() const override { return QStringLiteral("true"); }
    bool criticalGetsThrough() const override { return false; }
    void read(Read done) override;
    void write(const QString& value, Written done) override;

  private:
    QDBusConnection _bus;
    std::chrono::milliseconds _timeout;
};
