#pragma once

#include "services/browser/packaged_addons.h"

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

// Whether the browser add-on is linked and with which browser; how each
// browser on this machine gets the add-on (by itself from the package, or by
// hand); the pairing code, always at hand, and a way to make a new one; and
// why the add-on cannot connect when the program could not open its port.
class AddonCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int folderNoticeMs = 4000;
    static constexpr int copiedNoticeMs = 2000;
    static constexpr int newCodeNoticeMs = 4000;

    // What the card reaches outside the program with. The program gives
    // findExtensionFolder, openExternalLink and findPackagedAddons; without
    // `packaged` every browser reads as one that needs the add-on by hand.
    struct Outside {
        std::function<std::optional<QString>()> findFolder;
        std::function<void(const QUrl&)> open;
        std::function<PackagedAddons()> packaged;
    };

    AddonCard(ExtensionLink& link, QUrl guide, Outside outside, QWidget* parent = nullptr);

    // The notice under the card, or empty while none shows.
    QString notice() const;

private:
    void _buildConnected(QVBoxLayout* column);
    void _buildUnreachable(QVBoxLayout* column);
    void _buildInvite(QVBoxLayout* column);
    void _buildInviteHeading(QVBoxLayout* invite);
    void _buildPackagedLines(QVBoxLayout* invite, const PackagedAddons& packaged);
    void _buildInstallSteps(QVBoxLayout* invite, const PackagedAddons& packaged);
    void _buildFolderRow(QVBoxLayout* invite);
    void _buildCodeRow(QVBoxLayout* column);
    void _buildNotice();
    void _addStep(QVBoxLayout* invite, const char* name, const QString& browsers, const QString& text);
    void _follow();
    void _openFolder();
    void _copyCode();
    void _makeNewCode();
    void _showNotice(const QString& text, int milliseconds, QWidget* near);

    ExtensionLink& _link;
    QUrl _guide;
    Outside _outside;
    QWidget* _connected;
    QLabel* _linkedBrowser;
    // Why the add-on cannot reach the program, while it cannot.
    QFrame* _unreachable;
    QLabel* _problem;
    QFrame* _invite;
    QPushButton* _chip = nullptr;
    QLabel* _codeHint = nullptr;
    ShortNotice* _notice;
    QTimer _noticeTimer;
};
