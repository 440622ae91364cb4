#include "services/updater/updater.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* version;
    int expected;
};

class CompareTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareTest, AgainstTheRunningVersion)
{
    const Updater updater(QStringLiteral("0.3.11"), {});
    EXPECT_EQ(updater.compare(QString::fromUtf8(GetParam().version)), GetParam().expected) << GetParam().version;
}

INSTANTIATE_TEST_SUITE_P(Versions, CompareTest,
                         ::testing::Values(VersionCase{"0.3.11", 0}, VersionCase{"0.3.11+7", 0},
                                           VersionCase{"0.3.11.0", 0}, VersionCase{" 0 . 3 . 11 ", 0},
                                           VersionCase{"0.3.12", 1}, VersionCase{"0.3.11.1", 1}, VersionCase{"1", 1},
                                           VersionCase{"0.4", 1}, VersionCase{"0.3.9", -1},
                                           VersionCase{"0.3.11-beta", -1}, VersionCase{"0.3", -1},
                                           VersionCase{"", -1}, VersionCase{"+5", -1},
                                           VersionCase{"0.3.x", -1},
                                           // Too large to read as a number, so it counts as 0.
                                           VersionCase{"0.3.99999999999999999999", -1}));

}  // namespace
