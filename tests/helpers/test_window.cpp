// A plain Qt window with the title it is given: a program of the desktop
// that no session has on its list, native on Wayland or on XWayland as
// QT_QPA_PLATFORM says. Given a period in milliseconds as well, it numbers
// its title anew every period, a change the compositor reports (0: never).
// A third argument gives the window a trait of its own choosing: "tool" (a
// tool window), "transient" (an untitled dialog over it as well).
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString title = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Test window");
    const QString trait = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QWidget window(nullptr, trait == QLatin1String("tool") ? Qt::Tool : Qt::Window);
    window.setWindowTitle(title);
    window.resize(320, 200);
    window.show();
    QDialog dialog(&window);
    if (trait == QLatin1String("transient")) {
        dialog.resize(300, 200);
        dialog.show();
    }
    QTimer retitle;
    int changes = 0;
    QObject::connect(&retitle, &QTimer::timeout, &window,
                     [&] { window.setWindowTitle(QStringLiteral("%1 %2").arg(title).arg(++changes)); });
    if (argc > 2 && QString::fromLocal8Bit(argv[2]).toInt() > 0)
        retitle.start(QString::fromLocal8Bit(argv[2]).toInt());
    return application.exec();
}
