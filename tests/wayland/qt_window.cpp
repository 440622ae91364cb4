// A plain Qt 6 program with one window titled as asked: a foreign program
// for the trackers of Wayland desktops.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Qt window"));
    window.resize(400, 300);
    window.show();
    return application.exec();
}
