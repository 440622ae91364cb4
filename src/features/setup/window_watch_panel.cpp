#include "features/setup/window_watch_panel.h"

#include "features/theme/app_theme.h"
#include "features/setup/note_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What the user is told of GNOME's window watch while it needs them.
QString windowWatchText(const GnomeWatchSetUp& setUp)
{
    if (!setUp.failure.isEmpty())
        return QStringLiteral("Window watching could not be set up: %1.").arg(setUp.failure);
    switch (setUp.state.value_or(GnomeWatchState::ready)) {
    case GnomeWatchState::missing:
        return QStringLiteral("GNOME shows Quorvel other programs' windows only through a small GNOME Shell extension "
                              "that comes with Quorvel. Setting it up copies it into your GNOME Shell extensions and "
                              "switches it on; it does nothing outside your sessions.");
    case GnomeWatchState::disabled:
        return QStringLiteral("Quorvel's GNOME Shell extension for watching windows is switched off. Setting it up "
                              "switches it on again.");
    case GnomeWatchState::outdated:
        return QStringLiteral("Quorvel's GNOME Shell extension for watching windows is out of date. Setting it up "
                              "replaces it with the one that comes with this Quorvel.");
    case GnomeWatchState::awaitingLogin:
        return QStringLiteral("Window watching is set up. GNOME needs you to log out and back in once before Quorvel "
                              "can guard native windows.");
    case GnomeWatchState::ready:
        break;
    }
    return {};
}

} // namespace

WindowWatchPanel::WindowWatchPanel(const QString& unwatchedWindows, std::optional<GnomeWatchState> windowWatch,
                                   SetUp setUp, QWidget* parent)
    : QFrame(parent), _setUpWatch(std::move(setUp))
{
    setObjectName(QStringLiteral("unwatchedWindows"));
    setProperty("surface", "panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    auto* text = new QLabel(unwatchedWindows, this);
    text->setObjectName(QStringLiteral("unwatchedWindowsText"));
    text->setProperty("tone", "amber");
    text->setWordWrap(true);
    text->setVisible(!unwatchedWindows.isEmpty());
    AppTheme::setTextStyle(text, TextStyle::bodySmall);
    column->addWidget(text);
    setAccessibleName(unwatchedWindows);
    if (!windowWatch)
        return;
    _text = noteLabel({}, this);
    _text->setObjectName(QStringLiteral("windowWatchText"));
    column->addWidget(_text);
    _setUpButton = new QPushButton(QStringLiteral("Set up window watching"), this);
    _setUpButton->setObjectName(QStringLiteral("setUpWindowWatch"));
    _setUpButton->setAccessibleName(_setUpButton->text());
    connect(_setUpButton, &QPushButton::clicked, this, &WindowWatchPanel::_setUp);
    column->addWidget(_setUpButton, 0, Qt::AlignLeft);
    _show({windowWatch, {}});
}

void WindowWatchPanel::_show(const GnomeWatchSetUp& setUp)
{
    const QString text = windowWatchText(setUp);
    _text->setText(text);
    _text->setAccessibleName(text);
    _setUpButton->setVisible(setUp.state != GnomeWatchState::awaitingLogin);
    _setUpButton->setEnabled(true);
    // Switched on in the running shell: every window is guarded from now on.
    setVisible(!text.isEmpty());
}

// Pressing the button is the user's consent to copying the extension and
// switching it on.
void WindowWatchPanel::_setUp()
{
    _setUpButton->setEnabled(false);
    _setUpWatch([panel = QPointer<WindowWatchPanel>(this)](GnomeWatchSetUp setUp) {
        if (panel)
            panel->_show(setUp);
    });
}
