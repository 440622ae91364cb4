#pragma once

#include "services/notifications/quiet_switch.h"

#include <QDBusConnection>

#include <chrono>
#include <memory>
#include <optional>

// Plasma's inhibition: held by the cookie Inhibit gave, for as long as this
// connection lives; Plasma lets it go by itself when the program is gone.
// Critical notifications still show. Reads "inhibited" only while this
// program holds one.
class PlasmaInhibit : public QuietSwitch {
  public:
    PlasmaInhibit(QDBusConnection bus, std::chrono::milliseconds timeout) : _bus(bus), _timeout(timeout) {}

    QString kind() const override { return QStringLiteral("plasma"); }
    QString quietValue() const override { return QStringLiteral("inhibited"); }
    bool criticalGetsThrough() const override { return true; }
    void read(Read done) override;
    void write(const QString& value, Written done) override;

  private:
    QDBusConnection _bus;
    std::chrono::milliseconds _timeout;
    // Shared with the replies under way, which may outlive the switch.
    std::shared_ptr<std::optional<uint>> _cookie = std::make_shared<std::optional<uint>>();
};
