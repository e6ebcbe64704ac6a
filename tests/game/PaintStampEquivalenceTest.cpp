// The byte stamp of PaintSurface against the plain per-pixel float stamp it replaces.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bench/PaintStampReference.h"
#include "game/PaintTestSupport.h"
#include "games/paint/PaintBlend.h"
#include "games/paint/PaintSurface.h"

using kest::Color;

namespace {

// The integer blend rounds every (stored byte, colour byte, brush alpha) exactly as the float
// expression through the colour accessors does.
TEST(PaintBlend, IntegerFormMatchesFloatFormForEveryByteColour) {
    int mismatches = 0;
    for (unsigned c = 0; c < 256; ++c) {
        const float colour = kest::ByteToChannel(static_cast<uint8_t>(c));
        for (unsigned a = 0; a < 256; ++a) {
            const float f = kest::ByteToChannel(static_cast<uint8_t>(a));
            for (unsigned r = 0; r < 256; ++r) {
                const float old = kest::ByteToChannel(static_cast<uint8_t>(r));
                mismatches += BlendChannelBytes(r, c, a) != kest::ChannelToByte(old + (colour - old) * f);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The stamp's lanes read a byte as a channel through double (byte * (1 / 255), rounded to float):
// that must be the float quotient byte / 255 the colour accessors give, for every byte.
TEST(PaintBlend, ChannelThroughDoubleIsTheFloatQuotient) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<float>(static_cast<double>(b) * (1.0 / 255.0)),
                  kest::ByteToChannel(static_cast<uint8_t>(b)))
            << b;
}

void ExpectSame(const PaintSurface& fast, ReferencePaintSurface& ref, int step) {
    const kest::Texture& t = *fast.DrawingTexture();
    ASSERT_EQ(std::memcmp(t.Data(), ref.texture.Data(), t.ByteSize()), 0)
        << "bytes differ after step " << step;
    ASSERT_EQ(fast.paintedPixelCount(), ref.paintedPixelCount) << "step " << step;
    ASSERT_EQ(fast.playerPixelCount(), ref.playerPixelCount) << "step " << step;
    ASSERT_EQ(fast.aiPixelCount(), ref.aiPixelCount) << "step " << step;
}

// Random stamps and erasures with random brushes, in the side colours (whole 1/255 steps, the integer
// path, four pixels at a time where the machine has SSE2), in colours between the steps (the float
// path) and in colours outside 0..1; over a clear colour of black and over one whose empty pixels
// keep a colour (alpha 0, red, green and blue not), which the stamp blends from.
class PaintStampEquivalence : public testing::TestWithParam<Color> {};

TEST_P(PaintStampEquivalence, SameBytesAndCountsAsThePlainStamp) {
    std::mt19937 rng(77);
    const Color clear = GetParam();
    PaintSurface fast;
    fast.c_color = clear;
    fast.Construct(40, 32);
    ReferencePaintSurface ref(40, 32, clear);
    fast.playerColor = ref.playerColor = {0.8f, 0.4f, 0.2f, 1};
    fast.aiColor = ref.aiColor = {0.6f, 0.4f, 0.4f, 1};
    std::uniform_real_distribution<float> coord(-0.2f, 1.2f), channel(-0.2f, 1.2f);
    std::uniform_int_distribution<int> action(0, 11);
    for (int step = 0; step < 3000; ++step) {
        auto brush = RandomBrush(rng);
        const kest::Vec2 uv{coord(rng), coord(rng)};
        const int a = action(rng);
        const bool player = a % 2 == 0;
        Color colour = player ? fast.playerColor : fast.aiColor;
        if (a >= 8) colour = {channel(rng), channel(rng), channel(rng), 1};
        if (a == 0) {
            fast.RemoveOn(uv, brush.get());
            ref.RemoveOn(uv, *brush);
        } else {
            fast.PaintOn(uv, brush.get(), colour, player);
            ref.PaintOn(uv, *brush, colour, player);
        }
        ExpectSame(fast, ref, step);
    }
}

// Side colours off the 1/255 steps, as the levels' are, stamped again and again around a few spots with
// the game's soft round brushes: pixels fill up with a side's own colour at full alpha, which the stamp
// skips, and pixels of the other side's colour, which it takes over; both must count as the plain stamp
// counts. The third pair lies within the player's take-over distance of each other, so a pixel already
// in the player's colour still counts a take-over under every player stamp.
TEST(PaintStampRepeated, ColoursOffTheByteStepsCountAsThePlainStamp) {
    struct Case {
        Color player, ai;
    };
    const Case cases[] = {
        {{0.05f, 0.45f, 0.95f, 1}, {1.0f, 0.55f, 0.0f, 1}},
        {{0.9f, 0.15f, 0.35f, 1}, {0.25f, 0.75f, 0.3f, 1}},
        {{0.5f, 0.5f, 0.5f, 1}, {0.55f, 0.6f, 0.45f, 1}},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(11);
        PaintSurface fast;
        fast.Construct(48, 40);
        ReferencePaintSurface ref(48, 40, {0, 0, 0, 0});
        fast.playerColor = ref.playerColor = c.player;
        fast.aiColor = ref.aiColor = c.ai;
        const auto small = RoundBrush(13), large = RoundBrush(22);
        std::uniform_real_distribution<float> jitter(-0.08f, 0.08f);
        for (int step = 0; step < 600; ++step) {
            const bool player = step % 3 != 0;
            const kest::Vec2 spot = player ? kest::Vec2{0.4f, 0.5f} : kest::Vec2{0.6f, 0.45f};
            const kest::Vec2 uv{spot.x + jitter(rng), spot.y + jitter(rng)};
            const kest::Texture& brush = player ? *small : *large;
            fast.PaintOn(uv, &brush, player ? c.player : c.ai, player);
            ref.PaintOn(uv, brush, player ? c.player : c.ai, player);
            ExpectSame(fast, ref, step);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ClearColours, PaintStampEquivalence,
                         testing::Values(Color{0, 0, 0, 0}, Color{0.6f, 0.4f, 0.4f, 0}));

}  // namespace
