#include "features/setup/anchor_card.h"

#include "data/journal.h"
#include "data/settings.h"
#include "features/theme/app_theme.h"
#include "features/widgets/line_icon.h"
#include "services/session/focus_session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int halfHour = 30;
// The bar counts in thousandths, finer than whole percents: 45 of 240 minutes is 0.1875, which
// becomes 188 of 1000.
constexpr int barSteps = 1000;

QPushButton* stepButton(const QString& text, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setProperty("variant", "text");
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    AppTheme::setTextStyle(button, TextStyle::titleMedium);
    return button;
}

} // namespace

AnchorCard::AnchorCard(FocusSession& session, Settings& settings, QWidget* parent)
    : QFrame(parent), _session(session), _settings(settings), _seal(new QLabel(this)),
      _less(stepButton(QStringLiteral("−"), QStringLiteral("Half an hour less"), "anchorLess", this)),
      _anchor(new QLabel(this)),
      _more(stepButton(QStringLiteral("+"), QStringLiteral("Half an hour more"), "anchorMore", this)),
      _bar(new QProgressBar(this)), _doneLine(new QLabel(this))
{
    setObjectName(QStringLiteral("anchorCard"));
    setProperty("surface", "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    _seal->setObjectName(QStringLiteral("anchorSeal"));
    row->addWidget(_seal);
    auto* label = new QLabel(QStringLiteral("Daily minimum"), this);
    AppTheme::setTextStyle(label, TextStyle::titleSmall);
    row->addWidget(label, 1);
    row->addWidget(_less);
    _anchor->setObjectName(QStringLiteral("anchorValue"));
    _anchor->setAlignment(Qt::AlignCenter);
    _anchor->setMinimumWidth(64);
    AppTheme::setTextStyle(_anchor, TextStyle::titleMedium);
    row->addWidget(_anchor);
    row->addWidget(_more);
    column->addLayout(row);

    _bar->setObjectName(QStringLiteral("anchorProgress"));
    _bar->setProperty("shape", "pill");
    _bar->setTextVisible(false);
    _bar->setRange(0, barSteps);
    _bar->setFixedHeight(5);
    column->addWidget(_bar);

    _doneLine->setObjectName(QStringLiteral("anchorDoneLine"));
    _doneLine->setProperty("tone", "secondary");
    _doneLine->setWordWrap(true);
    AppTheme::setTextStyle(_doneLine, TextStyle::bodySmall);
    column->addWidget(_doneLine);

    connect(_less, &QPushButton::clicked, this, [this] { _step(-halfHour); });
    connect(_more, &QPushButton::clicked, this, [this] { _step(halfHour); });
    connect(&_session, &FocusSession::changed, this, &AnchorCard::refresh);
    refresh();
}

// The seal, the bar and the closing line all follow from the same two readings, so they cannot
// disagree within one refresh. Reaching the minimum exactly already counts as met.
void AnchorCard::refresh()
{
    const int done = _session.minutesToday();
    const int anchor = _settings.anchorMinutes();
    const bool met = done >= anchor;
    const ThemeColors& colors = AppTheme::current().colors();
    _seal->setPixmap(lineIconPixmap(met ? LineIcon::verified : LineIcon::anchor, met ? colors.success : colors.primary,
                                    22, devicePixelRatioF()));
    _seal->setAccessibleName(met ? QStringLiteral("Met") : QStringLiteral("Not met yet"));
    // Each button goes dead at its own limit, so a click cannot ask for a step the range has no
    // room for when the minimum sits on that limit.
    _less->setEnabled(anchor > Settings::minAnchorMinutes);
    _more->setEnabled(anchor < Settings::maxAnchorMinutes);
    _anchor->setText(hoursText(anchor));
    _anchor->setAccessibleName(_anchor->text());
    // A minimum of zero or less gives a full bar and avoids dividing by zero. Time beyond the
    // minimum is cut off: 90 minutes against 60 gives 1.5, which becomes 1.0 and keeps the value
    // inside the bar's range.
    const double fraction = anchor > 0 ? std::clamp(double(done) / anchor, 0.0, 1.0) : 1.0;
    _bar->setValue(qRound(fraction * barSteps));
    _doneLine->setText(hoursText(done) + (met ? QStringLiteral(" done. Nubbo has signed today off.")
                                              : QStringLiteral(" done. Hit the anchor and Nubbo signs you a certificate.")));
    _doneLine->setAccessibleName(_doneLine->text());
}

void AnchorCard::_step(int minutes)
{
    // The accessor keeps the stored anchor within 30..720.
    _settings.setAnchorMinutes(_settings.anchorMinutes() + minutes);
    // Nothing here listens for changes to the settings, so the card has to redraw itself. It reads
    // the stored value back, so it shows what was kept and not what was asked for.
    refresh();
}
