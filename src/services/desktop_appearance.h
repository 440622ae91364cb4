#pragma once

#include <QObject>
#include <QString>

#include <memory>

// Light or dark, as the desktop prefers it.
enum class ColorScheme { noPreference, dark, light };

// Follows the desktop's light or dark preference: the freedesktop appearance
// portal's "color-scheme" (which GNOME and KDE both publish), or GNOME's own
// "color-scheme" setting where the portal is missing; on Windows the
// "apps use light theme" setting. Tells of every change as it happens.
class DesktopAppearance final : public QObject {
    Q_OBJECT
  public:
    struct Options {
        // The session bus address the portal is asked on; empty is the
        // user's own session bus.
        QString busAddress = {};
        // The program that reads GNOME's settings.
        QString gsettings = QStringLiteral("gsettings");
    };

    explicit DesktopAppearance(Options options, QObject* parent = nullptr);
    DesktopAppearance() : DesktopAppearance(Options{}) {}
    ~DesktopAppearance() override;

    // Asks once, then follows. Answers come later, through `changed`.
    void start();
    ColorScheme colorScheme() const { return _scheme; }
    // Who answered: "portal", "gnome", "windows", or empty while nobody has.
    const QString& source() const { return _source; }

    // The portal's number (0 none, 1 dark, 2 light) and GNOME's words
    // ('default', 'prefer-dark', 'prefer-light') as a scheme.
    static ColorScheme fromPortal(uint value);
    static ColorScheme fromGnome(const QString& value);

  signals:
    void changed();

  private:
    // What asks the desktop and listens to it, per platform.
    struct Watch;
    void _take(ColorScheme scheme, const QString& source);

    Options _options;
    ColorScheme _scheme = ColorScheme::noPreference;
    QString _source;
    std::unique_ptr<Watch> _watch;
};
