// A plain Qt window with the title it is given: a program of the desktop
// that no session has on its list, native on Wayland or on XWayland as
// QT_QPA_PLATFORM says. Given a period in milliseconds as well, it numbers
// its title anew every period, a change the compositor reports.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString title = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Test window");
    QWidget window;
    window.setWindowTitle(title);
    window.resize(320, 200);
    window.show();
    QTimer retitle;
    int changes = 0;
    QObject::connect(&retitle, &QTimer::timeout, &window,
                     [&] { window.setWindowTitle(QStringLiteral("%1 %2").arg(title).arg(++changes)); });
    if (argc > 2)
        retitle.start(QString::fromLocal8Bit(argv[2]).toInt());
    return application.exec();
}
