#pragma once

#include "features/screen_context.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class AgentMemory;
class Clock;
class AgentSpeaking;
class CertificateCard;
class FaceMonitorService;
class FocusSession;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Settings;
class ShortNotice;

namespace done_screen {
class Line;
}

// What happened in the session that just ended: the numbers, the finish-line
// check-in, the day's progress towards the anchor and, when this session met
// it, the signed certificate that can be saved as a picture.
class DoneScreen : public QWidget {
    Q_OBJECT
public:
    explicit DoneScreen(const ScreenContext& context, QWidget* parent = nullptr);

    bool saving() const { return _saving; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The scrolling page; answers the widget the steps below fill.
    QWidget* _buildScroll();
    void _buildAgent(QWidget* content);
    void _buildLines(QWidget* content);
    void _buildFinishLine(QWidget* content);
    // The phone and desk counts, or why the webcam counted nothing.
    void _showCameraLines(qint64 awayMinutes);
    void _buildToday(QWidget* content);
    void _buildCertificateSlot(QWidget* content);
    void _buildFooter(QWidget* content);
    void _refresh();
    void _showObjectives();
    void _showCertificate();
    void _askCheckIn();
    void _save();
    void _newSession();

    FocusSession& _session;
    AgentMemory& _memory;
    Settings& _settings;
    const FaceMonitorService& _camera;
    QString _dataFolder;
    const Clock& _clock;

    QVBoxLayout* _column;
    AgentSpeaking* _agent;
    done_screen::Line* _on;
    done_screen::Line* _focused;
    done_screen::Line* _halved;
    done_screen::Line* _unlocks;
    done_screen::Line* _phone;
    done_screen::Line* _away;
    done_screen::Line* _webcam;
    QWidget* _finishLine;
    QStringList _shownObjectives;
    std::vector<bool> _shownResults;
    bool _shownRecorded = false;
    done_screen::Line* _today;
    QProgressBar* _todayBar;
    QWidget* _certificateSlot;
    // The card to be saved: the render boundary of the picture.
    QPointer<CertificateCard> _card;
    QPushButton* _saveButton = nullptr;
    ShortNotice* _notice;
    bool _saving = false;
    bool _checkInAsked = false;
};
