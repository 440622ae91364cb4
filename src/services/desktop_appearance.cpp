#include "services/desktop_appearance.h"

#include "core/log.h"

ColorScheme DesktopAppearance::fromPortal(uint value)
{
    switch (value) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return ColorScheme::noPreference;
    }
}

ColorScheme DesktopAppearance::fromGnome(const QString& value)
{
    // gsettings prints a string value quoted.
    QString word = value.trimmed();
    if (word.size() >= 2 && word.startsWith(u'\'') && word.endsWith(u'\''))
        word = word.mid(1, word.size() - 2);
    if (word == QLatin1String("prefer-dark"))
        return ColorScheme::dark;
    if (word == QLatin1String("prefer-light"))
        return ColorScheme::light;
    return ColorScheme::noPreference;
}

void DesktopAppearance::_take(ColorScheme scheme, const QString& source)
{
    const bool news = scheme != _scheme || source != _source;
    _scheme = scheme;
    _source = source;
    if (!news)
        return;
    static const char* const names[] = {"no preference", "dark", "light"};
    logLine(QStringLiteral("[Theme] the desktop prefers %1 (%2)").arg(QLatin1String(names[int(scheme)]), source));
    emit changed();
}
