// The GNOME tracker against a window watch on a bus of the test's own that
// answers when the test says: a shell busy elsewhere answers late, which is
// not a shell gone. (The real shell, its restarts and its windows are met in
// window_tracker_gnome_test.cpp beside it.)
#include "services/monitor/window_tracker_backends.h"
#include "services/monitor/window_tracker_gnome.h"

#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The extension's side: lists the titles it is given as windows of this
// process, and holds its answer back while told to. It answers from a thread
// of its own, as the shell does from its own process: the tracker waits for
// its first list without an event loop.
class WindowWatch : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.quorvel.WindowWatch")
  public:
    explicit WindowWatch(QDBusConnection bus) : _bus(std::move(bus)) {}

    QStringList titles;
    bool holding = false;
    std::atomic<int> asked = 0;

    void announce()
    {
        _bus.send(QDBusMessage::createSignal(QString::fromLatin1(gnome_window_watch::path),
                                             QString::fromLatin1(gnome_window_watch::interface),
                                             QStringLiteral("Changed")));
    }
    // Answers the question held last, as a busy shell does once it gets to it.
    void answerHeld()
    {
        if (_held)
            _bus.send(_held->createReply(_list()));
        _held.reset();
    }

  public Q_SLOTS:
    QString List()
    {
        ++asked;
        if (holding) {
            setDelayedReply(true);
            _held = message();
            return {};
        }
        return _list();
    }

  private:
    QString _list() const
    {
        QJsonArray windows;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            windows.append(QJsonObject{{QStringLiteral("id"), int(i + 1)},
                                       {QStringLiteral("title"), titles[i]},
                                       {QStringLiteral("pid"), QCoreApplication::applicationPid()},
                                       {QStringLiteral("minimized"), false},
                                       {QStringLiteral("focused"), i == 0}});
        }
        return QString::fromUtf8(QJsonDocument(windows).toJson(QJsonDocument::Compact));
    }

    QDBusConnection _bus;
    std::optional<QDBusMessage> _held;
};

// The watch on its own thread, registered on the bus as the extension is.
class Shell {
  public:
    explicit Shell(QDBusConnection bus) : _watch(new WindowWatch(bus))
    {
        _watch->moveToThread(&_thread);
        QObject::connect(&_thread, &QThread::finished, _watch, &QObject::deleteLater);
        _thread.start();
        _registered = bus.registerObject(QString::fromLatin1(gnome_window_watch::path), _watch,
                                         QDBusConnection::ExportAllSlots) &&
                      bus.registerService(QString::fromLatin1(gnome_window_watch::service));
    }
    ~Shell()
    {
        _thread.quit();
        _thread.wait();
    }
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    bool registered() const { return _registered; }
    int asked() const { return _watch->asked; }
    // Runs on the watch's thread, and is done when this returns.
    void change(const std::function<void(WindowWatch&)>& what)
    {
        QMetaObject::invokeMethod(_watch, [this, what] { what(*_watch); }, Qt::BlockingQueuedConnection);
    }

  private:
    QThread _thread;
    WindowWatch* _watch;
    bool _registered = false;
};

QStringList titlesOf(WindowTracker& tracker)
{
    QStringList titles;
    for (const WindowInfo& window : tracker.allWindows())
        titles << window.title;
    return titles;
}

TEST(GnomeTrackerOnItsBus, AShellSlowToAnswerKeepsWhatItListedAndIsAskedAgain)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
    Shell shell(bus.connect(QStringLiteral("shell")));
    ASSERT_TRUE(shell.registered());
    shell.change([](WindowWatch& watch) { watch.titles = {QStringLiteral("Notes")}; });

    LogCapture log;
    const std::unique_ptr<WindowTracker> tracker = createGnomeWindowTracker();
    ASSERT_EQ(titlesOf(*tracker), QStringList{QStringLiteral("Notes")});

    // A window opens while the shell is busy: the list it asks for does not
    // come in time, and is asked for again.
    const int askedBefore = shell.asked();
    shell.change([](WindowWatch& watch) {
        watch.holding = true;
        watch.titles << QStringLiteral("Essay");
        watch.announce();
    });
    ASSERT_TRUE(waitUntil([&] { return shell.asked() >= askedBefore + 2; }, 10000)) << "never asked again";
    EXPECT_EQ(titlesOf(*tracker), QStringList{QStringLiteral("Notes")});
    EXPECT_TRUE(tracker->getActiveWindow());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    shell.change([](WindowWatch& watch) { watch.answerHeld(); });
    ASSERT_TRUE(waitUntil([&] { return titlesOf(*tracker).size() == 2; }, 5000)) << "the late answer was not taken";
    EXPECT_EQ(titlesOf(*tracker), (QStringList{QStringLiteral("Notes"), QStringLiteral("Essay")}));
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace

#include "window_tracker_gnome_bus_test.moc"
