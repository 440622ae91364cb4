#include "features/agent/agent_view.h"

#include "pixel_probe.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

using namespace probe;

namespace {

QImage grabbed(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// ---- AgentView -----------------------------------------------------------------

class MirroredView : public ::testing::TestWithParam<AgentMood> {};

TEST_P(MirroredView, IsThePlainViewFlipped)
{
    // The holiday hat leans, so the season makes the picture lopsided enough to tell.
    // Drawing under a flip may round a few edge pixels differently, by a shade.
    const ManualClock eve(QDateTime(QDate(2026, 12, 31), QTime(20, 0)));
    AgentView plain(GetParam(), side);
    AgentView mirrored(GetParam(), side, true);
    plain.setClock(eve);
    mirrored.setClock(eve);

    const QImage expected = grabbed(plain).mirrored(true, false);
    const QImage actual = grabbed(mirrored);
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_NE(expected, grabbed(plain));
    int off = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(e)) > 6 || std::abs(qGreen(a) - qGreen(e)) > 6 ||
                std::abs(qBlue(a) - qBlue(e)) > 6 || std::abs(qAlpha(a) - qAlpha(e)) > 6)
                ++off;
        }
    EXPECT_EQ(off, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMood, MirroredView, ::testing::ValuesIn(allAgentMoods),
                         [](const ::testing::TestParamInfo<AgentMood>& param) {
                             return agentMoodName(param.param).toStdString();
                         });

TEST(AgentViewTheme, DarkPaletteLightensTheLimbs)
{
    const QPointF leg(0.5 - (0.075 + 0.09375) / 2, 0.86);
    AgentView view(AgentMood::locked, side);
    view.setClock(offSeason());
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF2, 0xEC));
    view.setPalette(palette);
    EXPECT_FALSE(view.isDark());
    EXPECT_PRED1(isInk, colourAt(grabbed(view), leg));

    palette.setColor(QPalette::Window, QColor(0x1E, 0x22, 0x20));
    view.setPalette(palette);
    EXPECT_TRUE(view.isDark());
    EXPECT_PRED2(isColour, colourAt(grabbed(view), leg), darkLimbs);
}

// ---- AgentSpeaking -------------------------------------------------------------

struct SpeechChange {
    const char* name;
    AgentMood mood;
    const char* headline;
    const char* detail;
    bool crossFades;
};

constexpr AgentMood firstMood = AgentMood::greeting;
constexpr const char* firstHeadline = "Right. What are we on?";
constexpr const char* firstDetail = "Pick a length and tell me what you're studying.";

const SpeechChange speechChanges[] = {
    {"headline", firstMood, "Back again.", firstDetail, true},
    {"mood", AgentMood::listening, firstHeadline, firstDetail, true},
    {"detail", firstMood, firstHeadline, "3 sessions finished so far.", false},
    {"nothing", firstMood, firstHeadline, firstDetail, false},
};

class SpeakingChange : public ::testing::TestWithParam<SpeechChange> {
protected:
    static void place(AgentSpeaking& speaking)
    {
        speaking.figure()->setClock(offSeason());
        speaking.resize(380, 260);
        speaking.show();
    }
    static QImage lines(AgentSpeaking& speaking)
    {
        auto* block = speaking.findChild<QWidget*>(QStringLiteral("agentLines"));
        return block ? grabbed(*block) : QImage();
    }
};

TEST_P(SpeakingChange, CrossFadesOnlyOnANewMoodOrHeadline)
{
    const SpeechChange& change = GetParam();
    AgentSpeaking speaking(firstMood, QString::fromUtf8(firstHeadline), QString::fromUtf8(firstDetail), 120);
    place(speaking);
    AgentSpeaking settled(change.mood, QString::fromUtf8(change.headline), QString::fromUtf8(change.detail), 120);
    place(settled);
    const QImage before = lines(speaking);
    const QImage after = lines(settled);
    ASSERT_FALSE(before.isNull());

    speaking.say(change.mood, QString::fromUtf8(change.headline), QString::fromUtf8(change.detail));
    EXPECT_EQ(speaking.mood(), change.mood);
    EXPECT_EQ(speaking.headline(), QString::fromUtf8(change.headline));
    EXPECT_EQ(speaking.detail(), QString::fromUtf8(change.detail));
    EXPECT_EQ(speaking.isCrossFading(), change.crossFades);
    if (change.crossFades) {
        // The fade starts from the old lines and ends on the new ones.
        EXPECT_EQ(lines(speaking), before);
        ASSERT_TRUE(waitUntil([&] { return !speaking.isCrossFading(); }, 5 * AgentSpeaking::crossFadeMs));
    }
    EXPECT_EQ(lines(speaking), after);
}

INSTANTIATE_TEST_SUITE_P(Changes, SpeakingChange, ::testing::ValuesIn(speechChanges),
                         [](const ::testing::TestParamInfo<SpeechChange>& param) { return param.param.name; });

// Placed at its own width, as the screens centre it: a shorter line coming in
// must not squeeze the longer one going out until the fade is over.
TEST(AgentSpeakingWidth, FitsBothLinesWhileTheyCrossFade)
{
    AgentSpeaking speaking(firstMood, QString::fromUtf8(firstHeadline), QString::fromUtf8(firstDetail), 120);
    const int before = speaking.sizeHint().width();
    speaking.say(AgentMood::cheering, QStringLiteral("Short."), QStringLiteral("Fine."));
    ASSERT_TRUE(speaking.isCrossFading());
    EXPECT_EQ(speaking.sizeHint().width(), before);
    ASSERT_TRUE(waitUntil([&] { return !speaking.isCrossFading(); }, 5 * AgentSpeaking::crossFadeMs));
    EXPECT_LT(speaking.sizeHint().width(), before);
}

// ---- Splash eyelids -------------------------------------------------------------

QImage splash(const QString& picture, qreal blink)
{
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    if (!picture.isEmpty()) {
        const QImage art(QStringLiteral(QUORVEL_SOURCE_DIR "/assets/") + picture);
        EXPECT_FALSE(art.isNull()) << picture.toStdString();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, side, side), art);
    }
    EyelidPainter(blink).paint(painter, QSizeF(side, side));
    return canvas;
}

// A point of an eye oval, in its half-widths and half-heights from its centre,
// as a fraction of the picture.
QPointF inOval(const QRectF& oval, qreal dx, qreal dy)
{
    return (oval.center() + QPointF(dx * oval.width() / 2, dy * oval.height() / 2)) / side;
}

const std::array<QRectF, 2> ovals = EyelidPainter::eyeOvals(side);

TEST(SplashEyelids, OvalsAreWhereTheSplashExpectsThem)
{
    EXPECT_EQ(ovals[0], QRectF((0.3716 - 0.1773) * side, (0.4463 - 0.142) * side, 2 * 0.1773 * side, 2 * 0.142 * side));
    EXPECT_EQ(ovals[1], QRectF((0.6617 - 0.0924) * side, (0.43 - 0.1026) * side, 2 * 0.0924 * side, 2 * 0.1026 * side));
}

TEST(SplashEyelids, BlinkOfAHundredthOrLessDrawsNothing)
{
    QImage blank(side, side, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    for (const qreal blink : {0.0, 0.005, 0.01})
        EXPECT_EQ(splash({}, blink), blank) << blink;
    EXPECT_NE(splash({}, 0.02), blank);
}

class SplashPicture : public ::testing::TestWithParam<const char*> {
protected:
    QString picture() const { return QString::fromLatin1(GetParam()); }
};

TEST_P(SplashPicture, EyesLieExactlyUnderTheOvals)
{
    const QImage open = splash(picture(), 0);
    for (std::size_t i = 0; i < ovals.size(); ++i) {
        SCOPED_TRACE(i);
        const QRectF& oval = ovals[i];
        const qreal outwards = i == 0 ? -1 : 1;  // away from the other eye
        EXPECT_PRED1(isInk, colourAt(open, inOval(oval, 0, 0)));  // the pupil
        for (const QPointF edge : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
            EXPECT_PRED1(isInk, colourAt(open, inOval(oval, edge.x(), edge.y())));  // the outline
            EXPECT_PRED1(isWhite, colourAt(open, inOval(oval, 0.8 * edge.x(), 0.8 * edge.y())));
        }
        EXPECT_FALSE(isWhite(colourAt(open, inOval(oval, 1.3 * outwards, 0))));
        EXPECT_FALSE(isWhite(colourAt(open, inOval(oval, 0, 1.3))));
    }
}

TEST_P(SplashPicture, LidsCloseFromTheTopAndCoverBothOvalsAtOne)
{
    const QImage half = splash(picture(), 0.5);
    const QImage closed = splash(picture(), 1);
    for (const QRectF& oval : ovals) {
        EXPECT_PRED2(isColour, colourAt(half, inOval(oval, 0, -0.5)), splashLid);
        EXPECT_PRED1(isWhite, colourAt(half, inOval(oval, 0, 0.6)));
        for (int row = -9; row <= 9; ++row)
            for (int column = -9; column <= 9; ++column) {
                const qreal dx = column / 10.0;
                const qreal dy = row / 10.0;
                if (dx * dx + dy * dy > 0.95 * 0.95)
                    continue;
                const QColor seen = colourAt(closed, inOval(oval, dx, dy));
                EXPECT_TRUE(isColour(seen, splashLid) || isInk(seen)) << dx << "," << dy;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(BothPictures, SplashPicture, ::testing::Values("agent_art.png", "agent_art_santa.png"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).substr(0, std::string(param.param).find('.'));
                         });

}  // namespace
