#pragma once

#include "features/dialogs/session_dialog.h"
#include "services/session/quit_decision.h"

#include <QStringList>

#include <chrono>
#include <vector>

class AgentSpeaking;
class ObjectiveChecklist;
class QPushButton;
class QVBoxLayout;
class QWidget;
class ReasonField;

// The way out of a locked session. First it reads the user's own subject and
// reason back and wants an explanation of at least 25 words; then it offers
// half the time left instead, once per session: a session already halved is
// told so and can only go on or quit. Only "No, I'm done" there quits.
class QuitGate : public SessionDialog {
    Q_OBJECT
  public:
    static constexpr int wordsNeeded = 25;

    QuitGate(std::chrono::milliseconds left, const QStringList& items, const QString& what, const QString& why,
             bool alreadyHalved, QWidget* parent);

    // Stay until the gate closed with a choice.
    QuitDecision answer() const { return _answer; }
    bool showsOffer() const { return _offering; }

    // The offer's second line and the half button's text for a time left.
    static QString offerLine(std::chrono::milliseconds left);
    static QString halfButtonText(std::chrono::milliseconds left);

  private:
    // Nubbo, the reminder of what and why, and the two views the gate turns
    // between: the reason asked for, then the offer.
    QWidget* _buildContent(const QStringList& items, const QString& what, const QString& why);
    void _buildReasonView(QVBoxLayout* stack);
    void _buildOfferView(QVBoxLayout* stack, const QStringList& items);
    void _buildScroll(QWidget* content);
    void _buildActions(std::chrono::milliseconds left);
    QWidget* _reminder(const QString& what, const QString& why);
    void _onTyped();
    void _showOffer();
    void _close(QuitChoice choice);

    const std::chrono::milliseconds _left;
    const bool _alreadyHalved;
    AgentSpeaking* _agent;
    QWidget* _reasonView;
    QWidget* _offerView;
    ReasonField* _field;
    QPushButton* _reasonButton;
    ObjectiveChecklist* _checklist = nullptr;
    bool _offering = false;
    QuitDecision _answer;
};
