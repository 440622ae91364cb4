// "Save as CSV": every session, read back by Python's strict csv reader.
// ctest runs this file with TZ=Europe/Berlin.
#include "support/forty_days.h"

#include "data/sessions_csv.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Python's own reader, strict about quoting, over the file decoded as UTF-8.
const char* const readBack = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:
    rows = list(csv.reader(f, strict=True))
json.dump(rows, sys.stdout, ensure_ascii=False)
)";

std::vector<std::vector<QString>> readWithPython(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(readBack), path});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::vector<QString>> rows;
    for (const auto& row : nlohmann::json::parse(python.readAllStandardOutput().toStdString())) {
        rows.emplace_back();
        for (const auto& field : row)
            rows.back().push_back(QString::fromStdString(field.get<std::string>()));
    }
    return rows;
}

class CsvExport : public ::testing::Test {
  protected:
    void SetUp() override
    {
        store.open(folder.file(QStringLiteral("quorvel.db")));
        forty_days::fill(store, clock);
    }

    TempFolder folder;
    ManualClock clock{forty_days::now()};
    Store store{clock};
};

TEST_F(CsvExport, EverySessionReadsBackAsWritten)
{
    const QString path = folder.file(QStringLiteral("sessions.csv"));
    ASSERT_EQ(saveSessionsCsv(store, path), std::nullopt);
    const auto rows = readWithPython(path);

    const std::vector<QString> header = {QStringLiteral("start"),           QStringLiteral("end"),
                                         QStringLiteral("subject"),         QStringLiteral("planned minutes"),
                                         QStringLiteral("focused minutes"), QStringLiteral("finished"),
                                         QStringLiteral("halved"),          QStringLiteral("unlocks used"),
                                         QStringLiteral("phone events"),    QStringLiteral("time away seconds"),
                                         QStringLiteral("finish line")};
    // Minutes sat, by hand: the paused one sits 60 of its 70, the running one 30 so far.
    const int focused[] = {50, 30, 90, 60, 60, 60, 60, 60, 60,  60, 45, 70, 120, 90, 40,
                           60, 30, 25, 50, 60, 20, 30, 15, 120, 60, 40, 25, 20,  30};
    const std::vector<forty_days::Session> table = forty_days::table();
    ASSERT_EQ(rows.size(), table.size() + 1);
    EXPECT_EQ(rows[0], header);
    for (size_t i = 0; i < table.size(); ++i) {
        const forty_days::Session& s = table[i];
        const std::vector<QString>& row = rows[i + 1];
        ASSERT_EQ(row.size(), header.size()) << i;
        EXPECT_EQ(QDateTime::fromString(row[0], Qt::ISODate), s.start) << i;
        if (s.open)
            EXPECT_EQ(row[1], QString());
        else
            EXPECT_EQ(QDateTime::fromString(row[1], Qt::ISODate), s.start.addSecs(s.realMinutes * 60)) << i;
        EXPECT_EQ(row[2], s.subject) << i;
        EXPECT_EQ(row[3], QString::number(s.planned)) << i;
        EXPECT_EQ(row[4], QString::number(focused[i])) << i;
        EXPECT_EQ(row[5], s.finished ? QStringLiteral("yes") : QStringLiteral("no")) << i;
        EXPECT_EQ(row[6], s.clock > 0 ? QStringLiteral("yes") : QStringLiteral("no")) << i;
        EXPECT_EQ(row[7], QString::number(s.unlocks)) << i;
        EXPECT_EQ(row[8], QString::number(s.phone)) << i;
        EXPECT_EQ(row[9], QString::number(s.awaySeconds)) << i;
    }
    // The night the clocks went back: half an hour on the wall, with the offsets that tell.
    EXPECT_EQ(rows[14][0], QStringLiteral("2026-10-25T01:30:00+02:00"));
    EXPECT_EQ(rows[14][1], QStringLiteral("2026-10-25T02:00:00+01:00"));
    EXPECT_EQ(rows[14][10], QStringLiteral("reached: Intro rewritten\nnot reached: Sources, checked"));
    EXPECT_EQ(rows[1][10], QStringLiteral("reached: Chapter 4 read"));
    EXPECT_EQ(rows[24][10], QStringLiteral("not answered: Conclusion"));
    EXPECT_EQ(rows[2][10], QString());
}

TEST_F(CsvExport, RecordsEndInCrLfAndOnlyFieldsThatNeedItAreQuoted)
{
    const QByteArray bytes = sessionsCsv(store.allSessions(), clock.now());
    EXPECT_TRUE(bytes.startsWith("start,end,subject,planned minutes,"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 30);
    EXPECT_TRUE(bytes.contains(",\"Essay, draft 2\nintro \"\"hook\"\"\",")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(QStringLiteral(",Statistik für Ökonomen,").toUtf8()));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST_F(CsvExport, ANewExportReplacesTheOldFileWhole)
{
    const QString path = folder.file(QStringLiteral("sessions.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(200000, 'x'));
    old.close();
    ASSERT_EQ(saveSessionsCsv(store, path), std::nullopt);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), sessionsCsv(store.allSessions(), clock.now()));
}

TEST_F(CsvExport, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing)
{
    // The "folder" is a plain file, so nothing can be created inside it, even by root.
    const QString notAFolder = folder.file(QStringLiteral("plain"));
    QFile plain(notAFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const auto failure = saveSessionsCsv(store, notAFolder + QStringLiteral("/sessions.csv"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_FALSE(QFile::exists(notAFolder + QStringLiteral("/sessions.csv")));
}

} // namespace
