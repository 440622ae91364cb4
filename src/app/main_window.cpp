#include "app/main_window.h"

#include "features/widgets/return_presses.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setMinimumSize(minimumSizeHint_);
    // The same window becomes the companion card, whose corners show the desktop through.
    setAttribute(Qt::WA_TranslucentBackground);
    resize(defaultSize);
    letReturnPressFocusedButtons(*QCoreApplication::instance());
}

void MainWindow::showCentred()
{
    // The state bits are cleared before the size and position are set, so these apply to a normal
    // window.
    setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    resize(defaultSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; without a handler, the close button does nothing.
    event->ignore();
    if (_onCloseRequested)
        _onCloseRequested();
}
