// A plain Qt window with the title it is given: a program of the desktop
// that no session has on its list, native on Wayland or on XWayland as
// QT_QPA_PLATFORM says.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Test window"));
    window.resize(320, 200);
    window.show();
    return application.exec();
}
