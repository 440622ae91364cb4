#include "features/update/update_button.h"

#include "features/theme/app_theme.h"
#include "features/widgets/line_icon.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int barWidth = 220;
constexpr int barHeight = 6;
constexpr int barSteps = 1000;
constexpr int spinnerSize = 16;
// Twelve frames of 80 ms make one full turn in 960 ms.
constexpr int spinnerFrames = 12;
constexpr int spinnerFrameMs = 80;

QLabel* smallLine(const char* name, qreal opacity, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    AppTheme::setTextStyle(label, TextStyle::bodySmall);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::faded(AppTheme::current().colors().text, opacity));
    label->setPalette(palette);
    return label;
}

// An empty text hides the label too, so the column closes up instead of keeping a blank line.
void setLine(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
    label->setVisible(!text.isEmpty());
}

// One frame of the small spinning arc shown while a check runs.
QIcon spinnerFrame(int frame, const QColor& color)
{
    // Twice the pixels at a ratio of 2 stays sharp on dense screens, while the painter still works
    // in 16-unit coordinates.
    QPixmap pixmap(QSize(spinnerSize, spinnerSize) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, anticlockwise, so the minus sign turns the arc
    // clockwise. Frame 3 starts at -3 * 30 * 16 = -1440, a quarter turn.
    const int start = -frame * (360 / spinnerFrames) * 16;
    painter.drawArc(QRectF(2, 2, spinnerSize - 4, spinnerSize - 4), start, 270 * 16);
    painter.end();
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    // The button is disabled while a check runs; giving that mode the same pixmap keeps Qt from
    // greying the spinner.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

} // namespace

// Members are initialised in the order they are declared, and _downloading has to exist before
// _bar and _downloadLine, which take it as their parent. Keep that order in the class when adding
// widgets.
UpdateButton::UpdateButton(UpdateSource source, QWidget* parent)
    : QWidget(parent), _source(std::move(source)), _checkButton(new QPushButton(this)),
      _answer(smallLine("updateAnswer", 0.75, this)), _offer(new QPushButton(this)), _downloading(new QWidget(this)),
      _bar(new QProgressBar(_downloading)), _downloadLine(smallLine("downloadLine", 1.0, _downloading)),
      _notes(smallLine("updateNotes", 0.75, this)), _installNote(smallLine("installNote", 0.6, this))
{
    setObjectName(QStringLiteral("updateButton"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    _checkButton->setObjectName(QStringLiteral("checkForUpdates"));
    _checkButton->setProperty("variant", "text");
    column->addWidget(_checkButton, 0, Qt::AlignHCenter);
    column->addWidget(_answer);

    _offer->setObjectName(QStringLiteral("updateOffer"));
    _offer->setProperty("variant", "tonal");
    column->addWidget(_offer, 0, Qt::AlignHCenter);

    _downloading->setObjectName(QStringLiteral("downloading"));
    auto* downloading = new QVBoxLayout(_downloading);
    downloading->setContentsMargins(0, 4, 0, 0);
    downloading->setSpacing(6);
    _bar->setObjectName(QStringLiteral("downloadBar"));
    _bar->setProperty("shape", "pill");
    _bar->setTextVisible(false);
    _bar->setFixedSize(barWidth, barHeight);
    downloading->addWidget(_bar, 0, Qt::AlignHCenter);
    downloading->addWidget(_downloadLine);
    column->addWidget(_downloading);
    column->addWidget(_notes);
    column->addWidget(_installNote);

    _spinner.setInterval(spinnerFrameMs);
    connect(&_spinner, &QTimer::timeout, this, &UpdateButton::_spin);
    connect(_checkButton, &QPushButton::clicked, this, &UpdateButton::_check);
    connect(_offer, &QPushButton::clicked, this, [this] {
        // Once a download or hand-off has failed, _problem is set and the same button opens the
        // release's address instead of trying again. Releases that cannot install themselves take
        // that second path from the start.
        if (_result && _result->canInstallItself() && !_problem)
            _download();
        else if (_result && _source.open)
            _source.open(QUrl(_result->url));
    });
    // Gives the buttons their first texts and hides the parts that have nothing to show yet.
    _render();
}

Updater UpdateButton::_updater() const
{
    // A fresh one for every check and download: nothing is remembered between presses.
    return Updater(_source.runningVersion, _source.site, _source.downloadFolder);
}

void UpdateButton::_check()
{
    // The old result is cleared before rendering, so its answer disappears and the button stays
    // disabled until the reply comes, which rules out a second check by pressing again.
    _checking = true;
    _result.reset();
    _problem.reset();
    _render();
    // The answer is dropped when the start screen went away meanwhile.
    _updater().check([self = QPointer<UpdateButton>(this)](const UpdateCheck& check) {
        if (UpdateButton* button = self.data())
            button->_onChecked(check);
    });
}

void UpdateButton::_onChecked(const UpdateCheck& check)
{
    _checking = false;
    _result = check;
    _render();
}

void UpdateButton::_download()
{
    // A set _progress, even at 0.0, is what makes _render replace the offer with the bar, so the
    // offer cannot be pressed twice.
    _progress = 0.0;
    _problem.reset();
    _render();
    const QPointer<UpdateButton> self(this);
    // _result must hold a release here; the offer's click handler tests it before calling.
    _updater().fetchInstaller(
        *_result,
        [self](double fraction) {
            if (UpdateButton* button = self.data())
                button->_onProgress(fraction);
        },
        [self](const UpdateDownload& download) {
            if (UpdateButton* button = self.data())
                button->_onDownloaded(download);
        });
}

void UpdateButton::_onProgress(double fraction)
{
    _progress = fraction;
    _render();
}

void UpdateButton::_onDownloaded(const UpdateDownload& download)
{
    // An empty file name means the download failed. Clearing _progress brings the offer back, and
    // _problem turns it into the browser link.
    if (download.file.isEmpty()) {
        _progress.reset();
        _problem = download.message;
        _render();
        return;
    }
    // Exactly 1.0 selects the line about starting the installer, so it is set before the hand-off
    // runs.
    _progress = 1.0;
    _render();
    // On success the program ends after the hand-off's delay and nothing below runs again.
    const std::optional<QString> failure = _source.handoff.run(download.file);
    if (failure) {
        _progress.reset();
        _problem = *failure;
        _render();
    }
}

void UpdateButton::_render()
{
    const bool offering = _result && !_result->url.isEmpty();

    // State A: nothing found yet, a failure, or up to date.
    _checkButton->setVisible(!offering);
    _answer->setVisible(false);
    if (!offering)
        _renderCheck();

    // State B: a newer release.
    const bool downloading = offering && _progress.has_value();
    _offer->setVisible(offering && !downloading);
    _downloading->setVisible(downloading);
    _notes->setVisible(false);
    _installNote->setVisible(false);
    if (offering)
        _renderRelease(downloading);
}

void UpdateButton::_renderCheck()
{
    _checkButton->setEnabled(!_checking);
    if (_checking) {
        _checkButton->setText(QStringLiteral("Checking…"));
        if (!_spinner.isActive()) {
            _spinStep = 0;
            _spin();
            _spinner.start();
        }
    } else {
        _spinner.stop();
        _checkButton->setText(QStringLiteral("Check for updates"));
        _checkButton->setIcon(lineIcon(LineIcon::refresh, AppTheme::current().colors().primary));
    }
    _checkButton->setAccessibleName(_checkButton->text());
    if (_result)
        setLine(_answer, _result->message.isEmpty()
                             ? QStringLiteral("You are on the latest — ") + _source.runningVersion + QLatin1Char('.')
                             : _result->message);
}

void UpdateButton::_renderRelease(bool downloading)
{
    const ThemeColors& colors = AppTheme::current().colors();
    const UpdateCheck& release = *_result;
    if (downloading) {
        _renderDownload(release.version);
    } else if (release.canInstallItself() && !_problem) {
        _offer->setText(QStringLiteral("Update to ") + release.version);
        _offer->setIcon(lineIcon(LineIcon::download, colors.onPrimaryContainer));
    } else {
        _offer->setText(QStringLiteral("Version ") + release.version + QStringLiteral(" is out — get it"));
        _offer->setIcon(lineIcon(LineIcon::openInNew, colors.onPrimaryContainer));
    }
    _offer->setAccessibleName(_offer->text());
    setLine(_notes, _problem ? *_problem + QStringLiteral(" Get it in your browser instead.") : release.notes);
    if (!downloading && release.canInstallItself())
        setLine(_installNote, QStringLiteral("Downloads it here and opens the installer. Your sessions and settings "
                                             "are left alone."));
}

void UpdateButton::_renderDownload(const QString& version)
{
    const double fraction = *_progress;
    if (fraction > 0) {
        _bar->setRange(0, barSteps);
        _bar->setValue(int(std::lround(std::min(fraction, 1.0) * barSteps)));
    } else {
        _bar->setRange(0, 0);
    }
    QString line;
    if (fraction >= 1)
        line = QStringLiteral("Starting the installer…");
    else if (fraction > 0)
        line = QStringLiteral("Getting ") + version + QStringLiteral(" — ") +
               QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
    else
        line = QStringLiteral("Getting ") + version + QStringLiteral("…");
    setLine(_downloadLine, line);
}

void UpdateButton::_spin()
{
    _checkButton->setIcon(spinnerFrame(_spinStep, AppTheme::current().colors().primary));
    _spinStep = (_spinStep + 1) % spinnerFrames;
}
