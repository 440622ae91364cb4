#pragma once

#include "data/weeks_summary.h"
#include "features/screen_context.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class AgentSpeaking;
class DayBarsChart;
class ShortNotice;
class QPushButton;
class QVBoxLayout;

// What the screen reaches outside the program with.
struct WeeksOutside {
    // Opens the Quorvel folder in the file manager.
    std::function<void(const QUrl&)> open;
};

// "Your weeks": what the sessions add up to, worked out once when the screen
// opens (no session can end while it shows), and every session to take away
// as a CSV file. Back closes it, uncovering the screen it was opened over.
class WeeksScreen : public QWidget {
    Q_OBJECT
  public:
    WeeksScreen(const ScreenContext& context, WeeksOutside outside, QWidget* parent = nullptr);

    const WeeksSummary& summary() const { return _summary; }

  private:
    void _addHistory(QWidget* body, QVBoxLayout* column);
    QWidget* _streaks(QWidget* parent) const;
    QWidget* _weekAgainstWeek(QWidget* parent) const;
    QWidget* _subjects(QWidget* parent) const;
    QWidget* _perSession(QWidget* parent) const;
    QWidget* _takeAway(QWidget* parent);
    void _askForCsvFile();
    void _saveCsv(const QString& path);

    const ScreenContext _context;
    WeeksOutside _outside;
    WeeksSummary _summary;
    AgentSpeaking* _agent;
    ShortNotice* _notice;
};
