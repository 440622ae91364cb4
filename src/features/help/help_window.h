#pragma once

#include <QTextBrowser>
#include <QUrl>

// The guide that ships inside the program: what is guarded, the add-on's
// steps, the desktops. It reads without the internet, and nothing on it
// leads off this machine: links only move within the page.
class HelpWindow : public QTextBrowser {
    Q_OBJECT
  public:
    // The page, at one of its sections ("add-on", "desktops", "guarded") or
    // at the top.
    static QUrl page(const QString& section = QString());
    static bool isPage(const QUrl& address);
    // Opens the one help window (or brings it forward) at `address`.
    static HelpWindow* open(const QUrl& address);

    explicit HelpWindow(QWidget* parent = nullptr);

  private:
    void _follow(const QUrl& link);
};
