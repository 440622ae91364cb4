#include "features/setup/addon_card.h"

#include "features/theme/app_theme.h"
#include "features/theme/tabular_figures.h"
#include "features/widgets/line_icon.h"
#include "features/widgets/short_notice.h"
#include "services/browser/extension_link.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* iconLabel(LineIcon icon, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(lineIconPixmap(icon, color, 20, parent->devicePixelRatioF()));
    return label;
}

// The pairing code, with a copy icon after it.
QPushButton* codeChip(const QString& code, QWidget* parent)
{
    auto* chip = new QPushButton(code, parent);
    chip->setObjectName(QStringLiteral("pairingCodeChip"));
    chip->setProperty("variant", "chip");
    chip->setToolTip(QStringLiteral("Paste this into the add-on"));
    chip->setAccessibleName(QStringLiteral("Pairing code ") + code);
    chip->setIcon(lineIcon(LineIcon::copy, AppTheme::current().colors().text, 16));
    // Right to left puts the icon after the digits.
    chip->setLayoutDirection(Qt::RightToLeft);
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    chip->setFont(withTabularFigures(font));
    return chip;
}

} // namespace

AddonCard::AddonCard(ExtensionLink& link, QString pairingCode, QUrl guide, Outside outside, QWidget* parent)
    : QFrame(parent), _link(link), _code(std::move(pairingCode)), _guide(std::move(guide)),
      _outside(std::move(outside)), _connected(new QWidget(this)), _unreachable(new QFrame(this)),
      _problem(new QLabel(_unreachable)),
      _invite(new QFrame(this)), _notice(new ShortNotice(this, 0)), _noticeTimer(this)
{
    setObjectName(QStringLiteral("addonCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _buildConnected(column);
    _buildUnreachable(column);
    _buildInvite(column);
    _buildNotice();
    connect(&_link, &ExtensionLink::changed, this, &AddonCard::_follow);
    _follow();
}

void AddonCard::_buildConnected(QVBoxLayout* column)
{
    _connected->setObjectName(QStringLiteral("addonConnected"));
    auto* connectedRow = new QHBoxLayout(_connected);
    connectedRow->setContentsMargins(0, 8, 0, 8);
    connectedRow->addStretch();
    connectedRow->addWidget(iconLabel(LineIcon::link, AppTheme::current().colors().success, _connected));
    auto* connectedText = new QLabel(QStringLiteral("Browser add-on connected — tabs are locked too"), _connected);
    connectedText->setObjectName(QStringLiteral("addonConnectedText"));
    connectedRow->addWidget(connectedText);
    connectedRow->addStretch();
    _connected->setAccessibleName(connectedText->text());
    column->addWidget(_connected);
}

void AddonCard::_buildUnreachable(QVBoxLayout* column)
{
    _unreachable->setObjectName(QStringLiteral("addonProblemBox"));
    _unreachable->setProperty("surface", "warning");
    auto* problemRow = new QHBoxLayout(_unreachable);
    problemRow->setContentsMargins(14, 10, 14, 10);
    problemRow->setSpacing(10);
    problemRow->addWidget(iconLabel(LineIcon::link, AppTheme::current().colors().error, _unreachable), 0, Qt::AlignTop);
    _problem->setObjectName(QStringLiteral("addonProblem"));
    _problem->setWordWrap(true);
    AppTheme::setTextStyle(_problem, TextStyle::bodySmall);
    problemRow->addWidget(_problem, 1);
    column->addWidget(_unreachable);
}

void AddonCard::_buildInvite(QVBoxLayout* column)
{
    _invite->setObjectName(QStringLiteral("addonInvite"));
    _invite->setProperty("surface", "outlined");
    auto* invite = new QVBoxLayout(_invite);
    invite->setContentsMargins(14, 12, 14, 12);
    invite->setSpacing(8);
    _buildInviteHeading(invite);
    _buildInstallSteps(invite);
    _buildInviteActions(invite);
    column->addWidget(_invite);
}

void AddonCard::_buildInviteHeading(QVBoxLayout* invite)
{
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(iconLabel(LineIcon::addOn, AppTheme::current().colors().primary, _invite));
    auto* heading = new QLabel(QStringLiteral("Add the browser add-on"), _invite);
    heading->setObjectName(QStringLiteral("addonHeading"));
    QFont bold = AppTheme::font(TextStyle::titleSmall);
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    headingRow->addWidget(heading, 1);
    invite->addLayout(headingRow);
    auto* why = new QLabel(QStringLiteral("Without it your whole browser is one thing on the list. With it, a "
                                          "coding-practice site can count as the work while a video site does not."),
                           _invite);
    why->setObjectName(QStringLiteral("addonWhy"));
    why->setProperty("tone", "secondary");
    why->setWordWrap(true);
    AppTheme::setTextStyle(why, TextStyle::bodySmall);
    invite->addWidget(why);
}

void AddonCard::_buildInstallSteps(QVBoxLayout* invite)
{
    // The same folder installs in both browser families. Firefox takes an
    // unsigned add-on only for the session it was loaded in. The browsers'
    // names lead in bold so a reader finds their own line; a button's name
    // in quotes never breaks over two lines.
    const struct {
        const char* name;
        const char* browsers;
        const char* text;
    } installSteps[] = {
        {"addonChromiumSteps", "Chrome, Edge, Brave",
         "open the extensions page, turn on developer mode, choose \u201cLoad\u00a0unpacked\u201d and pick "
         "the folder."},
        {"addonFirefoxSteps", "Firefox",
         "open about:debugging, choose \u201cThis\u00a0Firefox\u201d, then \u201cLoad\u00a0Temporary\u00a0"
         "Add\u2011on\u2026\u201d and pick manifest.json in the folder. It stays until Firefox restarts."},
    };
    for (const auto& step : installSteps) {
        const QString browsers = QString::fromUtf8(step.browsers);
        const QString text = QString::fromUtf8(step.text);
        auto* label = new QLabel(QStringLiteral("<b>%1</b>: %2").arg(browsers.toHtmlEscaped(), text.toHtmlEscaped()),
                                 _invite);
        label->setObjectName(QLatin1String(step.name));
        label->setTextFormat(Qt::RichText);
        // Read aloud, the words need no binding.
        label->setAccessibleName(browsers + QStringLiteral(": ") +
                                 QString(text).replace(QChar(0x00a0), u' ').replace(QChar(0x2011), u'-'));
        label->setProperty("tone", "secondary");
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        AppTheme::setTextStyle(label, TextStyle::bodySmall);
        invite->addWidget(label);
    }
}

void AddonCard::_buildInviteActions(QVBoxLayout* invite)
{
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    auto* folder = new QPushButton(QStringLiteral("Show me the folder"), _invite);
    folder->setObjectName(QStringLiteral("addonShowFolder"));
    folder->setAccessibleName(folder->text());
    folder->setProperty("variant", "outlined");
    folder->setIcon(lineIcon(LineIcon::folder, AppTheme::current().colors().primary));
    auto* howTo = new QPushButton(QStringLiteral("How to"), _invite);
    howTo->setObjectName(QStringLiteral("addonHowTo"));
    howTo->setAccessibleName(howTo->text());
    howTo->setProperty("variant", "text");
    auto* chip = codeChip(_code, _invite);
    actions->addWidget(folder);
    actions->addWidget(howTo);
    actions->addStretch(1);
    actions->addWidget(chip);
    invite->addLayout(actions);
    connect(folder, &QPushButton::clicked, this, &AddonCard::_openFolder);
    connect(howTo, &QPushButton::clicked, this, [this] { _outside.open(_guide); });
    connect(chip, &QPushButton::clicked, this, &AddonCard::_copyCode);
}

void AddonCard::_buildNotice()
{
    // Beside the button that caused it, inside what the user sees of the
    // window: the card sits low in a scrolled page.
    _notice->setObjectName(QStringLiteral("addonNotice"));
    _noticeTimer.setObjectName(QStringLiteral("addonNoticeTimer"));
    _noticeTimer.setSingleShot(true);
    connect(&_noticeTimer, &QTimer::timeout, _notice, &QWidget::hide);
}

QString AddonCard::notice() const
{
    return _notice->isHidden() ? QString() : _notice->text();
}

void AddonCard::_follow()
{
    const bool connected = _link.connected();
    _connected->setVisible(connected);
    _problem->setText(_link.problem());
    _problem->setAccessibleName(_link.problem());
    _unreachable->setVisible(!_link.problem().isEmpty());
    _invite->setVisible(!connected);
}

void AddonCard::_openFolder()
{
    const std::optional<QString> folder = _outside.findFolder();
    if (folder)
        _outside.open(QUrl::fromLocalFile(*folder));
    else
        _showNotice(QStringLiteral("The extension folder is not next to the app."), folderNoticeMs,
                    findChild<QWidget*>(QStringLiteral("addonShowFolder")));
}

void AddonCard::_copyCode()
{
    QApplication::clipboard()->setText(_code);
    _showNotice(QStringLiteral("Pairing code copied"), copiedNoticeMs, findChild<QWidget*>(QStringLiteral("pairingCodeChip")));
}

void AddonCard::_showNotice(const QString& text, int milliseconds, QWidget* near)
{
    _notice->showNear(text, near);
    _noticeTimer.start(milliseconds);
}
