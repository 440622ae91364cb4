// "Your weeks" on screen: the forty days of the data tests, and a profile
// without any history. ctest runs this file with TZ=Europe/Berlin.
#include "support/forty_days.h"

#include "data/sessions_csv.h"
#include "features/agent/agent_view.h"
#include "features/app_values.h"
#include "features/theme/app_theme.h"
#include "features/weeks/day_bars_chart.h"
#include "features/weeks/sparkline.h"
#include "features/weeks/weeks_screen.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/short_notice.h"
#include "support/find_child.h"
#include "support/screen_world.h"
#include "support/screenshot_compare.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WeeksScreenTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        screen.reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
    }

    void fill()
    {
        world.store.setSetting(QStringLiteral("anchor_minutes"), QString::number(forty_days::anchor));
        forty_days::fill(world.store, world.clock);
    }
    WeeksScreen& open()
    {
        screen = std::make_unique<WeeksScreen>(world.context, WeeksOutside{[this](const QUrl& url) { opened << url; }});
        return *screen;
    }
    QStringList texts(const char* name) const
    {
        QStringList found;
        for (const QLabel* label : screen->findChildren<QLabel*>(QLatin1String(name)))
            found << label->text();
        return found;
    }

    ScreenWorld world;
    std::unique_ptr<WeeksScreen> screen;
    QList<QUrl> opened;
};

TEST_F(WeeksScreenTest, ShowsTheStreaksTheWeeksTheSubjectsAndThePerSessionLines)
{
    fill();
    open().show();
    EXPECT_EQ(findChildNamed<QLabel>(*screen, "weeksTitle")->text(), QStringLiteral("Your weeks"));
    EXPECT_EQ(findChildNamed<AgentSpeaking>(*screen, "weeksAgent")->headline(),
              QStringLiteral("3 days in a row on the anchor."));
    EXPECT_EQ(findChildNamed<AgentSpeaking>(*screen, "weeksAgent")->detail(),
              QStringLiteral("Longest so far: 7 days."));
    EXPECT_EQ(findChildNamed<QWidget>(*screen, "currentStreak")->accessibleName(),
              QStringLiteral("Current streak: 3 days"));
    EXPECT_EQ(findChildNamed<QWidget>(*screen, "longestStreak")->accessibleName(),
              QStringLiteral("Longest streak: 7 days"));

    EXPECT_EQ(texts("thisWeek"),
              (QStringList{QStringLiteral("2 h 25"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(texts("lastWeek"),
              (QStringList{QStringLiteral("4 h 55"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("1")}));

    QStringList subjects;
    for (const ElidedLabel* label : screen->findChildren<ElidedLabel*>(QStringLiteral("subjectName")))
        subjects << label->text();
    EXPECT_EQ(subjects,
              (QStringList{QStringLiteral("Essay, draft 2 intro \"hook\""), QStringLiteral("linear algebra"),
                           QStringLiteral("Physics"), QStringLiteral("Organic chemistry"), QStringLiteral("—")}));
    EXPECT_EQ(texts("subjectMinutes"),
              (QStringList{QStringLiteral("2 h"), QStringLiteral("1 h 50"), QStringLiteral("1 h 35"),
                           QStringLiteral("1 h 20"), QStringLiteral("20 min")}));

    EXPECT_EQ(findChildNamed<Sparkline>(*screen, "unlocksPerSession")->values().size(), 20u);
    EXPECT_EQ(findChildNamed<Sparkline>(*screen, "awayPerSession")->values()[2], 5);
    EXPECT_EQ(texts("perSessionAverage"),
              (QStringList{QStringLiteral("0.1 a session"), QStringLiteral("0.3 min a session")}));
}

TEST_F(WeeksScreenTest, ABarShowsItsDayOnHoverAndOnTheKeyboard)
{
    fill();
    open().resize(560, 720);
    screen->show();
    QApplication::setActiveWindow(screen.get());
    auto* chart = findChildNamed<DayBarsChart>(*screen, "dayBars");
    ASSERT_EQ(chart->dayCount(), 28);

    // 25 October, the day of 25 hours, is the eleventh bar.
    const QPoint onTheDay = chart->dayRect(10).center();
    QTest::mouseMove(chart, onTheDay);
    EXPECT_EQ(chart->highlighted(), 10);
    QHelpEvent hover(QEvent::ToolTip, onTheDay, chart->mapToGlobal(onTheDay));
    QApplication::sendEvent(chart, &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Sunday, 25 October 2026: 2 h 10 focused in 2 sessions, anchor met"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_EQ(chart->highlighted(), -1);
    chart->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(chart->hasFocus());
    EXPECT_EQ(chart->current(), 27);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Wednesday, 11 November 2026 (today): 20 min focused in 1 session"));
    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(chart->highlighted(), 26);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Tuesday, 10 November 2026: 1 h 5 focused in 2 sessions, anchor met"));
    QTest::keyClick(chart, Qt::Key_Home);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Thursday, 15 October 2026: 1 h focused in 1 session, anchor met"));
    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(chart->current(), 0) << "the first day is as far as it goes";
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Friday, 16 October 2026: 1 h focused in 1 session, anchor met"));
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Saturday, 17 October 2026: 0 min focused"));
}

TEST_F(WeeksScreenTest, AScreenReaderReadsTheChartAsATableOfDaysAndMinutes)
{
    fill();
    open().show();
    QApplication::setActiveWindow(screen.get());
    auto* chart = findChildNamed<DayBarsChart>(*screen, "dayBars");
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(chart);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Focused minutes per day"));
    QAccessibleTableInterface* rows = table->tableInterface();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->rowCount(), 28);
    ASSERT_EQ(rows->columnCount(), 2);
    EXPECT_EQ(table->childCount(), 56);
    EXPECT_EQ(rows->columnDescription(1), QStringLiteral("Minutes focused"));

    const std::pair<int, QString> expected[] = {
        {0, QStringLiteral("60 min")},  {2, QStringLiteral("0 min")},   {10, QStringLiteral("130 min")},
        {11, QStringLiteral("60 min")}, {26, QStringLiteral("65 min")}, {27, QStringLiteral("20 min")},
    };
    for (const auto& [row, minutes] : expected) {
        QAccessibleInterface* cell = rows->cellAt(row, 1);
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->text(QAccessible::Name), minutes) << row;
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
        EXPECT_EQ(cell->parent(), table);
        EXPECT_EQ(table->indexOfChild(cell), row * 2 + 1);
    }
    EXPECT_EQ(rows->cellAt(10, 0)->text(QAccessible::Name), QStringLiteral("Sunday, 25 October 2026"));
    EXPECT_EQ(rows->cellAt(28, 0), nullptr);

    // The focused cell follows the keyboard.
    chart->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chart, Qt::Key_Left);
    QAccessibleInterface* focused = table->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 26);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_EQ(focused->text(QAccessible::Description),
              QStringLiteral("Tuesday, 10 November 2026: 1 h 5 focused in 2 sessions, anchor met"));
}

TEST_F(WeeksScreenTest, WithoutHistoryNubboSaysOneLineAndNoChartIsDrawn)
{
    // A session still running is not history.
    world.store.startSession(QStringLiteral("Physics"), QString(), 50, QString());
    open().show();
    const auto* agent = findChildNamed<AgentSpeaking>(*screen, "weeksAgent");
    EXPECT_EQ(agent->headline(), QStringLiteral("No sessions yet — finish one and I start counting."));
    EXPECT_EQ(agent->detail(), QString());
    EXPECT_EQ(screen->findChild<DayBarsChart*>(), nullptr);
    EXPECT_EQ(screen->findChild<Sparkline*>(), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("saveCsvButton")), nullptr);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("weekAgainstWeek")), nullptr);
}

TEST_F(WeeksScreenTest, SaveAsCsvAsksForAFileWithoutBlockingAndWritesEverySession)
{
    fill();
    open().show();
    QTest::mouseClick(findChildNamed<QPushButton>(*screen, "saveCsvButton"), Qt::LeftButton);
    // open(), not exec(): the click has returned with the dialog showing.
    auto* dialog = findChildNamed<QFileDialog>(*screen, "csvDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith(QStringLiteral("quorvel-sessions-2026-11-11.csv")));
    // A second press does not stack another dialog.
    QTest::mouseClick(findChildNamed<QPushButton>(*screen, "saveCsvButton"), Qt::LeftButton);
    EXPECT_EQ(screen->findChildren<QFileDialog*>().size(), 1);

    const QString path = world.folder.file(QStringLiteral("my weeks.csv"));
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept(); // as its Save button does
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), sessionsCsv(world.store.allSessions(), world.clock.now()));
    EXPECT_EQ(findChildNamed<ShortNotice>(*screen, "weeksNotice")->text(),
              QStringLiteral("Saved to ") + QDir::toNativeSeparators(path));
}

TEST_F(WeeksScreenTest, AFailedSaveSaysWhy)
{
    fill();
    open().show();
    QTest::mouseClick(findChildNamed<QPushButton>(*screen, "saveCsvButton"), Qt::LeftButton);
    auto* dialog = findChildNamed<QFileDialog>(*screen, "csvDialog");
    ASSERT_NE(dialog, nullptr);
    // Inside a plain file, where nothing can be made, even by root.
    const QString plain = world.folder.file(QStringLiteral("plain"));
    QFile(plain).open(QIODevice::WriteOnly);
    dialog->selectFile(plain + QStringLiteral("/sessions.csv"));
    static_cast<QDialog*>(dialog)->accept(); // as its Save button does
    EXPECT_TRUE(findChildNamed<ShortNotice>(*screen, "weeksNotice")
                    ->text()
                    .startsWith(QStringLiteral("Couldn't save the CSV: ")))
        << findChildNamed<ShortNotice>(*screen, "weeksNotice")->text().toStdString();
    EXPECT_FALSE(QFile::exists(plain + QStringLiteral("/sessions.csv")));
}

TEST_F(WeeksScreenTest, TheFolderLinkOpensTheQuorvelFolderAndBackCloses)
{
    fill();
    world.values.setWeeksShown(true);
    open().show();
    QTest::mouseClick(findChildNamed<QPushButton>(*screen, "openFolderButton"), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(world.folder.path())});
    QTest::mouseClick(findChildNamed<QPushButton>(*screen, "weeksBack"), Qt::LeftButton);
    EXPECT_FALSE(world.values.weeksShown());
}

struct Picture {
    const char* name;
    bool dark;
    bool history;
    bool scrolledToTheEnd;
};

void PrintTo(const Picture& picture, std::ostream* out)
{
    *out << picture.name;
}

class WeeksScreenshot : public WeeksScreenTest, public ::testing::WithParamInterface<Picture> {};

TEST_P(WeeksScreenshot, MatchesItsReference)
{
    const Picture& picture = GetParam();
    (picture.dark ? AppTheme::dark() : AppTheme::light()).apply(*qApp);
    if (picture.history)
        fill();
    open();
    QImage image = renderAt(*screen, QSize(560, 720));
    if (picture.scrolledToTheEnd) {
        QScrollBar* bar = findChildNamed<QScrollArea>(*screen, "weeksScroll")->verticalScrollBar();
        bar->setValue(bar->maximum());
        image = renderAt(*screen, QSize(560, 720));
    }
    EXPECT_TRUE(matchesScreenshot(image, QLatin1String(picture.name)));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, WeeksScreenshot,
                         ::testing::Values(Picture{"weeks_light", false, true, false},
                                           Picture{"weeks_dark", true, true, false},
                                           Picture{"weeks_end_light", false, true, true},
                                           Picture{"weeks_end_dark", true, true, true},
                                           Picture{"weeks_empty_light", false, false, false},
                                           Picture{"weeks_empty_dark", true, false, false}),
                         [](const ::testing::TestParamInfo<Picture>& shown) { return std::string(shown.param.name); });

} // namespace
