#pragma once

#include "services/browser/extension_link.h"
#include "support/link_peers.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <memory>

// A started link on a port of the system's choosing, with a hand-moved clock
// and the log collected.
class LinkFixture : public testing::Test {
protected:
    static inline const QString code = QStringLiteral("40817263");

    void SetUp() override
    {
        link = std::make_unique<ExtensionLink>(code, 0, clock);
        link->setPeerCheck(letThisProgramIn);
        link->start();
        ASSERT_NE(link->port(), 0);
    }

    QByteArray hostHere() const { return "127.0.0.1:" + QByteArray::number(link->port()); }

    HttpAnswer plainRequest() { return exchange(link->port(), RawRequest{"/", hostHere(), std::nullopt, false}); }

    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    LogCapture log;
    std::unique_ptr<ExtensionLink> link;
};
