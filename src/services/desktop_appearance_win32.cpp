#include "services/desktop_appearance.h"

#include <QSettings>
#include <QTimer>

struct DesktopAppearance::Watch {};

DesktopAppearance::DesktopAppearance(Options options, QObject* parent)
    : QObject(parent), _options(std::move(options)), _watch(std::make_unique<Watch>())
{
}

DesktopAppearance::~DesktopAppearance() = default;

void DesktopAppearance::start()
{
    // Windows keeps the apps' choice in the user's registry; it is read at
    // start (a change shows at the next start).
    QTimer::singleShot(0, this, [this] {
        const QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
        if (light.isValid())
            _take(light.toInt() != 0 ? ColorScheme::light : ColorScheme::dark, QStringLiteral("windows"));
    });
}
