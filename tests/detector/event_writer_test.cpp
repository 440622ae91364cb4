// Messages reach the reader as one parseable line each, whatever they hold.
#include "event_writer.h"

#include "support/qt_print.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <sstream>

TEST(EventWriter, EveryMessageIsOneCompactJsonLine)
{
    struct Case {
        std::string message;
        QString readBack;
    };
    // Quotes, backslashes and line breaks must come back unchanged. The byte \xff can never occur
    // in UTF-8, so that message is read back with U+FFFD in its place.
    const std::vector<Case> cases = {
        {"No camera found", QStringLiteral("No camera found")},
        {R"(quote " and backslash \)", QStringLiteral(R"(quote " and backslash \)")},
        {"first line\nsecond line", QStringLiteral("first line\nsecond line")},
        {"Camera is busy — another program is using it", QStringLiteral("Camera is busy — another program is using it")},
        {"a path with a stray byte \xff here", QStringLiteral("a path with a stray byte \uFFFD here")},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        EventWriter(out).error(c.message);
        const std::string line = out.str();
        // The first line break must also be the last character, so one inside the message has to
        // be escaped. With no output at all both sides would be the largest size_t; the object
        // check below catches that.
        ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        ASSERT_TRUE(document.isObject()) << line;
        EXPECT_EQ(document.object().value(QLatin1String("event")).toString(), QStringLiteral("ERROR"));
        EXPECT_EQ(document.object().value(QLatin1String("msg")).toString(), c.readBack);
    }
    std::ostringstream out;
    EventWriter(out).event("NO_BODY");
    // Compares exact bytes: an event without a message has no "msg" key, and the line break ends
    // the line.
    EXPECT_EQ(out.str(), "{\"event\":\"NO_BODY\"}\n");
}
