#pragma once

#include <QFrame>
#include <QUrl>

#include <functional>

class ElidedLabel;
class PhoneLink;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The release site's guide to the companion phone app.
QUrl phoneAppGuide();

// "Lock your phone too": gets a one-time session key for the phone app and
// shows it with the phone's state. Shows nothing at all when the phone link
// has no transport (a test run).
class PhoneKeyCard : public QFrame {
    Q_OBJECT
public:
    // `plannedMinutes` is read when the user asks for a key.
    PhoneKeyCard(PhoneLink& link, std::function<int()> plannedMinutes, QWidget* parent = nullptr);

private:
    void _buildIcon(QHBoxLayout* row);
    // The title and the line that says where the phone stands.
    void _buildTexts(QVBoxLayout* column);
    // Getting a key, the key itself and the way to the phone's app.
    void _buildControls(QVBoxLayout* column);
    void _refresh();

    PhoneLink& _link;
    std::function<int()> _plannedMinutes;
    QLabel* _explanation;
    QPushButton* _getKey;
    QPushButton* _key;
    QPushButton* _forget;
};
