#pragma once

#include "support/sidecar_fixture.h"
#include "support/temp_folder.h"

#include <QProcess>
#include <QString>

// GNOME's settings in a keyfile of the test's own, for the test and every
// program it starts, with the session bus the test gives; the real gsettings
// reads and writes them.
class OwnSettings {
  public:
    explicit OwnSettings(const QString& busAddress)
        : _backend("GSETTINGS_BACKEND", "keyfile"), _config("XDG_CONFIG_HOME", _folder.path().toUtf8()),
          _bus("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8()), _desktop("XDG_CURRENT_DESKTOP", "GNOME")
    {
    }

    // 'default', 'prefer-dark' or 'prefer-light'.
    bool setColorScheme(const char* value) const
    {
        return QProcess::execute(QStringLiteral("gsettings"),
                                 {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                  QStringLiteral("color-scheme"), QLatin1String(value)}) == 0;
    }

  private:
    TempFolder _folder;
    ScopedEnv _backend;
    ScopedEnv _config;
    ScopedEnv _bus;
    ScopedEnv _desktop;
};
