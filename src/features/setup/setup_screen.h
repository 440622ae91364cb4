#pragma once

#include "features/screen_context.h"
#include "features/setup/addon_card.h"
#include "features/setup/what_step.h"
#include "services/monitor/window_tracker_gnome.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class AgentSpeaking;
class AnchorStep;
class QLabel;
class QPushButton;
class QVBoxLayout;
class StepDots;

// What the setup screen hands over and reaches outside the program with.
struct SetupOutside {
    // Starts the session: block id, minutes, objectives, what, why, as typed.
    using Begin = std::function<void(const std::optional<QString>& blockId, int minutes, const QStringList& objectives,
                                     const QString& what, const QString& why)>;
    Begin begin;
    QUrl addonGuide;
    AddonCard::Outside addon;
    // Said where the desktop hides some programs' windows from the guard;
    // empty where the guard sees them all.
    QString unwatchedWindows = {};
    // On GNOME, how far the window watch is set up, and what sets it up
    // (called when the user asks for it).
    std::optional<GnomeWatchState> windowWatch = std::nullopt;
    std::function<void(std::function<void(GnomeWatchSetUp)>)> setUpWindowWatch = {};
    // What the webcam monitor can do on this computer.
    WebcamReadiness webcam = {};
};

// One session in two steps: what it is about (length, subject, finish line,
// reason, extras), then the day's minimum; then the session begins.
class SetupScreen : public QWidget {
    Q_OBJECT
public:
    enum class Step { what, anchor };
    static constexpr int finishLineLimit = WhatStep::finishLineLimit;

    SetupScreen(const ScreenContext& context, SetupOutside outside, QWidget* parent = nullptr);

    Step step() const { return _step; }
    int minutes() const { return _minutes; }
    const std::optional<QString>& blockId() const { return _blockId; }
    // True once "what" holds more than spaces.
    bool ready() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Nubbo, the step dots and the step's name, and the word on windows the
    // guard cannot see.
    void _buildHeader(QVBoxLayout* content, QWidget* body);
    void _buildSteps(QVBoxLayout* content);
    QWidget* _buildFooter();
    void _setMinutes(int minutes);
    void _goTo(Step step);
    void _updateReady();
    void _back();
    void _forward();
    void _begin();
    void _sayAgent();

    const ScreenContext _context;
    SetupOutside _outside;
    Step _step = Step::what;
    int _minutes;
    std::optional<QString> _blockId;
    QString _pickedTitle;
    bool _pickedCleared = false;

    AgentSpeaking* _agent = nullptr;
    StepDots* _dots = nullptr;
    QLabel* _stepLabel = nullptr;
    WhatStep* _whatStep = nullptr;
    AnchorStep* _anchorStep = nullptr;
    QPushButton* _backButton = nullptr;
    QPushButton* _nextButton = nullptr;
    QLabel* _hint = nullptr;
};
