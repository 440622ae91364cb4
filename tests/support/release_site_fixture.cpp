#include "support/release_site_fixture.h"

#include "support/event_loop.h"

#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>
#include <optional>

const ReleaseSiteTest::Certificates& ReleaseSiteTest::certificates()
{
    static const Certificates made = [] {
        QTemporaryDir folder;
        Certificates certificates{TestCertificate::generate(folder.path(), QStringLiteral("trusted")),
                                  TestCertificate::generate(folder.path(), QStringLiteral("untrusted"))};
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(certificates.trusted.certificate);
        QSslConfiguration::setDefaultConfiguration(tls);
        return certificates;
    }();
    return made;
}

void ReleaseSiteTest::SetUp()
{
    ASSERT_TRUE(server.start());
}

QStringList ReleaseSiteTest::releaseHosts()
{
    return {QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("downloads.quorvel.test")};
}

Updater ReleaseSiteTest::updater(UpdateLimits limits) const
{
    return updaterFor(server.address(QStringLiteral("/version.json")), limits);
}

Updater ReleaseSiteTest::updaterFor(const QString& manifestAddress, UpdateLimits limits) const
{
    return Updater(QStringLiteral("0.3.11"),
                   {.manifestAddress = manifestAddress, .rootPage = server.address(QStringLiteral("/")),
                    .hosts = releaseHosts()},
                   downloads.path(), limits);
}

UpdateCheck ReleaseSiteTest::checkNow(const Updater& updater)
{
    // Shared, so an answer that comes after a failed wait writes nowhere stale.
    auto answer = std::make_shared<std::optional<UpdateCheck>>();
    updater.check([answer](const UpdateCheck& check) { *answer = check; });
    EXPECT_TRUE(waitUntil([&] { return answer->has_value(); }, 30000));
    return answer->value_or(UpdateCheck{.message = QStringLiteral("(no answer)")});
}

UpdateDownload ReleaseSiteTest::downloadNow(const Updater& updater, const UpdateCheck& release,
                                            QList<double>* progress)
{
    auto answer = std::make_shared<std::optional<UpdateDownload>>();
    auto fractions = std::make_shared<QList<double>>();
    updater.fetchInstaller(
        release, [fractions](double fraction) { fractions->append(fraction); },
        [answer](const UpdateDownload& download) { *answer = download; });
    EXPECT_TRUE(waitUntil([&] { return answer->has_value(); }, 30000));
    if (progress)
        *progress = *fractions;
    return answer->value_or(UpdateDownload{.message = QStringLiteral("(no answer)")});
}
