#pragma once

#include "services/updater/updater.h"
#include "support/qt_print.h"
#include "support/release_server.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

inline void PrintTo(const UpdateCheck& check, std::ostream* out)
{
    *out << "{version " << check.version.toStdString() << ", url " << check.url.toStdString() << ", notes "
         << check.notes.left(40).toStdString() << ", message " << check.message.toStdString() << ", sha256 "
         << check.sha256.toStdString() << "}";
}

inline void PrintTo(const UpdateDownload& download, std::ostream* out)
{
    *out << "{file " << download.file.toStdString() << ", message " << download.message.toStdString() << "}";
}

// A release site on loopback over real TLS. Its certificate is trusted the way
// a real site's is, through the default CA list, so the program's own rules
// ("https" only, release hosts only, certificate checked) stay as they are.
class ReleaseSiteTest : public ::testing::Test {
protected:
    struct Certificates {
        TestCertificate trusted;
        TestCertificate untrusted;
    };
    // Made on first use, once the application exists; the first one is trusted from then on.
    static const Certificates& certificates();

    void SetUp() override;

    // The release hosts the tests give the Updater; the server answers for the first two.
    static QStringList releaseHosts();
    Updater updater(UpdateLimits limits = {}) const;
    Updater updaterFor(const QString& manifestAddress, UpdateLimits limits = {}) const;

    // Runs the call to its answer on the event loop.
    static UpdateCheck checkNow(const Updater& updater);
    static UpdateDownload downloadNow(const Updater& updater, const UpdateCheck& release,
                                      QList<double>* progress = nullptr);

    ReleaseServer server{certificates().trusted};
    TempFolder downloads;
};
