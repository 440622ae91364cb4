#pragma once

#include "features/screen_context.h"
#include "features/update/update_button.h"

#include <QUrl>
#include <QWidget>

class AgentSpeaking;
class QVBoxLayout;

// What the start screen reaches outside the program with: settings of the
// build, and the way it opens an address.
struct StartOutside {
    QUrl feedbackForm;
    UpdateSource updates;
};

// "How do you want to work?": one task at a time, or the day schedule.
class StartScreen : public QWidget {
    Q_OBJECT
public:
    StartScreen(const ScreenContext& context, StartOutside outside, QWidget* parent = nullptr);

private:
    // Nubbo and the question.
    void _buildHeader(QVBoxLayout* column);
    void _buildChoices(QVBoxLayout* column);
    // The feedback link, the update button and the byline.
    void _buildFooter(QVBoxLayout* column, StartOutside outside);
    void _sayAgent();

    const ScreenContext _context;
    AgentSpeaking* _agent;
};
