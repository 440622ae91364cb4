// How forgiving the add-on link's JSON reading is: what it takes beyond strict
// JSON (and with which value), and what it still refuses.
#include "services/browser/wire_json.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Json = nlohmann::ordered_json;

struct Taken {
    const char* what;
    QString text;
    Json value;
};

void PrintTo(const Taken& taken, std::ostream* out)
{
    *out << taken.what;
}

class WireJsonTakes : public testing::TestWithParam<Taken> {};

TEST_P(WireJsonTakes, WithTheValueMeant)
{
    SCOPED_TRACE(GetParam().what);
    QString error;
    const std::optional<Json> value = readWireJson(GetParam().text, &error);
    ASSERT_TRUE(value) << error.toStdString();
    EXPECT_EQ(*value, GetParam().value) << value->dump();
}

QString nested(int depth)
{
    return QString(depth, u'[') + QString(depth, u']');
}

Json nestedValue(int depth)
{
    Json value = Json::array();
    for (int i = 1; i < depth; ++i)
        value = Json::array({value});
    return value;
}

INSTANTIATE_TEST_SUITE_P(
    Forgiving, WireJsonTakes,
    testing::Values(
        Taken{"strict", QStringLiteral(R"( {"a":[1,-2.5e3,true,null],"b":"\"\\\/\b\f\n\r\t\u00e9"} )"),
              Json::parse(R"({"a":[1,-2500.0,true,null],"b":"\"\\/\b\f\n\r\t\u00e9"})")},
        Taken{"raw control characters in a string", QStringLiteral("{\"a\":\"x\ty\nz\"}"),
              Json::parse(R"({"a":"x\ty\nz"})")},
        Taken{"a raw NUL in a string", QString::fromUtf8("{\"a\":\"\0\"}", 9), Json::parse(R"({"a":"\u0000"})")},
        Taken{"needless escapes", QStringLiteral(R"({"a":"\x\'\U\	"})"), Json::parse(R"({"a":"x'U\t"})")},
        Taken{"a surrogate pair", QStringLiteral(R"({"a":"\ud83d\ude00"})"), Json::parse(R"({"a":"😀"})")},
        Taken{"unpaired surrogates", QStringLiteral(R"({"a":"\ud800x\udc00\ud83d\ud83d\ude00"})"),
              Json::parse(R"({"a":"\ufffdx\ufffd\ufffd😀"})")},
        Taken{"numbers without some digits", QStringLiteral(R"([.5,1.,-.5,1.e2,0.e0])"),
              Json::parse(R"([0.5,1.0,-0.5,100.0,0.0])")},
        Taken{"a number close to zero", QStringLiteral("[1e-320]"), Json::array({1e-320})},
        Taken{"the later of two equal keys", QStringLiteral(R"({"a":1,"b":2,"a":3})"),
              Json::parse(R"({"a":3,"b":2})")},
        Taken{"a byte order mark", QStringLiteral("\uFEFF{}"), Json::object()},
        Taken{"the deepest nesting", nested(maxWireJsonDepth), nestedValue(maxWireJsonDepth)}));

TEST(WireJson, RefusesWhatNeverWasJson)
{
    const QString refused[] = {
        QString(),
        QStringLiteral("not json"),
        QStringLiteral(R"({"a":1,})"),
        QStringLiteral(R"({"a":1}/**/)"),
        QStringLiteral(R"({"a":"open)"),
        QStringLiteral(R"({"a":"\u12"})"),
        QStringLiteral(R"({"a":"\é"})"),
        QString::fromUtf8("{\"a\":1}\0{}", 10),
        QStringLiteral("[1e-400]"),
        QStringLiteral("[1e400]"),
        QStringLiteral("[-]"),
        QStringLiteral("[.]"),
        QStringLiteral("[01]"),
        QStringLiteral("[1.5.5]"),
        QStringLiteral("[1.e5e3]"),
        QStringLiteral("[+1]"),
        QStringLiteral("[NaN]"),
        nested(maxWireJsonDepth + 1),
    };
    for (const QString& text : refused) {
        QString error;
        EXPECT_FALSE(readWireJson(text, &error)) << text.left(40).toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.left(40).toStdString();
    }
}

// The offset counts bytes of the text as sent, also past what the reading
// rewrote on the way; the error never quotes the text.
TEST(WireJson, ErrorsTellWhereWithoutQuoting)
{
    const struct {
        QString text;
        QString error;
    } cases[] = {
        {QStringLiteral(R"({"a":1e-400})"), QStringLiteral("illegal number at offset 11")},
        {QStringLiteral("{\"a\":\"\t\",x}"), QStringLiteral("syntax error at offset 9")},
        {QStringLiteral(R"({"code":"73910264)"), QStringLiteral("unterminated string at offset 17")},
        {QStringLiteral(R"({"code":73910264x})"), QStringLiteral("syntax error at offset 16")},
    };
    for (const auto& [text, expected] : cases) {
        QString error;
        EXPECT_FALSE(readWireJson(text, &error));
        EXPECT_EQ(error, expected) << text.toStdString();
    }
}

TEST(WireJson, WritesCompactlyInKeyOrder)
{
    Json message;
    message["type"] = "notice";
    message["text"] = "Back to \"work\" ✓";
    message["seconds"] = 6;
    EXPECT_EQ(wireJsonText(message), QStringLiteral(R"({"type":"notice","text":"Back to \"work\" ✓","seconds":6})"));
    EXPECT_EQ(wireJsonText(Json("\xff")), QStringLiteral("\"\uFFFD\""));
}

}  // namespace
