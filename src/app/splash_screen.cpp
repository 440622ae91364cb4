#include "app/splash_screen.h"

#include "app/splash_timeline.h"
#include "features/agent/agent_view.h"
#include "features/theme/app_theme.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QRgb heartColour = 0xFFE5484D;
constexpr int heartSide = 15;
constexpr int heartHalfBeatMs = 900;

// A heart that beats between 88 % and 112 % of its size, easing in and out
// of each half beat, for as long as it is shown.
class Heartbeat : public QWidget {
public:
    explicit Heartbeat(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("splashHeartbeat"));
        // Room for the largest beat, so the row never moves.
        setFixedSize(heartSide + 4, heartSide + 4);
        _beat.setStartValue(0.0);
        _beat.setEndValue(1.0);
        _beat.setDuration(2 * heartHalfBeatMs);
        _beat.setLoopCount(-1);
        QObject::connect(&_beat, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const double t = value.toDouble();
            const double half = t < 0.5 ? 2 * t : 2 - 2 * t;
            _scale = 0.88 + 0.24 * QEasingCurve(QEasingCurve::InOutSine).valueForProgress(half);
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { _beat.start(); }
    void hideEvent(QHideEvent*) override { _beat.stop(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(_scale * heartSide, _scale * heartSide);
        // A unit heart centred on the origin.
        QPainterPath heart;
        heart.moveTo(0, 0.42);
        heart.cubicTo(-0.55, 0.05, -0.55, -0.42, -0.25, -0.42);
        heart.cubicTo(-0.1, -0.42, 0, -0.3, 0, -0.2);
        heart.cubicTo(0, -0.3, 0.1, -0.42, 0.25, -0.42);
        heart.cubicTo(0.55, -0.42, 0.55, 0.05, 0, 0.42);
        painter.fillPath(heart, QColor::fromRgba(heartColour));
    }

private:
    QVariantAnimation _beat;
    double _scale = 1.0;
};

QLabel* text(const QString& words, const char* name, QWidget* parent)
{
    auto* label = new QLabel(words, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(words);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The pictures live in a static library: wherever a splash is built, they
// must be linked in.
static void linkPictures()
{
    Q_INIT_RESOURCE(resources);
}

SplashScreen::SplashScreen(std::function<void()> done, const Clock& clock, std::unique_ptr<SplashDriver> driver,
                           QWidget* parent)
    : QWidget(parent), _done(std::move(done)), _driver(std::move(driver)),
      _picture(splash_timeline::picture(clock.now())), _notShown(this)
{
    linkPictures();
    setObjectName(QStringLiteral("splashScreen"));
    setAccessibleName(QStringLiteral("Quorvel"));
    // Holds the keyboard while it shows, so a key can skip it.
    setFocusPolicy(Qt::StrongFocus);

    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("splashContent"));
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _buildPicture(column);
    _buildCredits(column);
    _placeContent();
    _startNotShownTimer();
}

void SplashScreen::_buildPicture(QVBoxLayout* column)
{
    // The picture and its eyelids are a layer of their own: a blink repaints
    // only the lids.
    _art = QPixmap(_picture);
    _pictureLabel = new QLabel(_content);
    _pictureLabel->setObjectName(QStringLiteral("splashPicture"));
    _pictureLabel->setAccessibleName(QStringLiteral("Nubbo"));
    _eyelids = new EyelidView(_pictureLabel);
    _eyelids->setObjectName(QStringLiteral("splashEyelids"));
    _setPictureSide(pictureSide);
    column->addWidget(_pictureLabel, 0, Qt::AlignHCenter);
}

void SplashScreen::_buildCredits(QVBoxLayout* column)
{
    auto* name = text(QStringLiteral("Quorvel"), "splashTitle", _content);
    QFont title = AppTheme::font(TextStyle::headlineSmall);
    title.setWeight(QFont::Light);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    name->setFont(title);
    column->addWidget(name);

    auto* credits = new QHBoxLayout;
    credits->setSpacing(6);
    credits->addStretch();
    auto* madeBy = text(QStringLiteral("created by Tamblin with love"), "splashCredits", _content);
    AppTheme::setTextStyle(madeBy, TextStyle::bodyMedium);
    credits->addWidget(madeBy);
    credits->addWidget(new Heartbeat(_content));
    credits->addStretch();
    column->addLayout(credits);

    auto* artBy = text(QStringLiteral("art by @wrenlow"), "splashArtBy", _content);
    QFont small = AppTheme::font(TextStyle::bodySmall);
    small.setPixelSize(11);
    artBy->setFont(small);
    QPalette faded = artBy->palette();
    faded.setColor(QPalette::WindowText, AppTheme::faded(AppTheme::current().colors().text, 0.6));
    artBy->setPalette(faded);
    column->addWidget(artBy);
}

void SplashScreen::_placeContent()
{
    auto* outer = new QVBoxLayout(this);
    // The card is only 230 wide: the credits need every pixel of it.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch();
    outer->addWidget(_content, 0, Qt::AlignHCenter);
    outer->addStretch();

    _fade = new QGraphicsOpacityEffect(_content);
    _fade->setOpacity(0);
    _content->setGraphicsEffect(_fade);
    _smoothing = new QPropertyAnimation(_fade, "opacity", this);
    _smoothing->setDuration(smoothingMs);
}

void SplashScreen::_startNotShownTimer()
{
    // Its 1.2 s run from the first frame on screen: a window the desktop is
    // slow to show must not use the splash up unseen. A window that is never
    // painted (no screen to paint on) still gives way.
    _notShown.setObjectName(QStringLiteral("splashNotShown"));
    _notShown.setSingleShot(true);
    _notShown.setInterval(notShownMs);
    connect(&_notShown, &QTimer::timeout, this, &SplashScreen::_run);
    _notShown.start();
}

void SplashScreen::_run()
{
    if (_running)
        return;
    _running = true;
    _notShown.stop();
    _driver->start([this] { _frame(); }, [this] { finish(); });
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::_setPictureSide(int side)
{
    if (_pictureLabel->width() == side && !_pictureLabel->pixmap().isNull())
        return;
    _pictureLabel->setFixedSize(side, side);
    const qreal ratio = devicePixelRatioF();
    QPixmap art = _art.scaled(QSize(side, side) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    art.setDevicePixelRatio(ratio);
    _pictureLabel->setPixmap(art);
    _eyelids->setGeometry(0, 0, side, side);
}

void SplashScreen::resizeEvent(QResizeEvent* event)
{
    // A resumed session may turn the window into the small card while the
    // splash still shows: the picture gives way so the words stay readable.
    const int words = _content->sizeHint().height() - _pictureLabel->height();
    const int room = std::min(width() - 2 * minimumMargin, height() - words - 2 * minimumMargin);
    _setPictureSide(std::clamp(room, minimumPictureSide, int(pictureSide)));
    QWidget::resizeEvent(event);
}

double SplashScreen::blink() const
{
    return _eyelids->blink();
}

void SplashScreen::_frame()
{
    if (_finished || !isVisible())
        return;
    _elapsed += splash_timeline::frameSeconds;
    const double target = splash_timeline::opacity(_elapsed);
    if (target != _opacity) {
        _opacity = target;
        _smoothing->stop();
        _smoothing->setStartValue(_fade->opacity());
        _smoothing->setEndValue(target);
        _smoothing->start();
    }
    _eyelids->setBlink(splash_timeline::blink(_elapsed));
}

void SplashScreen::finish()
{
    if (_finished)
        return;
    _finished = true;
    _notShown.stop();
    _driver->cancelFinish();
    if (_done)
        _done();
}

void SplashScreen::mousePressEvent(QMouseEvent*)
{
    finish();
}

void SplashScreen::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    finish();
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    if (_painted)
        return;
    _painted = true;
    _run();
    emit firstFrameShown();
}
