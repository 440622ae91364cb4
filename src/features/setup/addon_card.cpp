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

// The pixmap is made for the parent's pixel ratio, so it suits a scaled display; parent is
// dereferenced for that and must not be null.
QLabel* iconLabel(LineIcon icon, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(lineIconPixmap(icon, color, 20, parent->devicePixelRatioF()));
    return label;
}

// The pairing code, with a copy icon after it.
QPushButton* codeChip(QWidget* parent)
{
    auto* chip = new QPushButton(parent);
    chip->setObjectName(QStringLiteral("pairingCodeChip"));
    chip->setProperty("variant", "chip");
    chip->setToolTip(QStringLiteral("Paste this into the add-on"));
    chip->setIcon(lineIcon(LineIcon::copy, AppTheme::current().colors().text, 16));
    // Right to left puts the icon after the digits.
    chip->setLayoutDirection(Qt::RightToLeft);
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    chip->setFont(withTabularFigures(font));
    return chip;
}

QLabel* smallText(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setProperty("tone", "secondary");
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, TextStyle::bodySmall);
    return label;
}

} // namespace

AddonCard::AddonCard(ExtensionLink& link, QUrl guide, Outside outside, QWidget* parent)
    : QFrame(parent), _link(link), _guide(std::move(guide)), _outside(std::move(outside)),
      _connected(new QWidget(this)), _linkedBrowser(new QLabel(_connected)), _unreachable(new QFrame(this)),
      _problem(new QLabel(_unreachable)), _invite(new QFrame(this)), _notice(new ShortNotice(this, 0)),
      _noticeTimer(this)
{
    setObjectName(QStringLiteral("addonCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _buildConnected(column);
    _buildUnreachable(column);
    _buildInvite(column);
    _buildCodeRow(column);
    _buildNotice();
    connect(&_link, &ExtensionLink::changed, this, &AddonCard::_follow);
    _follow();
}

void AddonCard::_buildConnected(QVBoxLayout* column)
{
    _connected->setObjectName(QStringLiteral("addonConnected"));
    auto* lines = new QVBoxLayout(_connected);
    lines->setContentsMargins(0, 8, 0, 0);
    lines->setSpacing(2);
    auto* connectedRow = new QHBoxLayout;
    connectedRow->addStretch();
    connectedRow->addWidget(iconLabel(LineIcon::link, AppTheme::current().colors().success, _connected));
    auto* connectedText = new QLabel(QStringLiteral("Browser add-on connected — tabs are locked too"), _connected);
    connectedText->setObjectName(QStringLiteral("addonConnectedText"));
    connectedRow->addWidget(connectedText);
    connectedRow->addStretch();
    lines->addLayout(connectedRow);
    _linkedBrowser->setObjectName(QStringLiteral("addonLinkedBrowser"));
    _linkedBrowser->setProperty("tone", "secondary");
    _linkedBrowser->setAlignment(Qt::AlignHCenter);
    AppTheme::setTextStyle(_linkedBrowser, TextStyle::bodySmall);
    lines->addWidget(_linkedBrowser);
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
    const PackagedAddons packaged = _outside.packaged ? _outside.packaged() : PackagedAddons{};
    _buildInviteHeading(invite);
    _buildPackagedLines(invite, packaged);
    _buildInstallSteps(invite, packaged);
    _buildFolderRow(invite);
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
    auto* why = smallText(QStringLiteral("addonWhy"), _invite);
    // Without the add-on a browser is never one item on the list: its windows
    // are judged by their titles alone, and the card says so.
    why->setText(QStringLiteral("Without it Quorvel sees only your browser's windows, not its tabs. With it, a "
                                "coding-practice site can count as the work while a video site does not."));
    invite->addWidget(why);
}

// Browsers that load the add-on by themselves still need a restart to see a
// newly installed one; Firefox registers it at one start and runs it from
// the next when the profile was already open.
void AddonCard::_buildPackagedLines(QVBoxLayout* invite, const PackagedAddons& packaged)
{
    if (packaged.chromium)
        _addStep(invite, "addonPackagedChromium", QStringLiteral("Chromium"),
                 QStringLiteral("the add-on came with Quorvel. Restart Chromium, then paste the code below into "
                                "the add-on."));
    if (packaged.firefox)
        _addStep(invite, "addonPackagedFirefox", QStringLiteral("Firefox"),
                 QStringLiteral("the add-on came with Quorvel. Restart Firefox (twice if it was open while Quorvel "
                                "was installed), then paste the code below into the add-on."));
    if (packaged.chromium || packaged.firefox) {
        auto* byHand = smallText(QStringLiteral("addonByHandHeading"), _invite);
        byHand->setText(QStringLiteral("Other browsers take it by hand:"));
        invite->addWidget(byHand);
    }
}

void AddonCard::_buildInstallSteps(QVBoxLayout* invite, const PackagedAddons& packaged)
{
    // Only the browsers the package cannot reach. Firefox takes an unsigned
    // add-on by hand only for the session it was loaded in. A button's name
    // in quotes never breaks over two lines.
    _addStep(invite, "addonChromiumSteps",
             packaged.chromium ? QStringLiteral("Chrome, Edge, Brave") : QStringLiteral("Chromium, Chrome, Edge, Brave"),
             QStringLiteral("open the extensions page, turn on developer mode, choose \u201cLoad\u00a0unpacked\u201d "
                            "and pick the folder."));
    _addStep(invite, "addonFirefoxSteps",
             packaged.firefox ? QStringLiteral("Firefox from Mozilla") : QStringLiteral("Firefox"),
             QStringLiteral("open about:debugging, choose \u201cThis\u00a0Firefox\u201d, then \u201cLoad\u00a0"
                            "Temporary\u00a0Add\u2011on\u2026\u201d and pick tabs@quorvel.app.xpi in the firefox "
                            "folder beside it. It stays until Firefox restarts."));
}

// The browser's name leads in bold so a reader finds their own line.
void AddonCard::_addStep(QVBoxLayout* invite, const char* name, const QString& browsers, const QString& text)
{
    auto* label = smallText(QLatin1String(name), _invite);
    label->setText(QStringLiteral("<b>%1</b>: %2").arg(browsers.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    // Read aloud, the words need no binding.
    label->setAccessibleName(browsers + QStringLiteral(": ") +
                             QString(text).replace(QChar(0x00a0), u' ').replace(QChar(0x2011), u'-'));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    invite->addWidget(label);
}

// The folder's path stays in view as text a user can select and copy: a
// machine may have nothing that opens folders.
void AddonCard::_buildFolderRow(QVBoxLayout* invite)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* folder = new QPushButton(QStringLiteral("Show me the folder"), _invite);
    folder->setObjectName(QStringLiteral("addonShowFolder"));
    folder->setAccessibleName(folder->text());
    folder->setProperty("variant", "outlined");
    folder->setIcon(lineIcon(LineIcon::folder, AppTheme::current().colors().primary));
    auto* path = smallText(QStringLiteral("addonFolderPath"), _invite);
    const std::optional<QString> found = _outside.findFolder ? _outside.findFolder() : std::nullopt;
    path->setText(found.value_or(QString()));
    path->setAccessibleName(found ? QStringLiteral("Add-on folder ") + *found : QString());
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    path->setVisible(found.has_value());
    auto* howTo = new QPushButton(QStringLiteral("How to"), _invite);
    howTo->setObjectName(QStringLiteral("addonHowTo"));
    howTo->setAccessibleName(howTo->text());
    howTo->setProperty("variant", "text");
    row->addWidget(folder, 0, Qt::AlignVCenter);
    row->addWidget(path, 1, Qt::AlignVCenter);
    // Keeps the buttons at their own size when there is no path to show.
    row->addStretch(path->isVisibleTo(_invite) ? 0 : 1);
    row->addWidget(howTo, 0, Qt::AlignVCenter);
    invite->addLayout(row);
    connect(folder, &QPushButton::clicked, this, &AddonCard::_openFolder);
    connect(howTo, &QPushButton::clicked, this, [this] { _outside.open(_guide); });
}

void AddonCard::_buildCodeRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    _codeHint = smallText(QStringLiteral("addonCodeHint"), this);
    _chip = codeChip(this);
    auto* renew = new QPushButton(QStringLiteral("New code"), this);
    renew->setObjectName(QStringLiteral("addonNewCode"));
    renew->setAccessibleName(QStringLiteral("Make a new pairing code"));
    renew->setToolTip(QStringLiteral("The old code stops working; a paired add-on asks for the new one"));
    renew->setProperty("variant", "text");
    row->addWidget(_codeHint, 1);
    row->addWidget(_chip);
    row->addWidget(renew);
    column->addLayout(row);
    connect(_chip, &QPushButton::clicked, this, &AddonCard::_copyCode);
    connect(renew, &QPushButton::clicked, this, &AddonCard::_makeNewCode);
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
    // isHidden asks whether the label itself was hidden, while isVisible would also be false when
    // the card or its window is not on screen. A running notice is therefore still returned while
    // the card is out of view.
    return _notice->isHidden() ? QString() : _notice->text();
}

void AddonCard::_follow()
{
    const bool connected = _link.connected();
    _connected->setVisible(connected);
    const QString browser = _link.browser().isEmpty() ? QStringLiteral("your browser") : _link.browser();
    _linkedBrowser->setText(QStringLiteral("Linked with the add-on in %1.").arg(browser));
    _linkedBrowser->setAccessibleName(_linkedBrowser->text());
    _problem->setText(_link.problem());
    _problem->setAccessibleName(_link.problem());
    _unreachable->setVisible(!_link.problem().isEmpty());
    _invite->setVisible(!connected);
    _chip->setText(_link.code());
    _chip->setAccessibleName(QStringLiteral("Pairing code ") + _link.code());
    // One browser holds the link at a time; pairing another moves it there.
    _codeHint->setText(connected ? QStringLiteral("To guard another browser instead, paste the code into its "
                                                  "add-on: the link moves there.")
                                 : QStringLiteral("Paste the code into the add-on to pair it."));
    _codeHint->setAccessibleName(_codeHint->text());
}

void AddonCard::_openFolder()
{
    const std::optional<QString> folder = _outside.findFolder ? _outside.findFolder() : std::nullopt;
    if (folder)
        _outside.open(QUrl::fromLocalFile(*folder));
    else
        _showNotice(QStringLiteral("The extension folder is not next to the app."), folderNoticeMs,
                    findChild<QWidget*>(QStringLiteral("addonShowFolder")));
}

void AddonCard::_copyCode()
{
    QApplication::clipboard()->setText(_link.code());
    _showNotice(QStringLiteral("Pairing code copied"), copiedNoticeMs, _chip);
}

void AddonCard::_makeNewCode()
{
    _link.renewCode();
    _showNotice(QStringLiteral("New pairing code made. The old one no longer pairs: paste this one into the add-on."),
                newCodeNoticeMs, _chip);
}

void AddonCard::_showNotice(const QString& text, int milliseconds, QWidget* near)
{
    _notice->showNear(text, near);
    _noticeTimer.start(milliseconds);
}
