// Whether the browsers' own extensions pages, as the browser driver reads
// them, show what is wrong with an add-on: each fault the add-on once had,
// put into a copy of the built add-on, must be read back, and the add-on as
// built must show nothing. Nothing listens on the program's port meanwhile.
#include "support/browser_driver.h"
#include "support/event_loop.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Change = std::function<void(const QString& folder)>;

struct Fault {
    const char* name;
    const char* browser;
    Change change;  // none: the add-on as built
    const char* shown; // what the page must show of it
};

QJsonObject readManifest(const QString& folder)
{
    QFile file(folder + QStringLiteral("/manifest.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeManifest(const QString& folder, const QJsonObject& manifest)
{
    QFile file(folder + QStringLiteral("/manifest.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(manifest).toJson());
}

Change addToBackground(const char* key, const QJsonValue& value)
{
    return [key, value](const QString& folder) {
        QJsonObject manifest = readManifest(folder);
        QJsonObject background = manifest.value(QStringLiteral("background")).toObject();
        background.insert(QLatin1String(key), value);
        manifest.insert(QStringLiteral("background"), background);
        writeManifest(folder, manifest);
    };
}

// The public key and version floor the Chromium family's manifest carries.
void addChromiumKeys(const QString& folder)
{
    QJsonObject manifest = readManifest(folder);
    const QJsonObject chromium = readManifest(QStringLiteral(QUORVEL_BINARY_DIR "/extension"));
    for (const char* key : {"key", "minimum_chrome_version"})
        manifest.insert(QLatin1String(key), chromium.value(QLatin1String(key)));
    writeManifest(folder, manifest);
}

// The socket opened at once, whether anything listens or not.
void connectBlindly(const QString& folder)
{
    QFile script(folder + QStringLiteral("/service_worker.js"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    script.close();
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("new WebSocket('ws://127.0.0.1:8756');\n" + text);
}

const Fault faults[] = {
    {"ChromiumAsBuilt", "chromium", nullptr, ""},
    {"ChromiumBackgroundScripts", "chromium", addToBackground("scripts", QJsonArray{QStringLiteral("service_worker.js")}),
     "warnings: 'background.scripts' requires manifest version of 2 or lower."},
    {"ChromiumSocketWhileNothingListens", "chromium", connectBlindly, "WebSocket connection"},
    {"FirefoxAsBuilt", "firefox", nullptr, ""},
    {"FirefoxKey", "firefox", addChromiumKeys, "processing key"},
};

class AddonProblems : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        ASSERT_TRUE(QDir(BrowserDriver::folder() + QStringLiteral("/node_modules/puppeteer-core")).exists())
            << "run `npm ci` in tests/support/browser (./test does it)";
    }

    // A copy of the built folder of the browser's family, with the fault.
    QString faultyCopy(const Fault& fault)
    {
        const QString built = QStringLiteral(QUORVEL_BINARY_DIR) +
                              (QLatin1String(fault.browser) == QLatin1String("firefox")
                                   ? QStringLiteral("/extension-firefox")
                                   : QStringLiteral("/extension"));
        for (const QString& name : QDir(built).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(built + u'/' + name, _copy.file(name)));
        fault.change(_copy.path());
        return _copy.path();
    }

    static QString problems(BrowserDriver& browser)
    {
        const QJsonObject found = browser.call(browserCommand("addonProblems"));
        EXPECT_TRUE(found.value(QStringLiteral("ok")).toBool()) << found.value(QStringLiteral("error")).toString().toStdString();
        QStringList texts;
        for (const char* kind : {"warnings", "errors"})
            for (const QJsonValue& text : found.value(QLatin1String(kind)).toArray())
                texts << QLatin1String(kind) + QStringLiteral(": ") + text.toString();
        return texts.join(u'\n');
    }

    TempFolder _copy;
};

TEST_P(AddonProblems, TheExtensionsPageShowsWhatIsWrongAndNothingElse)
{
    const Fault& fault = GetParam();
    BrowserDriver browser;
    QJsonObject launch{{QStringLiteral("cmd"), QStringLiteral("launch")},
                       {QStringLiteral("browser"), QLatin1String(fault.browser)}};
    if (fault.change)
        launch.insert(QStringLiteral("folder"), faultyCopy(fault));
    const QJsonObject launched = browser.call(launch, 120000);
    ASSERT_TRUE(launched.value(QStringLiteral("ok")).toBool()) << launched.value(QStringLiteral("error")).toString().toStdString();

    if (!fault.change) {
        // Long enough for the add-on to have looked for the program twice.
        waitUntil([] { return false; }, 8000);
        EXPECT_EQ(problems(browser).toStdString(), "");
        return;
    }
    QString shown;
    waitUntil([&] {
        shown = problems(browser);
        return shown.contains(QLatin1String(fault.shown));
    }, 20000);
    EXPECT_TRUE(shown.contains(QLatin1String(fault.shown))) << "shown: " << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, AddonProblems, ::testing::ValuesIn(faults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

} // namespace
