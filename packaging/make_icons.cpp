// Writes the program's icon at the usual theme sizes, scaled from Nubbo's
// picture, into <out>/<n>x<n>/apps/quorvel.png, and the Windows icon of the
// installer and the Start-menu entry when a path for it is given.
//   make_icons <picture> <out folder> [quorvel.ico]
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_icons <picture> <out folder> [windows icon]\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    for (const int side : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("%1x%1/apps").arg(side));
        QDir().mkpath(folder);
        const QImage icon = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!icon.save(QDir(folder).filePath(QStringLiteral("quorvel.png")))) {
            std::fprintf(stderr, "make_icons: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
    }
    // Qt's icon writer keeps one picture: the size the Start menu and the
    // installer's window show best.
    if (argc == 4 && !picture.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                          .save(QString::fromLocal8Bit(argv[3]), "ICO")) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
