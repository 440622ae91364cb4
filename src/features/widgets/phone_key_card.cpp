#include "features/widgets/phone_key_card.h"

#include "build_settings.h"
#include "features/theme/app_theme.h"
#include "features/theme/tabular_figures.h"
#include "features/widgets/line_icon.h"
#include "services/external_links.h"
#include "services/phone/phone_link.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace {

QString explanationFor(const PhoneLink& link)
{
    if (link.key().isEmpty() && link.failed())
        return QStringLiteral("No key: the cloud did not answer. Check the internet and try again, or go on "
                              "without the phone.");
    if (link.key().isEmpty())
        return QStringLiteral("Sends a one-time key and the time left to the cloud. Without this, nothing goes online.");
    if (!link.published())
        return QStringLiteral("Getting a key. This needs the internet.");
    switch (link.state()) {
    case PhoneState::notYet: return QStringLiteral("Enter this key in Quorvel on your Android phone.");
    case PhoneState::locked: return QStringLiteral("Your phone is locked.");
    case PhoneState::onBreak: return QStringLiteral("Your phone is on a break.");
    case PhoneState::left: return QStringLiteral("Your phone left the lock.");
    }
    return {};
}

} // namespace

QUrl phoneAppGuide()
{
    QUrl guide(QString::fromLatin1(build_settings::releaseBase));
    // The fragment makes the browser jump to that section of the page.
    guide.setFragment(QStringLiteral("android"));
    return guide;
}

PhoneKeyCard::PhoneKeyCard(PhoneLink& link, std::function<int()> plannedMinutes, QWidget* parent)
    : QFrame(parent), _link(link), _plannedMinutes(std::move(plannedMinutes))
{
    setObjectName(QStringLiteral("phoneKeyCard"));
    setProperty("surface", QStringLiteral("hairline"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 10);
    row->setSpacing(12);
    _buildIcon(row);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    _buildTexts(column);
    _buildControls(column);
    row->addLayout(column, 1);

    connect(&_link, &PhoneLink::changed, this, &PhoneKeyCard::_refresh);
    _refresh();
}

void PhoneKeyCard::_buildIcon(QHBoxLayout* row)
{
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("phoneIcon"));
    icon->setPixmap(lineIconPixmap(LineIcon::phone, AppTheme::current().colors().text, 18));
    icon->setFixedSize(18, 18);
    row->addWidget(icon, 0, Qt::AlignTop);
}

void PhoneKeyCard::_buildTexts(QVBoxLayout* column)
{
    auto* title = new QLabel(QStringLiteral("Lock your phone too"), this);
    title->setObjectName(QStringLiteral("phoneCardTitle"));
    title->setAccessibleName(title->text());
    QFont titleFont = AppTheme::font(TextStyle::titleSmall);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    column->addWidget(title);

    _explanation = new QLabel(this);
    _explanation->setObjectName(QStringLiteral("phoneCardExplanation"));
    _explanation->setWordWrap(true);
    _explanation->setProperty("tone", QStringLiteral("secondary"));
    AppTheme::setTextStyle(_explanation, TextStyle::bodySmall);
    column->addWidget(_explanation);
}

void PhoneKeyCard::_buildControls(QVBoxLayout* column)
{
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 4, 0, 0);
    controls->setSpacing(8);
    _getKey = new QPushButton(QStringLiteral("Get a key"), this);
    _getKey->setObjectName(QStringLiteral("getPhoneKey"));
    _getKey->setAccessibleName(_getKey->text());
    _getKey->setProperty("variant", QStringLiteral("tonal"));
    connect(_getKey, &QPushButton::clicked, this,
            [this] { _link.open(std::chrono::minutes(_plannedMinutes ? _plannedMinutes() : 0)); });
    controls->addWidget(_getKey);

    _key = new QPushButton(this);
    _key->setObjectName(QStringLiteral("phoneKey"));
    _key->setProperty("variant", QStringLiteral("text"));
    _key->setToolTip(QStringLiteral("Copy the session key"));
    _key->setCursor(Qt::PointingHandCursor);
    QFont keyFont = AppTheme::font(TextStyle::titleMedium);
    keyFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    _key->setFont(withTabularFigures(keyFont));
    connect(_key, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(_key->text()); });
    controls->addWidget(_key);

    _forget = new QPushButton(this);
    _forget->setObjectName(QStringLiteral("forgetPhoneKey"));
    _forget->setProperty("variant", QStringLiteral("text"));
    connect(_forget, &QPushButton::clicked, this, [this] { _link.forget(); });
    controls->addWidget(_forget);
    controls->addStretch(1);

    auto* getApp = new QPushButton(QStringLiteral("Get the app"), this);
    getApp->setObjectName(QStringLiteral("getPhoneApp"));
    getApp->setAccessibleName(getApp->text());
    getApp->setProperty("variant", QStringLiteral("text"));
    connect(getApp, &QPushButton::clicked, this, [] { openExternalLink(phoneAppGuide()); });
    controls->addWidget(getApp);
    column->addLayout(controls);
}

void PhoneKeyCard::_refresh()
{
    if (!_link.hasTransport()) {
        setVisible(false);
        return;
    }
    _explanation->setText(explanationFor(_link));
    _explanation->setAccessibleName(_explanation->text());
    _getKey->setVisible(_link.key().isEmpty());
    _getKey->setText(_link.failed() ? QStringLiteral("Try again") : QStringLiteral("Get a key"));
    _getKey->setAccessibleName(_getKey->text());
    const bool keyShown = !_link.key().isEmpty() && _link.published();
    // While the key is on its way the user can stop waiting; once shown, do without it.
    _forget->setVisible(!_link.key().isEmpty());
    _forget->setText(keyShown ? QStringLiteral("Forget the key") : QStringLiteral("Cancel"));
    _forget->setAccessibleName(_forget->text());
    const QString shown = keyShown ? showSessionKey(_link.key()) : QString();
    _key->setText(shown);
    _key->setAccessibleName(keyShown ? QStringLiteral("Session key ") + shown : QString());
    _key->setVisible(keyShown);
}
