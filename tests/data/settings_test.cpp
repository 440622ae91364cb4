/*
 * Checks how Settings turns the text values of a Store into booleans, bounded integers and keys,
 * and how it caches them. Tests put text into the store, read it through Settings, and look into
 * the store again after a write. Because a Settings object remembers what it has read, a test that
 * changes the store directly needs a new one to see the change.
 */
#include "core/clock.h"
#include "data/settings.h"
#include "data/store.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { store.open(folder.file(QStringLiteral("quorvel.db"))); }
    // Members are destroyed in reverse order, so the store goes before the clock it was given and
    // the folder holding its file.
    TempFolder folder;
    ManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
    Store store{clock};
};
}  // namespace

TEST_F(SettingsTest, BooleansAreTrueOnlyWhenMissingOrOne)
{
    struct Case {
        std::optional<QString> stored;
        bool expected;
    } cases[] = {{std::nullopt, true}, {QStringLiteral("1"), true}, {QStringLiteral("0"), false},
                 {QStringLiteral("true"), false}, {QString(), false}};
    for (const Case& c : cases) {
        // Each case has a database of its own, as the first one needs a table without the key.
        Store fresh(clock);
        TempFolder f;
        fresh.open(f.file(QStringLiteral("q.db")));
        if (c.stored)
            fresh.setSetting(QStringLiteral("camera_enabled"), *c.stored);
        Settings settings(fresh);
        EXPECT_EQ(settings.cameraEnabled(), c.expected) << c.stored.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST_F(SettingsTest, IntegersFallBackToTheirDefaultAndAnchorIsClamped)
{
    Settings settings(store);
    EXPECT_EQ(settings.anchorMinutes(), 180);
    EXPECT_EQ(settings.lastMinutes(), 50);
    settings.set(QStringLiteral("last_minutes"), QStringLiteral("forty"));
    EXPECT_EQ(settings.lastMinutes(), 50);

    // The limits are 30 and 720: 10 is raised, 1000 lowered and 200 kept. The stored text is
    // checked too, so clamping just the returned value would fail.
    for (auto [given, stored] : {std::pair{10, 30}, std::pair{1000, 720}, std::pair{200, 200}}) {
        settings.setAnchorMinutes(given);
        EXPECT_EQ(settings.anchorMinutes(), stored);
        EXPECT_EQ(store.getSetting(QStringLiteral("anchor_minutes")), QString::number(stored));
    }
}

// Values put into the table by anything but the program read as the program
// would have written them; what does not parse is the default.
TEST_F(SettingsTest, BoundedIntegersAreClampedWhenRead)
{
    struct Case {
        const char* key;
        const char* stored;
        int expected;
    } cases[] = {
        {"anchor_minutes", "0", 30},  {"anchor_minutes", "100000", 720}, {"anchor_minutes", "abc", 180},
        {"last_minutes", "0", 5},     {"last_minutes", "100000", 240},   {"last_minutes", "abc", 50},
        {"last_minutes", "-7", 5},
    };
    for (const Case& c : cases) {
        store.setSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.stored));
        // A new object for each case, or the cache would return the value read for the case
        // before. "-7" is a number and is raised to 5, whereas "abc" is none and gives the default
        // 50.
        Settings settings(store);
        const int read = QLatin1String(c.key) == QLatin1String("anchor_minutes") ? settings.anchorMinutes()
                                                                                 : settings.lastMinutes();
        EXPECT_EQ(read, c.expected) << c.key << " = " << c.stored;
    }
}

TEST_F(SettingsTest, CacheRemembersAbsenceAndWritesThrough)
{
    Settings settings(store);
    // This first read puts the key's absence into the cache, which the next read then relies on.
    EXPECT_EQ(settings.phoneKey(), QString());
    // A change behind the cache's back is not seen until the next start.
    store.setSetting(QStringLiteral("phone_key"), QStringLiteral("ABCD2345"));
    EXPECT_EQ(settings.phoneKey(), QString());
    settings.setPhoneKey(QStringLiteral("WXYZ6789"));
    EXPECT_EQ(store.getSetting(QStringLiteral("phone_key")), QStringLiteral("WXYZ6789"));
    settings.setSoundEnabled(false);
    EXPECT_EQ(store.getSetting(QStringLiteral("sound_enabled")), QStringLiteral("0"));
    // A second object has an empty cache, so its false must come from the stored "0".
    EXPECT_EQ(Settings(store).soundEnabled(), false);
}
