#include "services/monitor/face_monitor_line_reader.h"

#include <gtest/gtest.h>

namespace {

struct ReaderCase {
    const char* name;
    QList<QByteArray> chunks;
    QStringList lines;  // including what finish() gives
    int dropped;
};

class LineReaderTable : public ::testing::TestWithParam<ReaderCase> {};

}  // namespace

TEST_P(LineReaderTable, CutsChunksIntoLines)
{
    const ReaderCase& c = GetParam();
    FaceMonitorLineReader reader(8);
    QStringList lines;
    int dropped = 0;
    for (const QByteArray& chunk : c.chunks) {
        const auto out = reader.feed(chunk);
        lines += out.complete;
        dropped += out.dropped;
    }
    const auto rest = reader.finish();
    lines += rest.complete;
    dropped += rest.dropped;
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(dropped, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    FaceMonitorLineReader, LineReaderTable,
    ::testing::Values(
        ReaderCase{"LineAcrossChunks", {"ab", "c\nd", "e\n"}, {"abc", "de"}, 0},
        ReaderCase{"SeveralLinesAndEmptyOnes", {"a\n\nb\n"}, {"a", "", "b"}, 0},
        ReaderCase{"UnterminatedLastLine", {"a\nlast"}, {"a", "last"}, 0},
        ReaderCase{"LineAtTheCapIsKept", {"12345678\n"}, {"12345678"}, 0},
        ReaderCase{"LineOverTheCapIsDropped", {"123456789\nok\n"}, {"ok"}, 1},
        ReaderCase{"LongLineOverManyChunksDroppedOnce", {"12345", "6789", "0123456789", "0\nok\n"}, {"ok"}, 1},
        ReaderCase{"TwoLongLinesDroppedTwice", {"123456789\n123456789\n"}, {}, 2},
        ReaderCase{"UnterminatedLongLineGivesNothingAtTheEnd", {"ok\n", "123456789"}, {"ok"}, 1},
        ReaderCase{"CharacterSplitAcrossChunks", {"caf\xc3", "\xa9\n"}, {QStringLiteral("café")}, 0},
        ReaderCase{"InvalidUtf8IsReplaced", {"\xff\xfeok\n"}, {QStringLiteral("\uFFFD\uFFFDok")}, 0}),
    [](const ::testing::TestParamInfo<ReaderCase>& param) { return std::string(param.param.name); });
