#include "features/theme/theme_follower.h"

#include "data/settings.h"
#include "features/theme/app_theme.h"
#include "services/desktop_appearance.h"

#include <QApplication>

ThemeFollower::ThemeFollower(Settings& settings, DesktopAppearance& desktop, QApplication& app, QObject* parent)
    : QObject(parent), _settings(settings), _desktop(desktop), _app(app)
{
    connect(&_desktop, &DesktopAppearance::changed, this, &ThemeFollower::_apply);
}

void ThemeFollower::start()
{
    _apply();
    _desktop.start();
}

void ThemeFollower::choose(const QString& choice)
{
    _settings.setThemeChoice(choice);
    _apply();
}

QString ThemeFollower::choice() const
{
    return _settings.themeChoice();
}

bool ThemeFollower::_wanted() const
{
    const QString chosen = _settings.themeChoice();
    if (chosen != QLatin1String("desktop"))
        return chosen == QLatin1String("dark");
    switch (_desktop.colorScheme()) {
    case ColorScheme::dark:
        return true;
    case ColorScheme::light:
        return false;
    case ColorScheme::noPreference:
        break;
    }
    return _settings.darkMode();
}

void ThemeFollower::_apply()
{
    const bool dark = _wanted();
    if (_applied && dark == _dark)
        return;
    _dark = dark;
    _applied = true;
    (dark ? AppTheme::dark() : AppTheme::light()).apply(_app);
    emit switched(dark);
}
