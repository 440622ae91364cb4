#include "features/widgets/phone_key_card.h"

#include "core/clock.h"
#include "features/companion/phone_line.h"
#include "features/theme/app_theme.h"
#include "services/phone/firestore_transport.h"
#include "services/phone/phone_link.h"
#include "support/event_loop.h"
#include "support/firestore_fake.h"
#include "support/log_capture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Catches what would go to the default browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// The card and the companion's phone line on a phone link that talks to a
// local stand-in for Firestore, as the phone app would see it.
class PhoneKeyCardTest : public testing::Test {
protected:
    PhoneKeyCardTest()
    {
        auto transport = std::make_unique<FirestoreTransport>(fake.endpoint(), QString::fromLatin1(FirestoreFake::project),
                                                              QString::fromLatin1(FirestoreFake::database), clock, 2s);
        link = std::make_unique<PhoneLink>(
            std::move(transport), [this] { return storedKey; }, [this](const QString& key) { storedKey = key; },
            clock);
        card = new PhoneKeyCard(*link, [] { return 45; }, &host);
        line = new PhoneLine(*link, &host);
        QObject::connect(link.get(), &PhoneLink::changed, &host, [this] { line->refresh(); });
    }

    QString explanation() const { return card->findChild<QLabel*>(QStringLiteral("phoneCardExplanation"))->text(); }
    QPushButton* button(const char* name) const { return card->findChild<QPushButton*>(QLatin1String(name)); }
    bool shown(const char* name) const { return button(name)->isVisibleTo(&host); }
    bool lineShown() const { return line->isVisibleTo(&host); }

    // The phone app writes its state; the link reads it at its next sync.
    void phoneSays(const QString& st, PhoneState expected)
    {
        fake.setPhoneState(link->key(), st);
        link->sync();
        ASSERT_TRUE(waitUntil([&] { return link->state() == expected; }));
    }

    ManualClock clock{QDateTime(QDate(2027, 3, 2), QTime(9, 0))};
    LogCapture log;
    FirestoreFake fake;
    QString storedKey;
    std::unique_ptr<PhoneLink> link;
    QWidget host;
    PhoneKeyCard* card;
    PhoneLine* line;
};

TEST_F(PhoneKeyCardTest, EachStateOfThePhoneLinkHasItsLineAndControls)
{
    EXPECT_TRUE(card->isVisibleTo(&host));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("phoneCardTitle"))->text(), QStringLiteral("Lock your phone too"));
    EXPECT_EQ(explanation(),
              QStringLiteral("Sends a one-time key and the time left to the cloud. Without this, nothing goes online."));
    EXPECT_TRUE(shown("getPhoneKey"));
    EXPECT_FALSE(shown("phoneKey"));
    EXPECT_TRUE(shown("getPhoneApp"));
    EXPECT_FALSE(lineShown());
    EXPECT_EQ(fake.requests().size(), 0) << "nothing goes online before the user asks";

    // The first write is held back: the key exists but is not online yet.
    fake.hold("PATCH");
    button("getPhoneKey")->click();
    ASSERT_FALSE(link->key().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return fake.waiting() == 1; }));
    const nlohmann::json written = nlohmann::json::parse(fake.requests("PATCH").front().body.toStdString());
    EXPECT_EQ(written["fields"]["planned"]["integerValue"], "45");
    EXPECT_EQ(explanation(), QStringLiteral("Getting a key. This needs the internet."));
    EXPECT_FALSE(shown("getPhoneKey"));
    EXPECT_FALSE(shown("phoneKey"));
    EXPECT_TRUE(shown("getPhoneApp"));
    EXPECT_FALSE(lineShown()) << "a key not yet published shows nothing about the phone";

    fake.release("PATCH");
    ASSERT_TRUE(waitUntil([&] { return link->published(); }));
    const QString shownKey = showSessionKey(link->key());
    EXPECT_EQ(explanation(), QStringLiteral("Enter this key in Quorvel on your Android phone."));
    EXPECT_TRUE(shown("phoneKey"));
    EXPECT_EQ(button("phoneKey")->text(), shownKey);
    EXPECT_EQ(button("phoneKey")->toolTip(), QStringLiteral("Copy the session key"));
    EXPECT_TRUE(lineShown());
    EXPECT_EQ(line->text(), QStringLiteral("Phone key ") + shownKey);

    const struct {
        const char* st;
        PhoneState state;
        const char* explanation;
        const char* line;
        QRgb lineColor;
    } rows[] = {
        {"locked", PhoneState::locked, "Your phone is locked.", "Phone locked", 0x99FFFFFF},
        {"break", PhoneState::onBreak, "Your phone is on a break.", "Phone on a break", 0x99FFFFFF},
        {"left", PhoneState::left, "Your phone left the lock.", "Phone left the lock", 0xFFE5A524},
    };
    for (const auto& row : rows) {
        phoneSays(QString::fromLatin1(row.st), row.state);
        EXPECT_EQ(explanation(), QString::fromUtf8(row.explanation));
        EXPECT_TRUE(shown("phoneKey")) << row.st;
        EXPECT_EQ(line->text(), QString::fromUtf8(row.line));
        EXPECT_EQ(line->palette().color(QPalette::WindowText).rgba(), row.lineColor) << row.st;
    }
}

TEST_F(PhoneKeyCardTest, TheKeyIsCopiedWithItsDash)
{
    button("getPhoneKey")->click();
    ASSERT_TRUE(waitUntil([&] { return link->published(); }));
    QGuiApplication::clipboard()->clear();
    button("phoneKey")->click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.size(), 9);
    EXPECT_EQ(copied.mid(4, 1), QStringLiteral("-"));
    EXPECT_EQ(QString(copied).remove(QLatin1Char('-')), link->key());
}

TEST_F(PhoneKeyCardTest, GetTheAppOpensTheGuideOfThePhoneApp)
{
    LinkCatcher browser;
    button("getPhoneApp")->click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.front(), phoneAppGuide());
    EXPECT_EQ(browser.opened.front().fragment(), QStringLiteral("android"));
}

TEST_F(PhoneKeyCardTest, CancelWhileTheKeyIsOnItsWayAndForgetOnceItIsShown)
{
    fake.hold("PATCH");
    button("getPhoneKey")->click();
    ASSERT_TRUE(waitUntil([&] { return fake.waiting() == 1; }));
    ASSERT_TRUE(shown("forgetPhoneKey"));
    EXPECT_EQ(button("forgetPhoneKey")->text(), QStringLiteral("Cancel"));
    button("forgetPhoneKey")->click();
    EXPECT_TRUE(link->key().isEmpty());
    EXPECT_TRUE(storedKey.isEmpty());
    EXPECT_TRUE(shown("getPhoneKey"));
    EXPECT_EQ(button("getPhoneKey")->text(), QStringLiteral("Get a key"));
    EXPECT_FALSE(shown("forgetPhoneKey"));
    EXPECT_EQ(explanation(),
              QStringLiteral("Sends a one-time key and the time left to the cloud. Without this, nothing goes online."));
    fake.release("PATCH");

    button("getPhoneKey")->click();
    ASSERT_TRUE(waitUntil([&] { return link->published(); }));
    EXPECT_EQ(button("forgetPhoneKey")->text(), QStringLiteral("Forget the key"));
    EXPECT_EQ(button("forgetPhoneKey")->accessibleName(), QStringLiteral("Forget the key"));
    button("forgetPhoneKey")->click();
    EXPECT_FALSE(shown("phoneKey"));
    EXPECT_TRUE(storedKey.isEmpty());
    EXPECT_FALSE(lineShown());
}

TEST(PhoneKeyCardOffline, SaysSoWhenTheCloudNeverAnswersAndOffersToTryAgain)
{
    ManualClock clock{QDateTime(QDate(2027, 3, 2), QTime(9, 0))};
    FirestoreFake silent;
    silent.hold("PATCH");
    QString storedKey;
    PhoneLink link(std::make_unique<FirestoreTransport>(silent.endpoint(), QString::fromLatin1(FirestoreFake::project),
                                                        QString::fromLatin1(FirestoreFake::database), clock, 2s),
                   [&storedKey] { return storedKey; }, [&storedKey](const QString& key) { storedKey = key; }, clock,
                   20s, 500ms);
    QWidget host;
    auto* card = new PhoneKeyCard(link, [] { return 45; }, &host);
    auto* getKey = card->findChild<QPushButton*>(QStringLiteral("getPhoneKey"));
    getKey->click();
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("phoneCardExplanation"))->text(),
              QStringLiteral("Getting a key. This needs the internet."));
    ASSERT_TRUE(waitUntil([&] { return link.failed(); }));
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("phoneCardExplanation"))->text(),
              QStringLiteral("No key: the cloud did not answer. Check the internet and try again, or go on without "
                             "the phone."));
    EXPECT_TRUE(getKey->isVisibleTo(&host));
    EXPECT_EQ(getKey->text(), QStringLiteral("Try again"));
    EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("forgetPhoneKey"))->isVisibleTo(&host));
    EXPECT_TRUE(storedKey.isEmpty());
    // For people to look at, in both themes.
    QDir().mkpath(QStringLiteral(QUORVEL_BINARY_DIR "/card_pictures"));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    for (const bool dark : {false, true}) {
        (dark ? AppTheme::dark() : AppTheme::light()).apply(*app);
        // On the page's own background, as the ready screen shows it.
        QWidget page;
        page.setObjectName(QStringLiteral("rootView"));
        page.setAttribute(Qt::WA_StyledBackground);
        auto* shown = new PhoneKeyCard(link, [] { return 45; }, &page);
        shown->setFixedWidth(512);
        shown->adjustSize();
        page.resize(shown->size());
        page.grab().save(QStringLiteral(QUORVEL_BINARY_DIR "/card_pictures/phone_key_failed_%1.png")
                              .arg(dark ? "dark" : "light"));
    }
    silent.release("PATCH");
}

TEST(PhoneKeyCardWithoutTransport, ShowsNothingAtAll)
{
    ManualClock clock{QDateTime(QDate(2027, 3, 2), QTime(9, 0))};
    PhoneLink link(nullptr, [] { return QString(); }, [](const QString&) {}, clock);
    QWidget host;
    auto* card = new PhoneKeyCard(link, [] { return 45; }, &host);
    EXPECT_FALSE(card->isVisibleTo(&host));
}

} // namespace

#include "phone_key_card_test.moc"
