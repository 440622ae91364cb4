#include "app/test_control.h"

#include "app/tray_host.h"

#include "core/log.h"
#include "core/test_run.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// Longest request line taken; anything longer is not a test's request.
constexpr qint64 maxRequest = 64 * 1024;

QWidget* findWidget(const QString& name)
{
    // Of widgets with the same name, the one a person would be looking at
    // wins: in the dialog that holds the program, then in the window in
    // front, then any visible one over a hidden one (a screen being
    // replaced, a dialog from earlier).
    const QWidget* inFront = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                               : QApplication::activeWindow();
    QWidget* visible = nullptr;
    QWidget* hidden = nullptr;
    // The list comes in no useful order, so only a visible match in the front window ends the
    // search early; other matches are kept as fallbacks.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->objectName() != name)
            continue;
        if (widget->isVisible() && widget->window() == inFront)
            return widget;
        if (widget->isVisible() && !visible)
            visible = widget;
        // A hidden match is still returned, so that "read" can report it as existing but not
        // visible.
        if (!hidden)
            hidden = widget;
    }
    return visible ? visible : hidden;
}

// Gives the text as the widget stores it: a button's mnemonic stays in, so "&Save" is read as
// "&Save" and not as "Save".
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
        return rich->toPlainText();
    // Widgets of other kinds have no common text property, so their accessible name stands in, and
    // it may be empty.
    return widget->accessibleName();
}

// sendEvent delivers directly and returns after the handlers have run, so the events can live on
// the stack.
void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// `at` is a share of the widget's width (a tap on a slider or a dial); none
// presses its middle.
void press(QWidget* widget, std::optional<double> at)
{
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // click() does nothing on a disabled button and needs no position. With a share given, even a
    // button gets real mouse events, because the place matters then.
    if (button && !at) {
        button->click();
        return;
    }
    QPointF centre = QRectF(widget->rect()).center();
    // Only x moves; y stays in the middle. On a widget 200 wide and 40 high, 0.25 presses at (50,
    // 20), and a share of 1.7 is taken as 1.0.
    if (at)
        centre.setX(std::clamp(*at, 0.0, 1.0) * widget->width());
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent down(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    // The left button is what caused the release, but it is no longer held, hence NoButton for the
    // buttons still down.
    QMouseEvent up(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

bool takesText(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

// Typing as a person would: focus, select everything, replace it. A field
// made of several widgets takes the text in the editor inside it.
void type(QWidget* widget, const QString& text)
{
    if (!takesText(widget)) {
        // The search goes through all descendants and takes the first editor. Without one, the
        // keys go to the named widget itself.
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            if (takesText(child)) {
                widget = child;
                break;
            }
        }
    }
    widget->setFocus(Qt::OtherFocusReason);
    // Keys are used instead of setText so that the field reacts as it does to a user: QLineEdit,
    // for one, emits textEdited only for edits made this way.
    sendKey(widget, Qt::Key_A, Qt::ControlModifier);
    sendKey(widget, Qt::Key_Backspace, Qt::NoModifier);
    // The whole text travels in one key event with no key code. Empty text needs no event, since
    // Backspace has already cleared the selection.
    if (!text.isEmpty())
        sendKey(widget, 0, Qt::NoModifier, text);
}

Json failure(const std::string& what)
{
    return Json{{"ok", false}, {"error", what}};
}

Json windowsNow()
{
    Json list = Json::array();
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        // For a top-level window geometry() leaves out the window manager's frame, so position and
        // size describe the content area.
        const QRect frame = window->geometry();
        list.push_back(Json{{"name", window->objectName().toStdString()},
                            {"title", window->windowTitle().toStdString()},
                            {"x", frame.x()},
                            {"y", frame.y()},
                            {"width", frame.width()},
                            {"height", frame.height()},
                            {"onTop", window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)},
                            {"frameless", window->windowFlags().testFlag(Qt::FramelessWindowHint)},
                            {"active", window->isActiveWindow()}});
    }
    return Json{{"ok", true}, {"windows", list}};
}

// Paints the widget into a picture instead of copying the screen, so windows lying over it do not
// show up in the file.
Json grab(const QString& path)
{
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // An open menu is a top-level widget too and could otherwise be picked as the window.
        if (!window->isVisible() || qobject_cast<QMenu*>(window))
            continue;
        // The first visible window is only a fallback: "mainWindow" replaces it when it comes
        // later, and is not replaced by others when it comes first.
        if (!shown || window->objectName() == QLatin1String("mainWindow"))
            shown = window;
    }
    if (!shown)
        return failure("no window is showing");
    if (!shown->grab().save(path, "PNG"))
        return failure("could not write " + path.toStdString());
    return Json{{"ok", true}};
}

Json pressKey(const std::string& key)
{
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(key));
    if (sequence.isEmpty())
        return failure("unknown key");
    // Without the focus a person would first click the program's window.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target)
        target = findWidget(QStringLiteral("mainWindow"));
    if (!target || !target->isVisible())
        return failure("no window of the program is showing");
    const QKeyCombination combination = sequence[0];
    logLine(QStringLiteral("[Test] %1 to %2 \"%3\"")
                .arg(sequence.toString(), QLatin1String(target->metaObject()->className()), target->objectName()));
    sendKey(target, combination.key(), combination.keyboardModifiers());
    return Json{{"ok", true}};
}

// Everything a person reads inside it: a list's rows, a card's lines.
Json textsIn(const QWidget* widget)
{
    Json texts = Json::array();
    if (widget) {
        for (const QWidget* child : widget->findChildren<QWidget*>()) {
            const bool readable = qobject_cast<const QLabel*>(child) || qobject_cast<const QAbstractButton*>(child);
            if (readable && child->isVisible() && !textOf(child).isEmpty())
                texts.push_back(textOf(child).toStdString());
        }
    }
    return Json{{"ok", widget != nullptr}, {"texts", texts}};
}

Json readOf(const QWidget* widget)
{
    if (!widget)
        return Json{{"ok", true}, {"exists", false}, {"visible", false}};
    return Json{{"ok", true},
                {"exists", true},
                {"text", textOf(widget).toStdString()},
                {"visible", widget->isVisible()},
                {"enabled", widget->isEnabled()}};
}

// The tray as a person meets it: the icon's tooltip and its menu's entries.
Json trayRequest(const Json& request, TrayHost* tray)
{
    if (!tray)
        return failure("no tray host");
    if (request.contains("press")) {
        const QString entry = QString::fromStdString(request.value("press", ""));
        for (QAction* action : tray->menu()->actions()) {
            if (action->text() == entry && action->isVisible() && action->isEnabled()) {
                action->trigger();
                return Json{{"ok", true}};
            }
        }
        return failure("no tray menu entry " + entry.toStdString());
    }
    Json entries = Json::array();
    for (const QAction* action : tray->menu()->actions())
        if (action->isVisible())
            entries.push_back(action->text().toStdString());
    return Json{{"ok", true},
                {"icon", tray->icon() != nullptr && tray->icon()->isVisible()},
                {"toolTip", (tray->icon() ? tray->icon()->toolTip() : tray->toolTip()).toStdString()},
                {"menu", entries}};
}

Json handle(const Json& request, TrayHost* tray)
{
    const std::string verb = request.value("do", "");
    if (verb == "tray")
        return trayRequest(request, tray);
    if (verb == "windows")
        return windowsNow();
    if (verb == "grab")
        return grab(QString::fromStdString(request.value("path", "")));
    if (verb == "key")
        return pressKey(request.value("key", ""));
    const QString name = QString::fromStdString(request.value("name", ""));
    QWidget* widget = name.isEmpty() ? nullptr : findWidget(name);
    if (verb == "texts")
        return textsIn(widget);
    if (verb == "read")
        return readOf(widget);
    if (!widget)
        return failure("no widget named " + name.toStdString());
    if (!widget->isVisible() || !widget->isEnabled())
        return failure(name.toStdString() + " cannot be used now");
    if (verb == "click") {
        const auto at = request.contains("at") && request["at"].is_number()
                            ? std::optional<double>(request["at"].get<double>())
                            : std::nullopt;
        press(widget, at);
        return Json{{"ok", true}};
    }
    if (verb == "type") {
        type(widget, QString::fromStdString(request.value("text", "")));
        return Json{{"ok", true}};
    }
    return failure("unknown request");
}

} // namespace

std::unique_ptr<TestControl> TestControl::openIfAsked(TrayHost* tray)
{
    const QString path = qEnvironmentVariable("QUORVEL_CONTROL_SOCKET");
    if (!isTestRun() || path.isEmpty())
        return nullptr;
    auto control = std::make_unique<TestControl>(path, tray);
    if (!control->listening())
        return nullptr;
    return control;
}

TestControl::TestControl(const QString& socketPath, TrayHost* tray) : _tray(tray)
{
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath);
    if (!_server.listen(socketPath)) {
        logLine(QStringLiteral("[Test] control channel: ") + _server.errorString());
        return;
    }
    connect(&_server, &QLocalServer::newConnection, this, &TestControl::_onConnection);
}

QByteArray TestControl::answer(const QByteArray& request, TrayHost* tray)
{
    const Json parsed = Json::parse(request.constData(), request.constData() + request.size(), nullptr, false);
    const Json reply = parsed.is_object() ? handle(parsed, tray) : failure("not a JSON object");
    return QByteArray::fromStdString(reply.dump()) + '\n';
}

void TestControl::_onConnection()
{
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine())
                socket->write(answer(socket->readLine().trimmed(), _tray));
            if (socket->bytesAvailable() > maxRequest)
                socket->abort();
        });
    }
}
