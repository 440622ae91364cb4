#pragma once

#include "features/setup/addon_card.h"
#include "services/monitor/face_monitor_readiness.h"

#include <QList>
#include <QWidget>

class Clock;
class DurationDial;
class ExtensionLink;
class NotificationQuiet;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Settings;

// The setup's first step: how long, what the session is about, when it is
// finished and why it matters, then the webcam and the browser add-on folded
// away under one button.
class ThemeFollower;

class WhatStep : public QWidget {
    Q_OBJECT
public:
    static constexpr int finishLineLimit = 120;

    WhatStep(int minutes, const Clock& clock, Settings& settings, ExtensionLink& link, NotificationQuiet& quiet,
             const QUrl& addonGuide, const AddonCard::Outside& addon, const WebcamReadiness& webcam, ThemeFollower& theme,
             QWidget* parent);

    QString what() const;
    QString finishLine() const;
    QString why() const;
    void setWhat(const QString& text);
    void focusWhat();
    // The label, the dial and the chips all show this length.
    void showMinutes(int minutes);
    // Closes the webcam and add-on cards.
    void foldExtras();

signals:
    // From the dial or a chip.
    void minutesPicked(int minutes);
    void whatChanged();
    // Return in the last field.
    void whyEntered();

private:
    void _buildDuration(QVBoxLayout* column, int minutes, const Clock& clock);
    void _buildChips(QVBoxLayout* column);
    void _buildFields(QVBoxLayout* column, Settings& settings);
    void _buildPrivacyNote(QVBoxLayout* column, const Clock& clock);
    void _buildExtras(QVBoxLayout* column, Settings& settings, ExtensionLink& link, NotificationQuiet& quiet,
                      const QUrl& addonGuide, const AddonCard::Outside& addon, const WebcamReadiness& webcam,
                      ThemeFollower& theme);
    void _toggleExtras();

    QLabel* _minutesLabel = nullptr;
    DurationDial* _dial = nullptr;
    QList<QPushButton*> _chips;
    QLineEdit* _what = nullptr;
    QLineEdit* _finish = nullptr;
    QLineEdit* _why = nullptr;
    QPushButton* _extrasButton = nullptr;
    QWidget* _extras = nullptr;
};
