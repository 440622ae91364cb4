#pragma once

#include "services/notifications/quiet_switch.h"

#include <chrono>

// mako's "do-not-disturb" mode, switched with makoctl. Only useful when the
// user's own configuration defines that mode (see makoDefinesDoNotDisturb).
class MakoMode : public QuietSwitch {
  public:
    explicit MakoMode(std::chrono::milliseconds timeout) : _timeout(timeout) {}

    QString kind() const override { return QStringLiteral("mako"); }
    QString quietValue() const override { return QStringLiteral("on"); }
    bool criticalGetsThrough() const override { return false; }
    void read(Read done) override;
    void write(const QString& value, Written done) override;

  private:
    std::chrono::milliseconds _timeout;
};

// The text of a mako configuration has a [mode=do-not-disturb] section.
bool makoDefinesDoNotDisturb(const QString& configuration);
