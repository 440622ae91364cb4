// Replays the fuzz corpus through the fuzz target: every input that once
// found a new path keeps being handled without a crash or a sanitizer report.
#include "core/log.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(ExtensionLinkFuzzCorpus, ReplaysEveryInput)
{
    const QDir corpus(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/services/browser/fuzz/corpus"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10) << corpus.path().toStdString();
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray input = file.readAll();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()),
                                         static_cast<size_t>(input.size())),
                  0);
    }
}
