#pragma once

#include <QFrame>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class ExtensionLink;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ShortNotice;

// Whether the browser add-on is linked; when it is not, how to add it and the
// pairing code it asks for, and why it cannot connect when the program could
// not open its port.
class AddonCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int folderNoticeMs = 4000;
    static constexpr int copiedNoticeMs = 2000;

    // What the card reaches outside the program with. The program gives
    // findExtensionFolder and openExternalLink.
    struct Outside {
        std::function<std::optional<QString>()> findFolder;
        std::function<void(const QUrl&)> open;
    };

    AddonCard(ExtensionLink& link, QString pairingCode, QUrl guide, Outside outside, QWidget* parent = nullptr);

    // The notice under the card, or empty while none shows.
    QString notice() const;

private:
    void _buildConnected(QVBoxLayout* column);
    void _buildUnreachable(QVBoxLayout* column);
    void _buildInvite(QVBoxLayout* column);
    void _buildInviteHeading(QVBoxLayout* invite);
    void _buildInstallSteps(QVBoxLayout* invite);
    void _buildInviteActions(QVBoxLayout* invite);
    void _buildNotice();
    void _follow();
    void _openFolder();
    void _copyCode();
    void _showNotice(const QString& text, int milliseconds, QWidget* near);

    ExtensionLink& _link;
    QString _code;
    QUrl _guide;
    Outside _outside;
    QWidget* _connected;
    // Why the add-on cannot reach the program, while it cannot.
    QFrame* _unreachable;
    QLabel* _problem;
    QFrame* _invite;
    ShortNotice* _notice;
    QTimer _noticeTimer;
};
