#include "features/weeks/weeks_screen.h"

#include "data/journal.h"
#include "features/widgets/edited_records_line.h"
#include "data/sessions_csv.h"
#include "data/settings.h"
#include "features/agent/agent_view.h"
#include "features/app_values.h"
#include "features/screen_services.h"
#include "features/theme/app_theme.h"
#include "features/weeks/day_bars_chart.h"
#include "features/weeks/sparkline.h"
#include "features/widgets/elided_label.h"
#include "features/widgets/line_icon.h"
#include "features/widgets/plain_scroll.h"
#include "features/widgets/short_notice.h"
#include "features/widgets/thin_bar.h"
#include "services/nubbo/agent_mood.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <numeric>

namespace {

constexpr int agentSize = 96;

// The text doubles as the accessible name. Where a number needs its context, the caller sets a
// longer name afterwards, so this has to run first.
QLabel* textLabel(const char* name, const QString& text, TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(text);
    AppTheme::setTextStyle(label, style);
    return label;
}

QLabel* sectionTitle(const char* name, const QString& text, QWidget* parent)
{
    return textLabel(name, text, TextStyle::titleSmall, parent);
}

QString days(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

// A subject as one line: the user may have typed line breaks into it.
QString oneLine(const QString& subject)
{
    const QString line = subject.simplified();
    return line.isEmpty() ? QStringLiteral("—") : line;
}

// One decimal where it matters: 0.4 unlocks, 2 unlocks.
QString average(double value)
{
    // The test is exact: 7 / 3 shows as 2.3, while 1.96 isn't whole and shows as 2.0.
    return QString::number(value, 'f', value == int(value) ? 0 : 1);
}

// The order of the cases matters: without history the streaks mean nothing, so that is asked
// first. A current streak of 3 and a longest of 5 give "3 days in a row on the anchor." with
// "Longest so far: 5 days."
AgentState agentLine(const WeeksSummary& summary)
{
    if (!summary.hasHistory)
        return {AgentMood::greeting, QStringLiteral("No sessions yet — finish one and I start counting."), QString()};
    const AnchorStreaks& streaks = summary.streaks;
    if (streaks.current > 0)
        return {AgentMood::proud, days(streaks.current) + QStringLiteral(" in a row on the anchor."),
                QStringLiteral("Longest so far: ") + days(streaks.longest) + u'.'};
    return {AgentMood::greeting, QStringLiteral("Here is where the time went."),
            QStringLiteral("Meet the anchor today and a new streak starts.")};
}

} // namespace

WeeksScreen::WeeksScreen(const ScreenContext& context, WeeksOutside outside, QWidget* parent)
    : QWidget(parent), _context(context), _outside(std::move(outside)),
      _summary(summarizeWeeks(context.services.store(), context.services.clock().now(),
                              context.services.settings().anchorMinutes()))
{
    setObjectName(QStringLiteral("weeksScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("weeksScroll"));
    setUpPlainScroll(*scroll);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("weeksBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 12, 24, 20);
    column->setSpacing(10);

    auto* back = new QPushButton(QStringLiteral("Back"), body);
    back->setObjectName(QStringLiteral("weeksBack"));
    back->setAccessibleName(back->text());
    back->setProperty("variant", "text");
    back->setIcon(lineIcon(LineIcon::chevronLeft, AppTheme::current().colors().primary));
    connect(back, &QPushButton::clicked, this, [this] { _context.values.setWeeksShown(false); });
    column->addWidget(back, 0, Qt::AlignLeft);

    auto* title = textLabel("weeksTitle", QStringLiteral("Your weeks"), TextStyle::headlineSmall, body);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    if (QLabel* edited = editedRecordsLine(_context.services.journal(), body))
        column->addWidget(edited);

    const AgentState line = agentLine(_summary);
    _agent = new AgentSpeaking(line.mood, line.headline, line.detail, agentSize, body);
    _agent->setObjectName(QStringLiteral("weeksAgent"));
    _agent->figure()->setClock(_context.services.clock());
    column->addWidget(_agent);

    if (_summary.hasHistory)
        _addHistory(body, column);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    _notice = new ShortNotice(this);
    _notice->setObjectName(QStringLiteral("weeksNotice"));
}

// Adds the sections from top to bottom; each helper returns a finished widget with body as parent,
// and the layout only places it.
void WeeksScreen::_addHistory(QWidget* body, QVBoxLayout* column)
{
    column->addWidget(_streaks(body));

    column->addSpacing(8);
    column->addWidget(sectionTitle("chartTitle", QStringLiteral("Focused minutes, last 28 days"), body));
    auto* chart = new DayBarsChart(body);
    chart->setObjectName(QStringLiteral("dayBars"));
    chart->setChart({_summary.days, _summary.anchorMinutes, _summary.today});
    column->addWidget(chart);

    column->addSpacing(8);
    column->addWidget(sectionTitle("weekTitle", QStringLiteral("This week against last week"), body));
    column->addWidget(_weekAgainstWeek(body));

    // _subjects reads the first entry, so an empty list has to be kept from it; the title goes
    // with it.
    if (!_summary.subjects.empty()) {
        column->addSpacing(8);
        column->addWidget(sectionTitle("subjectsTitle", QStringLiteral("Most time this month"), body));
        column->addWidget(_subjects(body));
    }

    column->addSpacing(8);
    // The count comes from the list itself, so with three sessions the title says "the latest 3".
    column->addWidget(sectionTitle("perSessionTitle",
                                   QStringLiteral("Per session, the latest %1").arg(_summary.latest.size()), body));
    column->addWidget(_perSession(body));

    column->addSpacing(8);
    column->addWidget(_takeAway(body));
}

QWidget* WeeksScreen::_streaks(QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Object name, then caption and day count. The names tell the two cards apart; the labels
    // inside them share theirs.
    const std::pair<const char*, std::pair<QString, int>> tiles[] = {
        {"currentStreak", {QStringLiteral("Current streak"), _summary.streaks.current}},
        {"longestStreak", {QStringLiteral("Longest streak"), _summary.streaks.longest}},
    };
    for (const auto& [name, tile] : tiles) {
        auto* card = new QFrame(row);
        card->setObjectName(QLatin1String(name));
        card->setProperty("surface", "card");
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(16, 12, 16, 12);
        inside->setSpacing(2);
        auto* value = textLabel("streakValue", days(tile.second), TextStyle::titleLarge, card);
        auto* label = textLabel("streakLabel", tile.first, TextStyle::bodySmall, card);
        label->setProperty("tone", "secondary");
        inside->addWidget(value);
        inside->addWidget(label);
        // On its own the value label says just "3 days"; the card's name joins it to its caption,
        // as in "Current streak: 3 days".
        card->setAccessibleName(tile.first + QStringLiteral(": ") + days(tile.second));
        layout->addWidget(card, 1);
    }
    return row;
}

QWidget* WeeksScreen::_weekAgainstWeek(QWidget* parent) const
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("weekAgainstWeek"));
    card->setProperty("surface", "card");
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // The label column takes the spare width and pushes the numbers to the right.
    grid->setColumnStretch(0, 1);
    const PeriodTotals& now = _summary.thisWeek;
    const PeriodTotals& before = _summary.lastWeek;
    const QString headings[] = {QStringLiteral("This week"), QStringLiteral("Last week")};
    for (int i = 0; i < 2; ++i) {
        auto* label = textLabel("weekHeading", headings[i], TextStyle::labelMedium, card);
        label->setProperty("tone", "secondary");
        // Column 0 belongs to the row labels, so heading 0 goes to column 1 and heading 1 to
        // column 2.
        grid->addWidget(label, 0, i + 1, Qt::AlignRight);
    }
    struct Row {
        const char* name;
        QString label;
        QString thisWeek;
        QString lastWeek;
    };
    const Row rows[] = {
        {"weekFocused", QStringLiteral("Focused"), hoursText(now.minutes), hoursText(before.minutes)},
        {"weekFinished", QStringLiteral("Finished"), QString::number(now.finished), QString::number(before.finished)},
        {"weekHalved", QStringLiteral("Halved"), QString::number(now.halved), QString::number(before.halved)},
        {"weekQuit", QStringLiteral("Quit"), QString::number(now.quit), QString::number(before.quit)},
    };
    int at = 1;
    for (const Row& row : rows) {
        grid->addWidget(textLabel(row.name, row.label, TextStyle::bodyMedium, card), at, 0);
        QLabel* shownNow = textLabel("thisWeek", row.thisWeek, TextStyle::titleSmall, card);
        QLabel* shownBefore = textLabel("lastWeek", row.lastWeek, TextStyle::bodyMedium, card);
        // A screen reader hears the whole comparison on each number.
        shownNow->setAccessibleName(row.label + QStringLiteral(" this week: ") + row.thisWeek);
        shownBefore->setAccessibleName(row.label + QStringLiteral(" last week: ") + row.lastWeek);
        grid->addWidget(shownNow, at, 1, Qt::AlignRight);
        grid->addWidget(shownBefore, at, 2, Qt::AlignRight);
        ++at;
    }
    return card;
}

// Needs at least one subject, which _addHistory checks. Each entry is a line of name and time over
// a thin bar.
QWidget* WeeksScreen::_subjects(QWidget* parent) const
{
    const ThemeColors& colors = AppTheme::current().colors();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("topSubjects"));
    auto* list = new QVBoxLayout(box);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    // Every bar is measured against the first entry, so the list has to come with the largest
    // first: after 120 minutes, 90 fill 90 / 120 = 0.75 of the bar.
    const int most = _summary.subjects.front().minutes;
    for (size_t i = 0; i < _summary.subjects.size(); ++i) {
        const SubjectTotal& subject = _summary.subjects[i];
        auto* entry = new QWidget(box);
        entry->setObjectName(QStringLiteral("subject%1").arg(i));
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(3);
        auto* words = new QHBoxLayout;
        auto* name = new ElidedLabel(oneLine(subject.subject), 1, entry);
        name->setObjectName(QStringLiteral("subjectName"));
        AppTheme::setTextStyle(name, TextStyle::bodyMedium);
        auto* minutes = textLabel("subjectMinutes", hoursText(subject.minutes), TextStyle::labelLarge, entry);
        // The name gets the stretch, so a long subject gives way while the time stays whole.
        words->addWidget(name, 1);
        words->addWidget(minutes);
        lines->addLayout(words);
        auto* bar = new ThinBar(4, AppTheme::faded(colors.outline, 0.5), colors.primary, entry);
        bar->setValue(double(subject.minutes) / most);
        lines->addWidget(bar);
        // Holds the whole subject, even where the label above has room for less.
        entry->setAccessibleName(oneLine(subject.subject) + QStringLiteral(": ") + hoursText(subject.minutes));
        list->addWidget(entry);
    }
    return box;
}

QWidget* WeeksScreen::_perSession(QWidget* parent) const
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("perSession"));
    card->setProperty("surface", "card");
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);

    std::vector<int> unlocks;
    std::vector<int> awayMinutes;
    for (const SessionMarks& marks : _summary.latest) {
        unlocks.push_back(marks.unlocksUsed);
        // Whole minutes per session, cut before averaging, so the average fits the plotted values:
        // 90 and 150 seconds become 1 and 2, which average 1.5.
        awayMinutes.push_back(marks.absenceSeconds / 60);
    }
    // At least 1, so an empty list averages 0 instead of dividing by zero. Being a double, it
    // keeps the fraction: 2 unlocks over 5 sessions are 0.4.
    const double sessions = double(std::max<size_t>(_summary.latest.size(), 1));
    const double unlocksAverage = std::accumulate(unlocks.begin(), unlocks.end(), 0) / sessions;
    const double awayAverage = std::accumulate(awayMinutes.begin(), awayMinutes.end(), 0) / sessions;
    struct Row {
        const char* name;
        QString label;
        std::vector<int> values;
        QString average;
    };
    const Row rows[] = {
        {"unlocksPerSession", QStringLiteral("Unlocks used"), unlocks,
         average(unlocksAverage) + QStringLiteral(" a session")},
        {"awayPerSession", QStringLiteral("Away from the desk"), awayMinutes,
         average(awayAverage) + QStringLiteral(" min a session")},
    };
    int at = 0;
    for (const Row& row : rows) {
        grid->addWidget(textLabel("perSessionLabel", row.label, TextStyle::bodyMedium, card), at, 0);
        auto* line = new Sparkline(row.values, card);
        line->setObjectName(QLatin1String(row.name));
        // The sparkline has no text of its own, so its accessible name spells out the values, as
        // in "Unlocks used, oldest first: 0, 2, 1".
        QStringList values;
        for (int value : row.values)
            values.append(QString::number(value));
        line->setAccessibleName(row.label + QStringLiteral(", oldest first: ") + values.join(QStringLiteral(", ")));
        grid->addWidget(line, at, 1);
        auto* shown = textLabel("perSessionAverage", row.average, TextStyle::labelLarge, card);
        shown->setAccessibleName(row.label + QStringLiteral(": ") + row.average);
        grid->addWidget(shown, at, 2, Qt::AlignRight);
        ++at;
    }
    return card;
}

QWidget* WeeksScreen::_takeAway(QWidget* parent)
{
    const ThemeColors& colors = AppTheme::current().colors();
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* save = new QPushButton(QStringLiteral("Save as CSV"), box);
    save->setObjectName(QStringLiteral("saveCsvButton"));
    save->setAccessibleName(save->text());
    save->setAccessibleDescription(QStringLiteral("Every session, to a file you pick"));
    save->setProperty("variant", "tonal");
    save->setIcon(lineIcon(LineIcon::download, colors.onPrimaryContainer));
    connect(save, &QPushButton::clicked, this, &WeeksScreen::_askForCsvFile);
    auto* folder = new QPushButton(QStringLiteral("Open the Quorvel folder"), box);
    folder->setObjectName(QStringLiteral("openFolderButton"));
    folder->setAccessibleName(folder->text());
    folder->setAccessibleDescription(QStringLiteral("The study log, the excuses and the certificates"));
    folder->setProperty("variant", "text");
    folder->setIcon(lineIcon(LineIcon::folder, colors.primary));
    // The folder is looked up at the click, not when the page is built; opening it is left to the
    // function the screen was given.
    connect(folder, &QPushButton::clicked, this,
            [this] { _outside.open(QUrl::fromLocalFile(_context.services.journal().folder())); });
    row->addWidget(save);
    row->addWidget(folder);
    row->addStretch(1);
    layout->addLayout(row);
    auto* note = textLabel("takeAwayNote",
                           QStringLiteral("The CSV holds every session. The folder holds your study log, "
                                          "excuses and certificates."),
                           TextStyle::bodySmall, box);
    note->setWordWrap(true);
    note->setProperty("tone", "secondary");
    layout->addWidget(note);
    return box;
}

void WeeksScreen::_askForCsvFile()
{
    // The dialog is a child found by its name, so a second click while it is open does nothing. It
    // deletes itself on close, after which a new one can be made.
    if (findChild<QFileDialog*>(QStringLiteral("csvDialog")))
        return;
    // Suggests a dated name in the documents folder, with the day taken from the services' clock
    // like the summary's.
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("quorvel-sessions-") +
                                            daySlug(_context.services.clock().now()) + QStringLiteral(".csv"));
    auto* dialog = new QFileDialog(this, QStringLiteral("Save as CSV"), suggested, QStringLiteral("CSV files (*.csv)"));
    dialog->setObjectName(QStringLiteral("csvDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets one: weeks becomes weeks.csv.
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Fires only when a file is picked, so cancelling saves nothing.
    connect(dialog, &QFileDialog::fileSelected, this, &WeeksScreen::_saveCsv);
    // Returns at once; the choice arrives later through the signal, so the connection has to stand
    // before this.
    dialog->open();
}

void WeeksScreen::_saveCsv(const QString& path)
{
    // Reads the store, not the summary, so the file isn't limited to the days on the page. An
    // empty optional means success.
    const std::optional<QString> failure = saveSessionsCsv(_context.services.store(), path);
    // The error text is read only when there is one; the path is shown with the platform's own
    // separators.
    _notice->showMessage(failure ? QStringLiteral("Couldn't save the CSV: ") + *failure
                                 : QStringLiteral("Saved to ") + QDir::toNativeSeparators(path));
}
