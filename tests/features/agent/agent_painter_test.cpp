#include "features/agent/agent_painter.h"

#include "pixel_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace probe;

namespace {

enum class Lid { none, slanted, straight };
enum class Brows { none, alarmed, worried, raised, raisedHigher };
enum class Prop { none, sunglasses, sweatDrop, notes, tears };

// What each mood should look like, straight from the figure's description.
struct Look {
    AgentMood mood;
    double pupil;  // radius as a share of the eye's radius
    Lid lid;
    Brows brows;
    Prop prop;
};

const Look looks[] = {
    {AgentMood::greeting, 0.34, Lid::none, Brows::none, Prop::none},
    {AgentMood::listening, 0.34, Lid::none, Brows::none, Prop::none},
    {AgentMood::gettingReady, 0.3, Lid::none, Brows::none, Prop::none},
    {AgentMood::locked, 0.3, Lid::none, Brows::none, Prop::none},
    {AgentMood::deepFocus, 0.2, Lid::slanted, Brows::none, Prop::sunglasses},
    {AgentMood::suspicious, 0.2, Lid::slanted, Brows::none, Prop::sunglasses},
    {AgentMood::phone, 0.18, Lid::none, Brows::alarmed, Prop::none},
    {AgentMood::away, 0.3, Lid::straight, Brows::worried, Prop::sweatDrop},
    {AgentMood::cheering, 0.38, Lid::none, Brows::none, Prop::notes},
    {AgentMood::proud, 0.38, Lid::none, Brows::none, Prop::notes},
    {AgentMood::sad, 0.3, Lid::straight, Brows::worried, Prop::tears},
    {AgentMood::impressed, 0.42, Lid::none, Brows::raised, Prop::none},
    {AgentMood::amazed, 0.5, Lid::none, Brows::raisedHigher, Prop::none},
    {AgentMood::assuring, 0.3, Lid::none, Brows::none, Prop::none},
    {AgentMood::moonwalk, 0.3, Lid::none, Brows::none, Prop::none},
};

constexpr double pi = std::numbers::pi;
constexpr double r = 0.19;
const QPointF leftEye(0.34, 0.26);
const QPointF rightEye(0.66, 0.28);
const double eyeLine = std::atan2(0.28 - 0.26, 0.66 - 0.34);

// A point of an eye, in eye radii from its centre.
QPointF inEye(QPointF eye, double dx, double dy)
{
    return eye + QPointF(dx * r, dy * r);
}

bool squints(const Look& look)
{
    return look.lid == Lid::slanted;
}

// Squinting pupils move down and towards the middle of the face.
QPointF pupilCentre(const Look& look, QPointF eye)
{
    if (!squints(look))
        return eye;
    return inEye(eye, eye == leftEye ? 0.26 : -0.26, 0.2);
}

// White seen through a lens at its middle: half way between the two tints, over white.
QColor whiteThroughLens()
{
    const QColor top = QColor::fromRgba(0x991B2530);
    const QColor bottom = QColor::fromRgba(0x66344656);
    const double alpha = (top.alphaF() + bottom.alphaF()) / 2;
    const auto channel = [alpha](int a, int b) { return qRound((a + b) / 2.0 * alpha + 255 * (1 - alpha)); };
    return QColor(channel(top.red(), bottom.red()), channel(top.green(), bottom.green()),
                  channel(top.blue(), bottom.blue()));
}

bool isReddish(const QColor& c)
{
    return c.red() - c.green() >= 60 && c.red() - c.blue() >= 60;
}

bool closeTo(const QColor& c, const QColor& expected, int tolerance)
{
    return within(c, expected.rgba(), tolerance);
}

class MoodDrawing : public ::testing::TestWithParam<Look> {
protected:
    const Look& look() const { return GetParam(); }
    QColor at(QPointF point) const { return colourAt(_image, point); }

    QImage _image = render(GetParam().mood);
};

TEST_P(MoodDrawing, PupilCentresAreInk)
{
    for (const QPointF eye : {leftEye, rightEye}) {
        const QColor pupil = at(pupilCentre(look(), eye));
        if (squints(look())) {  // seen through the dark lens
            EXPECT_TRUE(pupil.red() < 60 && pupil.green() < 60 && pupil.blue() < 60 && pupil.alpha() == 255)
                << ::testing::PrintToString(pupil);
        } else {
            EXPECT_PRED1(isInk, pupil);
        }
    }
}

TEST_P(MoodDrawing, HighlightIsWhiteExceptForThePhone)
{
    for (const QPointF eye : {leftEye, rightEye}) {
        const QPointF centre = pupilCentre(look(), eye);
        const QColor glint = at(centre + QPointF(-0.3 * look().pupil * r, -0.35 * look().pupil * r));
        if (look().mood == AgentMood::phone) {
            EXPECT_PRED1(isInk, glint);
        } else if (squints(look())) {
            EXPECT_GT(glint.lightness(), at(centre).lightness() + 60);
        } else {
            EXPECT_PRED1(isWhite, glint);
        }
    }
}

TEST_P(MoodDrawing, OnlyThePhoneHasRedSpokesAndSlitPupils)
{
    const bool phone = look().mood == AgentMood::phone;
    // A spoke of each eye, half way out: the left eye's at 180°, the right eye's
    // turned one radian further than its 120° one.
    const QPointF leftSpoke = inEye(leftEye, 0.7 * std::cos(pi), 0.7 * std::sin(pi));
    const QPointF rightSpoke = inEye(rightEye, 0.7 * std::cos(2 * pi / 3 + 1), 0.7 * std::sin(2 * pi / 3 + 1));
    EXPECT_EQ(isReddish(at(leftSpoke)), phone);
    EXPECT_EQ(isReddish(at(rightSpoke)), phone);

    for (const QPointF eye : {leftEye, rightEye}) {
        if (phone) {
            // Tall and narrow: ink above and below the centre, white beside it.
            EXPECT_PRED1(isInk, at(inEye(eye, 0, -0.3)));
            EXPECT_PRED1(isInk, at(inEye(eye, 0, 0.3)));
            EXPECT_PRED1(isWhite, at(inEye(eye, -0.2, 0)));
            EXPECT_PRED1(isWhite, at(inEye(eye, 0.2, 0)));
        } else if (!squints(look())) {
            EXPECT_PRED1(isInk, at(inEye(eye, -0.2, 0)));
            EXPECT_PRED1(isInk, at(inEye(eye, 0.2, 0)));
        }
    }
}

TEST_P(MoodDrawing, LidsAndSunglasses)
{
    const bool sunglasses = look().prop == Prop::sunglasses;
    const double f = 0.11 * r;
    const QPointF leftLens = leftEye - f * QPointF(std::cos(eyeLine), std::sin(eyeLine));
    if (sunglasses) {
        EXPECT_PRED3(closeTo, at(leftLens), whiteThroughLens(), 10);
    } else {
        EXPECT_FALSE(closeTo(at(leftLens), whiteThroughLens(), 30));
    }

    // The top of the right eye lies outside the lens: any lid shows there.
    const QColor top = at(inEye(rightEye, 0, -0.88));
    if (look().lid == Lid::none) {
        EXPECT_PRED1(isWhite, top);
    } else {
        EXPECT_PRED2(isColour, top, lid);
    }

    // Its outer side under the straight lid's edge: the slanted lid rises there
    // and leaves the eye open, seen through the lens.
    const QColor outer = at(inEye(rightEye, 0.7, -0.35));
    switch (look().lid) {
    case Lid::none: EXPECT_PRED1(isWhite, outer); break;
    case Lid::straight: EXPECT_PRED2(isColour, outer, lid); break;
    case Lid::slanted: EXPECT_PRED3(closeTo, outer, whiteThroughLens(), 20); break;
    }
}

TEST_P(MoodDrawing, TearsSweatDropAndNotes)
{
    const auto isDrop = [](const QColor& c) { return isColour(c, drop); };
    EXPECT_EQ(isDrop(at({0.26, 0.49})), look().prop == Prop::tears);
    EXPECT_EQ(isDrop(at({0.74, 0.49})), look().prop == Prop::tears);
    EXPECT_EQ(isDrop(at({0.8, 0.14})), look().prop == Prop::sweatDrop);

    // Note n has its foot at (0.14 + 0.03 n − 0.03 sin(nπ/3), 0.42 − 0.22 n/3) and
    // its head 0.012 to the left of the foot; the first stem rises 0.045 from its foot.
    const auto head = [](int n) {
        return QPointF(0.14 + 0.03 * n - 0.03 * std::sin(n / 3.0 * pi) - 0.012, 0.42 - 0.22 * n / 3.0);
    };
    const QPointF firstStem(0.14, 0.42 - 0.0225);
    const bool notes = look().prop == Prop::notes;
    EXPECT_EQ(isInk(at(head(0))), notes);
    EXPECT_EQ(isInk(at(head(1))), notes);
    EXPECT_EQ(isInk(at(firstStem)), notes);
    if (notes) {  // the third note sits on the eye's outline, which is ink anyway
        EXPECT_PRED1(isInk, at(head(2)));
    }
}

TEST_P(MoodDrawing, BrowsOnlyForFiveMoods)
{
    // A point on the left brow of each kind, clear of everything else a mood draws.
    const std::pair<Brows, QPointF> browPoints[] = {
        {Brows::alarmed, {0.21, 0.0825}},
        {Brows::worried, {0.298, 0.0955}},
        {Brows::raised, {0.201, 0.07}},
        {Brows::raisedHigher, {0.201, 0.045}},
    };
    for (const auto& [kind, point] : browPoints) {
        SCOPED_TRACE(static_cast<int>(kind));
        if (look().brows == kind) {
            EXPECT_PRED1(isInk, at(point));
        } else if (look().brows == Brows::none) {
            EXPECT_FALSE(isInk(at(point)));
        }
    }
}

TEST_P(MoodDrawing, DarkThemeChangesOnlyTheLimbs)
{
    const QImage dark = render(look().mood, true);
    const QPointF leg(0.5 - (0.075 + 0.09375) / 2, 0.86);
    EXPECT_PRED1(isInk, at(leg));
    EXPECT_PRED2(isColour, colourAt(dark, leg), darkLimbs);
    // Outlines stay ink: the body's at its widest, the right eye's at its top.
    for (const QPointF outline : {QPointF(0.33, 0.73), inEye(rightEye, 0, -1)}) {
        EXPECT_PRED1(isInk, at(outline));
        EXPECT_PRED1(isInk, colourAt(dark, outline));
    }

    // Wherever the two differ, they differ only by some share of a limb's colour
    // change: nothing but arms and legs may have moved.
    const QColor from = QColor::fromRgba(ink);
    const QColor to = QColor::fromRgba(darkLimbs);
    const int spans[3] = {to.red() - from.red(), to.green() - from.green(), to.blue() - from.blue()};
    int changed = 0;
    for (int y = 0; y < side; ++y) {
        const auto* light = reinterpret_cast<const QRgb*>(_image.constScanLine(y));
        const auto* shaded = reinterpret_cast<const QRgb*>(dark.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            if (light[x] == shaded[x])
                continue;
            ++changed;
            const int deltas[3] = {qRed(shaded[x]) - qRed(light[x]), qGreen(shaded[x]) - qGreen(light[x]),
                                   qBlue(shaded[x]) - qBlue(light[x])};
            const double share = double(deltas[0] + deltas[1] + deltas[2]) / (spans[0] + spans[1] + spans[2]);
            ASSERT_LE(std::abs(qAlpha(shaded[x]) - qAlpha(light[x])), 1) << x << "," << y;
            for (int c = 0; c < 3; ++c)
                ASSERT_LE(std::abs(deltas[c] - share * spans[c]), 4) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 500);
}

INSTANTIATE_TEST_SUITE_P(EveryMood, MoodDrawing, ::testing::ValuesIn(looks),
                         [](const ::testing::TestParamInfo<Look>& param) {
                             return agentMoodName(param.param.mood).toStdString();
                         });

TEST(MoodTable, CoversEveryMoodInOrder)
{
    ASSERT_EQ(std::size(looks), allAgentMoods.size());
    for (std::size_t i = 0; i < allAgentMoods.size(); ++i)
        EXPECT_EQ(looks[i].mood, allAgentMoods[i]);
}

// ---- Holiday season ----------------------------------------------------------

// The santa scale shrinks the figure by 0.82 about its bottom centre.
QPointF santaScaled(QPointF p)
{
    return {0.5 + (p.x() - 0.5) * 0.82, 1 + (p.y() - 1) * 0.82};
}

// A point well inside the red of the hat: (−0.05, −0.12) in the hat's frame,
// which sits at (0.49, 0.085) turned by the eye line's angle less 0.1.
QPointF insideTheHat()
{
    const double turn = eyeLine - 0.1;
    const QPointF local(-0.05, -0.12);
    const QPointF turned(local.x() * std::cos(turn) - local.y() * std::sin(turn),
                         local.x() * std::sin(turn) + local.y() * std::cos(turn));
    return santaScaled(QPointF(0.49, 0.085) + turned);
}

TEST(SantaSeason, EndsAtTheFirstMomentOf2027)
{
    EXPECT_TRUE(santaSeason(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999))));
    EXPECT_FALSE(santaSeason(QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
    EXPECT_TRUE(santaSeason(QDateTime(QDate(2019, 7, 1), QTime(12, 0))));
}

TEST(SantaSeason, HatAndSmallerFigureOnNewYearsEveOnly)
{
    const ManualClock eve(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
    const QImage festive = render(AgentMood::greeting, false, eve);
    EXPECT_PRED2(isColour, colourAt(festive, insideTheHat()), hatRed);
    EXPECT_PRED1(isInk, colourAt(festive, santaScaled(leftEye)));
    EXPECT_PRED1(isInk, colourAt(festive, santaScaled(rightEye)));
    EXPECT_FALSE(isInk(colourAt(festive, leftEye)));

    const ManualClock newYear(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    const QImage plain = render(AgentMood::greeting, false, newYear);
    EXPECT_FALSE(within(colourAt(plain, insideTheHat()), hatRed, 60));
    EXPECT_PRED1(isInk, colourAt(plain, leftEye));
    EXPECT_PRED1(isInk, colourAt(plain, rightEye));
    EXPECT_EQ(plain, render(AgentMood::greeting, false, offSeason()));
}

}  // namespace
