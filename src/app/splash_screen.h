#pragma once

#include "app/splash_driver.h"
#include "core/clock.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class EyelidView;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

// Nubbo's picture blinking three times, the product name and the credits,
// fading in and out over 1.2 s from its first frame on screen; a click
// anywhere ends it at once. `done` is called exactly once.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pictureSide = 260;
    static constexpr int smoothingMs = 120;
    // In a window too small for the whole picture (the companion card).
    static constexpr int minimumPictureSide = 80;
    static constexpr int minimumMargin = 8;
    // Without a first frame by then, the splash runs anyway.
    static constexpr int notShownMs = 3000;

    // The clock picks the picture by season only.
    SplashScreen(std::function<void()> done, const Clock& clock = SystemClock::instance(),
                 std::unique_ptr<SplashDriver> driver = std::make_unique<TimerSplashDriver>(),
                 QWidget* parent = nullptr);
    ~SplashScreen() override;

    double elapsed() const { return _elapsed; }
    // Where the fade is heading; the content follows it over 120 ms.
    double opacity() const { return _opacity; }
    bool finished() const { return _finished; }
    const QString& picture() const { return _picture; }
    double blink() const;

    void finish();

signals:
    // The first time the splash is painted on screen.
    void firstFrameShown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Any key skips it, as a click does.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _buildPicture(QVBoxLayout* column);
    // The name, who made it and who drew it.
    void _buildCredits(QVBoxLayout* column);
    // Centred in the window, faded in and out as one.
    void _placeContent();
    void _startNotShownTimer();
    void _run();
    void _frame();
    void _setPictureSide(int side);

    std::function<void()> _done;
    std::unique_ptr<SplashDriver> _driver;
    QString _picture;
    double _elapsed = 0;
    double _opacity = 0;
    bool _finished = false;
    bool _painted = false;
    bool _running = false;
    QTimer _notShown;
    QPixmap _art;
    QWidget* _content = nullptr;
    QLabel* _pictureLabel = nullptr;
    EyelidView* _eyelids = nullptr;
    QGraphicsOpacityEffect* _fade = nullptr;
    QPropertyAnimation* _smoothing = nullptr;
};
