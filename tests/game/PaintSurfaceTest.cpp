#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "game/PaintTestSupport.h"
#include "games/paint/PaintSurface.h"
#include "runtime/core/Log.h"

using kest::Color;
using kest::PixelRect;

namespace {

constexpr Color RED{1, 0, 0, 1};
constexpr Color GREEN{0, 1, 0, 1};
constexpr Color BLUE{0, 0, 1, 1};
constexpr Color BLACK{0, 0, 0, 1};
// Gives a whole 1/255 step, so an opaque dot stores exactly this byte. The threshold rows rely on
// that, as one byte more or less decides which side owns the pixel.
constexpr Color Red(int byte) {
    return {static_cast<float>(byte) / 255.0f, 0, 0, 1};
}

struct Op {
    bool erase = false;
    float u = 0.5f, v = 0.5f;
    int bw = 1, bh = 1;
    uint8_t alpha = 255;
    Color colour = RED;
    bool player = true;
};
Op Paint(float u, float v, int size, uint8_t alpha, Color colour, bool player) {
    return {false, u, v, size, size, alpha, colour, player};
}
// At 0.5 on 256 pixels a one-pixel brush lands on (128, 128), so successive dots hit the same
// pixel and test who takes it over.
Op PlayerDot(Color c, uint8_t alpha = 255) {
    return Paint(0.5f, 0.5f, 1, alpha, c, true);
}
Op AIDot(Color c) {
    return Paint(0.5f, 0.5f, 1, 255, c, false);
}
Op Erase(float u, float v, int size, uint8_t alpha = 255) {
    return {true, u, v, size, size, alpha, {}, false};
}

struct StampCase {
    const char* name;
    std::vector<Op> ops;
    // Totals of counting events over all ops, not a tally of the pixels now on the surface: an
    // erasure lowers none of them, and repeated take-overs can push one side below zero.
    int painted, player, ai;
    int px, py;  // a pixel checked after the ops
    std::array<uint8_t, 4> rgba;
    // An empty rectangle means the row does not check the upload; it does not claim that nothing
    // was recorded.
    PixelRect upload{};  // what the last operation records for the upload
    // A take-over is judged by how close the stored pixel is to the other side's colour set here,
    // not by who painted it. The threshold rows make that colour black to get simple distances.
    Color playerColor = RED;
    Color aiColor = BLUE;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing row would be
// printed as raw bytes.
void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.name;
}

void Apply(PaintSurface& s, const Op& op) {
    auto brush = SolidBrush(op.bw, op.bh, op.alpha);
    if (op.erase) {
        s.RemoveOn({op.u, op.v}, brush.get());
    } else {
        s.PaintOn({op.u, op.v}, brush.get(), op.colour, op.player);
    }
}

// Finite, so it is not refused as a bad number, yet times 256 it is about 2.6e32, far outside what
// an int holds.
const float FAR = 1e30f;

// An 8-wide brush starts 4 pixels before its centre, so u = 1 asks for columns 252..259, of which
// 252..255 exist: 4 x 8 = 32 pixels. At u = v = 0 it asks for -4..3 and keeps 0..3 on both axes,
// 16 pixels. In AlphaSaturatesAt255 red goes from 200 to 200 + 55 * 200 / 255 = 243, while alpha
// adds up to 400 and stops at 255.
const StampCase STAMP_CASES[] = {
    // An 8 x 8 brush at the centre covers 124..131: the recorded rectangle is exactly that and all 64 count.
    {"CentreCoversPixels124To131",
     {Paint(0.5f, 0.5f, 8, 255, RED, true)},
     64,
     64,
     0,
     124,
     131,
     {255, 0, 0, 255},
     {124, 124, 8, 8}},
    {"RightEdgeAtUOneKeepsColumns252To255",
     {Paint(1.0f, 0.5f, 8, 255, RED, true)},
     32,
     32,
     0,
     255,
     124,
     {255, 0, 0, 255},
     {252, 124, 4, 8}},
    {"CornerClipsBothAxes",
     {Paint(0.0f, 0.0f, 8, 255, BLUE, false)},
     16,
     0,
     16,
     0,
     0,
     {0, 0, 255, 255},
     {0, 0, 4, 4}},
    {"FullyOutsidePaintsNothing",
     {Paint(-0.5f, 0.5f, 8, 255, RED, true)},
     0,
     0,
     0,
     0,
     128,
     {0, 0, 0, 0}},
    {"FarOffCoordinatePaintsNothing",
     {Paint(FAR, -FAR, 8, 255, RED, true)},
     0,
     0,
     0,
     255,
     0,
     {0, 0, 0, 0}},
    {"ZeroAlphaOverEmptyCountsNothing", {PlayerDot(RED, 0)}, 0, 0, 0, 128, 128, {0, 0, 0, 0}},
    {"PartialAlphaOverEmptyPaints",
     {PlayerDot(RED, 128)},
     1,
     1,
     0,
     128,
     128,
     {128, 0, 0, 128},
     {128, 128, 1, 1}},
    {"AlphaSaturatesAt255",
     {PlayerDot(RED, 200), PlayerDot(RED, 200)},
     1,
     1,
     0,
     128,
     128,
     {243, 0, 0, 255}},
    {"SameSideRepaintChangesColourOnly",
     {PlayerDot(RED), PlayerDot(GREEN)},
     1,
     1,
     0,
     128,
     128,
     {0, 255, 0, 255}},
    {"PlayerTakesPixelInAIColour",
     {AIDot(BLUE), PlayerDot(RED)},
     1,
     1,
     0,
     128,
     128,
     {255, 0, 0, 255}},
    // Squared distances to black: 114 -> 0.1999, 115 -> 0.2034, 100 -> 0.1538, 80 -> 0.0984, 81 -> 0.1009.
    {"PlayerTakesBelow0_2",
     {AIDot(Red(114)), PlayerDot(RED)},
     1,
     1,
     0,
     128,
     128,
     {255, 0, 0, 255},
     {},
     RED,
     BLACK},
    {"PlayerLeavesAt0_2OrMoreButStillBlends",
     {AIDot(Red(115)), PlayerDot(RED)},
     1,
     0,
     1,
     128,
     128,
     {255, 0, 0, 255},
     {},
     RED,
     BLACK},
    {"PlayerTakesBetweenThresholds",
     {AIDot(Red(100)), PlayerDot(RED)},
     1,
     1,
     0,
     128,
     128,
     {255, 0, 0, 255},
     {},
     RED,
     BLACK},
    {"AILeavesBetweenThresholds",
     {PlayerDot(Red(100)), AIDot(BLUE)},
     1,
     1,
     0,
     128,
     128,
     {0, 0, 255, 255},
     {},
     BLACK,
     BLUE},
    {"AITakesBelow0_1",
     {PlayerDot(Red(80)), AIDot(BLUE)},
     1,
     0,
     1,
     128,
     128,
     {0, 0, 255, 255},
     {},
     BLACK,
     BLUE},
    {"AILeavesAt0_1OrMore",
     {PlayerDot(Red(81)), AIDot(BLUE)},
     1,
     1,
     0,
     128,
     128,
     {0, 0, 255, 255},
     {},
     BLACK,
     BLUE},
    // Partial alpha leaves the pixel near the computer's colour (squared distance 0.126 after the first
    // stamp), so the second stamp takes it over again; after it the pixel is 0.385 away and the third
    // counts nothing. The counters count take-over events: player 2, computer -1.
    {"RepeatedPartialTakeOverCountsEachTime",
     {AIDot(BLUE), PlayerDot(RED, 64), PlayerDot(RED, 64), PlayerDot(RED, 64)},
     1,
     2,
     -1,
     128,
     128,
     {148, 0, 107, 255}},
    {"EraseClearsPixelsAndKeepsCounts",
     {Paint(0.5f, 0.5f, 8, 255, RED, true), Erase(0.5f, 0.5f, 8)},
     64,
     64,
     0,
     124,
     124,
     {0, 0, 0, 0},
     {124, 124, 8, 8}},
    {"PartialEraseClearsOnlyCoveredPixels",
     {Paint(0.5f, 0.5f, 8, 255, BLUE, false), Erase(0.5f, 0.5f, 4)},
     64,
     0,
     64,
     126,
     126,
     {0, 0, 0, 0},
     {126, 126, 4, 4}},
    {"EraseSkipsZeroAlphaBrushPixels",
     {Paint(0.5f, 0.5f, 8, 255, RED, true), Erase(0.5f, 0.5f, 8, 0)},
     64,
     64,
     0,
     124,
     124,
     {255, 0, 0, 255}},
    {"ErasedPixelCountsAsEmptyAgain",
     {Paint(0.5f, 0.5f, 8, 255, RED, true), Erase(0.5f, 0.5f, 8), Paint(0.5f, 0.5f, 8, 255, BLUE, false)},
     128,
     64,
     64,
     124,
     124,
     {0, 0, 255, 255}},
};

class StampTable : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampTable, CountsPixelsAndRecordsTheUpload) {
    const StampCase& c = GetParam();
    PaintSurface s;
    s.Construct(256, 256);
    s.playerColor = c.playerColor;
    s.aiColor = c.aiColor;
    // Replays all but the last op. A row needs at least one op, because back() is called below.
    for (size_t k = 0; k + 1 < c.ops.size(); ++k) Apply(s, c.ops[k]);
    // Construct leaves the whole texture pending and earlier ops add to it; taking that away here
    // leaves only the last op's rectangle to compare.
    s.DrawingTexture()->TakePendingUpload();
    Apply(s, c.ops.back());

    EXPECT_EQ(s.paintedPixelCount(), c.painted);
    EXPECT_EQ(s.playerPixelCount(), c.player);
    EXPECT_EQ(s.aiPixelCount(), c.ai);
    const uint8_t* p = s.DrawingTexture()->Row(c.py) + c.px * 4;
    EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}), c.rgba);
    if (!c.upload.Empty()) {
        EXPECT_EQ(s.DrawingTexture()->PendingUpload(), c.upload);
    }
}

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(PaintSurface, StampTable, ::testing::ValuesIn(STAMP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaintSurface, ConstructStartsEmptyAndOverAgain) {
    PaintSurface s;
    s.c_color = {0, 0, 0, 0};
    s.Construct(256, 256);
    EXPECT_TRUE(s.isEnabled);
    EXPECT_EQ(s.totalPixelCount(), 65536);
    EXPECT_EQ(s.DrawingTexture()->PendingUpload(), (PixelRect{0, 0, 256, 256}));

    auto brush = SolidBrush(8, 8, 255);
    s.PaintOn({0.5f, 0.5f}, brush.get(), RED, true);
    s.PaintOn({0.1f, 0.1f}, brush.get(), BLUE, false);
    s.PaintOn({0.1f, 0.9f}, brush.get(), BLUE, false);
    // The three stamps neither overlap nor touch an edge, so each counts 64: 192 in all, 64 for
    // the player and 128 for the computer.
    EXPECT_FLOAT_EQ(s.paintRate(), 192.0f / 65536.0f);
    EXPECT_FLOAT_EQ(s.playerPaintRate(), 64.0f / 65536.0f);
    EXPECT_FLOAT_EQ(s.AIPaintRate(), 128.0f / 65536.0f);

    s.Construct(16, 8);
    EXPECT_EQ(s.paintedPixelCount(), 0);
    EXPECT_EQ(s.DrawingTexture()->Width(), 16);
    EXPECT_EQ(s.textureHeight(), 8);
}

TEST(PaintSurface, DisabledOrUnbuiltSurfaceIgnoresStampsAndErasures) {
    auto brush = SolidBrush(8, 8, 255);
    PaintSurface unbuilt;
    unbuilt.isEnabled = true;  // no texture yet: still nothing happens
    unbuilt.PaintOn({0.5f, 0.5f}, brush.get(), RED, true);
    EXPECT_EQ(unbuilt.paintedPixelCount(), 0);

    PaintSurface s;
    s.Construct(64, 64);
    s.PaintOn({0.5f, 0.5f}, brush.get(), RED, true);
    s.isEnabled = false;
    s.PaintOn({0.2f, 0.2f}, brush.get(), RED, true);
    s.RemoveOn({0.5f, 0.5f}, brush.get());
    // Still the first stamp alone; the second, at pixels 8..15, would have made this 128.
    EXPECT_EQ(s.playerPixelCount(), 64);
    EXPECT_EQ(s.DrawingTexture()->Row(32)[32 * 4 + 3], 255);
}

TEST(PaintSurface, MisuseIsLoggedAndSkipped) {
    kest::LogCapture cap;
    PaintSurface s;
    s.Construct(0, 256);
    EXPECT_TRUE(
        cap.Contains(kest::LogLevel::Error,
                     "PaintSurface.Construct needs sizes from 1 to 8192, got 0 x 256; the call is skipped"));
    EXPECT_FALSE(s.isEnabled);

    s.Construct(32, 32);
    auto brush = SolidBrush(4, 4, 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    s.PaintOn({0.5f, 0.5f}, nullptr, RED, true);
    s.PaintOn({nan, 0.5f}, brush.get(), RED, true);
    s.PaintOn({0.5f, 0.5f}, brush.get(), {nan, 0, 0, 1}, true);
    s.RemoveOn({0.5f, 0.5f}, nullptr);
    s.RemoveOn({0.5f, std::numeric_limits<float>::infinity()}, brush.get());
    EXPECT_TRUE(
        cap.Contains(kest::LogLevel::Error, "PaintArea.PaintOn needs a brush texture; the stamp is skipped"));
    EXPECT_TRUE(
        cap.Contains(kest::LogLevel::Error,
                     "PaintArea.PaintOn got a texture coordinate or colour that is not a finite number; the "
                     "stamp is skipped"));
    EXPECT_TRUE(cap.Contains(kest::LogLevel::Error,
                             "PaintArea.RemoveOn needs a brush texture; the erasure is skipped"));
    EXPECT_TRUE(
        cap.Contains(kest::LogLevel::Error,
                     "PaintArea.RemoveOn got a texture coordinate that is not a finite number; the erasure "
                     "is skipped"));
    // Construct gives one error, PaintOn three and RemoveOn two. The count also shows that both
    // non-finite PaintOn calls were logged, which the single text check above cannot tell.
    EXPECT_EQ(cap.Count(kest::LogLevel::Error), 6u);
    EXPECT_EQ(s.paintedPixelCount(), 0);
}

// The brush's alpha is remembered, but a brush rewritten and applied is read again.
TEST(PaintSurface, BrushChangedInPlaceIsReadAgainAfterApply) {
    PaintSurface s;
    s.Construct(64, 64);
    auto brush = SolidBrush(4, 4, 255);
    s.PaintOn({0.25f, 0.25f}, brush.get(), RED, true);
    brush->Fill({1, 1, 1, 0});
    brush->Apply();
    s.PaintOn({0.75f, 0.75f}, brush.get(), RED, true);
    // Only the first stamp counts. Had the old alpha of 255 been used, the second, on untouched
    // pixels, would have made this 32.
    EXPECT_EQ(s.paintedPixelCount(), 16);
}

}  // namespace
