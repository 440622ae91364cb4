#pragma once

#include "services/updater/installer_handoff.h"
#include "services/updater/updater.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// Where updates come from and how they are handed over: settings of the build
// and the real hand-off in the program, a local site and a recording hand-off
// in tests.
struct UpdateSource {
    QString runningVersion;
    ReleaseSite site;
    QString downloadFolder = Updater::defaultDownloadFolder();
    InstallerHandoff handoff{};
    std::function<void(const QUrl&)> open;
};

// "Check for updates" on the start screen, and what follows: the answer, the
// offer of a newer release, its download with progress, and the hand-off.
class UpdateButton : public QWidget {
    Q_OBJECT
public:
    explicit UpdateButton(UpdateSource source, QWidget* parent = nullptr);

    bool checking() const { return _checking; }
    const std::optional<UpdateCheck>& result() const { return _result; }
    const std::optional<double>& progress() const { return _progress; }
    const std::optional<QString>& problem() const { return _problem; }

private:
    Updater _updater() const;
    void _check();
    void _download();
    void _onChecked(const UpdateCheck& check);
    void _onProgress(double fraction);
    void _onDownloaded(const UpdateDownload& download);
    void _render();
    // Nothing newer offered: the check button and its answer.
    void _renderCheck();
    void _renderRelease(bool downloading);
    void _renderDownload(const QString& version);
    void _spin();

    UpdateSource _source;
    bool _checking = false;
    std::optional<UpdateCheck> _result;
    std::optional<double> _progress;
    std::optional<QString> _problem;

    QPushButton* _checkButton;
    QLabel* _answer;
    QPushButton* _offer;
    QWidget* _downloading;
    QProgressBar* _bar;
    QLabel* _downloadLine;
    QLabel* _notes;
    QLabel* _installNote;
    QTimer _spinner;
    int _spinStep = 0;
};
