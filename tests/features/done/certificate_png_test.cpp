#include "features/done/certificate_png.h"

#include "core/clock.h"
#include "features/done/certificate_card.h"

#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const ManualClock offSeason(QDateTime(QDate(2027, 3, 5), QTime(18, 40)));

Certificate signedDay()
{
    return Certificate{.date = QDateTime(QDate(2027, 3, 5), QTime(18, 40)),
                       .anchorMinutes = 180,
                       .minutes = 200,
                       .sessions = 3,
                       .lastWhat = QStringLiteral("Linear algebra")};
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class CertificatePng : public ::testing::Test {
public:
    QString certificates() const { return folder.file(QStringLiteral("certificates")); }
    QString dayFile() const { return folder.file(QStringLiteral("certificates/2027-03-05.png")); }

    TempFolder folder;
    CertificateCard card{signedDay(), offSeason};
};

} // namespace

TEST_F(CertificatePng, WritesTheCardAsDrawnUnderTheDaysName)
{
    const std::optional<QString> written = saveCertificatePng(&card, folder.path(), signedDay());
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, QDir::toNativeSeparators(dayFile()));
    const QImage image(dayFile(), "PNG");
    ASSERT_EQ(image.size(), QSize(360, 360));
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), card.toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST_F(CertificatePng, SavingAgainReplacesTheDaysFile)
{
    QDir().mkpath(certificates());
    QFile stale(dayFile());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("not a picture");
    stale.close();

    ASSERT_TRUE(saveCertificatePng(&card, folder.path(), signedDay()));
    ASSERT_TRUE(saveCertificatePng(&card, folder.path(), signedDay()));
    EXPECT_EQ(filesIn(certificates()), QStringList{QStringLiteral("2027-03-05.png")});
    EXPECT_EQ(QImage(dayFile(), "PNG").size(), QSize(360, 360));
}

TEST_F(CertificatePng, AnyFailureGivesNothingAndLeavesNoPartFile)
{
    struct Case {
        const char* what;
        std::function<void(CertificatePng&)> arrange;
    };
    const Case cases[] = {
        {"a file where the folder should be",
         [](CertificatePng& t) {
             QFile in(t.certificates());
             ASSERT_TRUE(in.open(QIODevice::WriteOnly));
         }},
        {"a folder where the picture should be",
         [](CertificatePng& t) {
             ASSERT_TRUE(QDir().mkpath(t.dayFile() + QStringLiteral("/inside")));
         }},
    };
    for (const Case& c : cases) {
        QDir(certificates()).removeRecursively();
        QFile::remove(certificates());
        c.arrange(*this);
        const QStringList before = QFileInfo(certificates()).isDir() ? filesIn(certificates()) : QStringList();
        LogCapture log;
        EXPECT_FALSE(saveCertificatePng(&card, folder.path(), signedDay())) << c.what;
        EXPECT_TRUE(log.contains(QStringLiteral("[Certificate] could not write "))) << c.what;
        if (QFileInfo(certificates()).isDir())
            EXPECT_EQ(filesIn(certificates()), before) << c.what;
        EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("certificates")}) << c.what;
    }
}

TEST_F(CertificatePng, AGoneCardGivesNothing)
{
    EXPECT_FALSE(saveCertificatePng(nullptr, folder.path(), signedDay()));
    EXPECT_FALSE(QFileInfo::exists(certificates()));
}
