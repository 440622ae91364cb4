#pragma once

#include <QObject>
#include <QString>

class DesktopAppearance;
class QApplication;
class Settings;

// Keeps the program light or dark: as the user chose, or, unless they chose,
// as the desktop prefers, changing live when the desktop changes. Where the
// desktop says nothing, the "dark_mode" setting decides (dark by default).
class ThemeFollower final : public QObject {
    Q_OBJECT
  public:
    ThemeFollower(Settings& settings, DesktopAppearance& desktop, QApplication& app, QObject* parent = nullptr);

    // Installs the theme that holds now, then follows the desktop.
    void start();
    // "desktop", "dark" or "light": stored, and in force at once.
    void choose(const QString& choice);
    QString choice() const;
    bool dark() const { return _dark; }

  signals:
    // A different theme was installed.
    void switched(bool dark);

  private:
    bool _wanted() const;
    void _apply();

    Settings& _settings;
    DesktopAppearance& _desktop;
    QApplication& _app;
    bool _dark = true;
    bool _applied = false;
};
