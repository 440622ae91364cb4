// A detector may talk a lot. These measure how fast the monitor gets through
// its output: cutting 64 KiB reads into lines, and acting on one line.
#include "core/log.h"
#include "services/monitor/face_monitor_line_reader.h"
#include "services/monitor/face_monitor_service.h"

#include <benchmark/benchmark.h>

namespace {

// One pipe read's worth of the given text repeated.
QByteArray pipeRead(const QByteArray& piece)
{
    QByteArray chunk;
    while (chunk.size() + piece.size() <= FaceMonitorLineReader::defaultMaxLineBytes)
        chunk += piece;
    return chunk;
}

void BM_CutShortLines(benchmark::State& state)
{
    const QByteArray chunk = pipeRead(QByteArrayLiteral("{\"event\":\"NO_BODY\"}\n"));
    FaceMonitorLineReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.feed(chunk));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chunk.size());
}
BENCHMARK(BM_CutShortLines);

void BM_SkipAnEndlessLine(benchmark::State& state)
{
    const QByteArray chunk(FaceMonitorLineReader::defaultMaxLineBytes, 'a');
    FaceMonitorLineReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.feed(chunk));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chunk.size());
}
BENCHMARK(BM_SkipAnEndlessLine);

// Acting on one line, with logging switched off.
void BM_HandleLine(benchmark::State& state, const char* line)
{
    const QString text = QString::fromUtf8(line);
    const LogSink previous = setLogSink([](const QString&) {});
    FaceMonitorService monitor;
    for (auto _ : state)
        monitor.handleLine(text);
    setLogSink(previous);
}
BENCHMARK_CAPTURE(BM_HandleLine, event, R"({"event":"NO_BODY"})");
BENCHMARK_CAPTURE(BM_HandleLine, silentObject, R"({"tick":1})");
BENCHMARK_CAPTURE(BM_HandleLine, plainText, "Loading model weights...");

}  // namespace

