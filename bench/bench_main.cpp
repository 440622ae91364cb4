// One main for every benchmark: a Qt application object first, so timers,
// sockets and SQLite connections behave as they do in the program.
#include <QCoreApplication>
#ifdef QUORVEL_BENCH_WIDGETS
#include <QApplication>
#endif

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
#ifdef QUORVEL_BENCH_WIDGETS
    // Widgets paint into memory, as the raster engine does for a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
