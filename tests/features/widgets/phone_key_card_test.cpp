#include "features/widgets/phone_key_card.h"

#include "core/clock.h"
#include "features/companion/phone_line.h"
#include "services/phone/firestore_transport.h"
#include "services/phone/phone_link.h"
#include "support/event_loop.h"
#include "support/firestore_fake.h"
#include "support/log_capture.h"

#include <QClipboard>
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
