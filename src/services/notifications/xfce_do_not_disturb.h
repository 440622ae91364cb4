#pragma once

#include "services/notifications/quiet_switch.h"

#include <QDBusConnection>

#include <chrono>

// xfce4-notifyd's do-not-disturb, kept by xfconf (channel xfce4-notifyd,
// property /do-not-disturb): it still shows critical notifications and does
// not replay the ones it held. A property that was never set reads as an
// empty value, and writing that back removes the property again.
class XfceDoNotDisturb : public QuietSwitch {
  public:
    XfceDoNotDisturb(QDBusConnection bus, std::chrono::milliseconds timeout) : _bus(bus), _timeout(timeout) {}

    QString kind() const override { return QStringLiteral("xfce"); }
    QString quietValue() const override { return QStringLiteral("true"); }
    bool criticalGetsThrough() const override { return true; }
    void read(Read done) override;
    void write(const QString& value, Written done) override;

  private:
    QDBusConnection _bus;
    std::chrono::milliseconds _timeout;
};
