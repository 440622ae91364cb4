#pragma once

#include "support/program_driver.h"
#include "support/temp_folder.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

// The real program on the test desktop with its own data home, which
// outlives its restarts, for the tests of what keeps a locked session.
class GuardedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs the test desktop";
        _program = std::make_unique<ProgramDriver>(_home.path(), ProgramDriver::fasterClock(1.0), _port);
    }

    ProgramDriver& p() { return *_program; }

    QString loginEntry() const { return _home.file(QStringLiteral("config/autostart/quorvel.desktop")); }

    TempFolder _home;
    quint16 _port = ProgramDriver::freePort();
    std::unique_ptr<ProgramDriver> _program;
};
