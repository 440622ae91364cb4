#include "features/companion/phone_line.h"

#include "features/companion/companion_colors.h"
#include "features/theme/tabular_figures.h"
#include "services/phone/phone_link.h"

namespace cc = companion_colors;

namespace {

QString lineFor(PhoneState state, const QString& key)
{
    switch (state) {
    case PhoneState::notYet: return QStringLiteral("Phone key ") + showSessionKey(key);
    case PhoneState::locked: return QStringLiteral("Phone locked");
    case PhoneState::onBreak: return QStringLiteral("Phone on a break");
    case PhoneState::left: return QStringLiteral("Phone left the lock");
    }
    return {};
}

} // namespace

PhoneLine::PhoneLine(PhoneLink& link, QWidget* parent) : QLabel(parent), _link(link)
{
    setObjectName(QStringLiteral("phoneLine"));
    setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setPixelSize(11);
    setFont(withTabularFigures(small));
    setVisible(false);
}

bool PhoneLine::refresh()
{
    const bool shown = !_link.key().isEmpty() && _link.published();
    // isVisibleTo() asks about the label relative to its parent; isVisible() would be false while
    // the window is hidden, and a line meant to show would report a change at every call.
    const bool changed = isVisibleTo(parentWidget()) != shown;
    if (changed)
        setVisible(shown);
    if (!shown)
        return changed;
    const QString line = lineFor(_link.state(), _link.key());
    if (text() != line) {
        setText(line);
        setAccessibleName(line);
    }
    const QColor color = cc::color(_link.state() == PhoneState::left ? cc::amber : cc::dim);
    if (palette().color(QPalette::WindowText) != color) {
        QPalette colored = palette();
        colored.setColor(QPalette::WindowText, color);
        setPalette(colored);
    }
    return changed;
}
