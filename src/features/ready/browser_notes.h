#pragma once

#include <QLabel>

class ExtensionLink;
class WorkspaceGuard;

// What the user must know about the browser before locking in: a browser
// open without the add-on, whose tabs cannot be told apart, and the add-on's
// port held by another program. Hidden while neither holds.
class BrowserNotes : public QLabel {
    Q_OBJECT
public:
    BrowserNotes(const WorkspaceGuard& guard, const ExtensionLink& link, QWidget* parent = nullptr);

    // The words for the browsers named (in the order given) and the link's
    // problem; empty when there is nothing to say.
    static QString textFor(const QStringList& browsersWithoutAddon, const QString& linkProblem);

private:
    void _follow();

    const WorkspaceGuard& _guard;
    const ExtensionLink& _link;
};
