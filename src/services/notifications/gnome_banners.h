#pragma once

#include "services/notifications/quiet_switch.h"

#include <chrono>

// GNOME Shell's Do Not Disturb: the setting org.gnome.desktop.notifications
// show-banners, read and written with gsettings. Critical banners still show
// (and never expire); the setting is kept across restarts until written back.
class GnomeBanners : public QuietSwitch {
  public:
    explicit GnomeBanners(std::chrono::milliseconds timeout) : _timeout(timeout) {}

    QString kind() const override { return QStringLiteral("gnome"); }
    QString quietValue() const override { return QStringLiteral("false"); }
    bool criticalGetsThrough() const override { return true; }
    void read(Read done) override;
    void write(const QString& value, Written done) override;

  private:
    std::chrono::milliseconds _timeout;
};
