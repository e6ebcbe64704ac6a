#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include "TempDir.h"
#include "app/CommandLine.h"
#include "app/Host.h"
#include "render/gl/GlProbe.h"
#include "runtime/core/Log.h"

using namespace kest;

namespace {

TEST(WindowHost, OffscreenRunWritesTheLastFrameAsAPng) {
    if (auto why = test::OffscreenGlMissing()) GTEST_SKIP() << *why;
    TempDir dir;
    AppOptions o;
    o.offscreen = true;
    o.mute = true;
    // A fixed number of frames makes the run end by itself, as nobody is there to close it.
    o.frames = 3;
    o.windowWidth = 200;
    o.windowHeight = 300;
    o.dataDir = dir.path / "data";
    o.screenshot = dir.path / "shots" / "out.png";
    ASSERT_EQ(RunWindowed(o), 0);
    // stbi_info reads just the image header, which is enough to prove that the file is an image of
    // the window's size.
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info(o.screenshot.string().c_str(), &w, &h, &n)) << "no PNG at " << o.screenshot;
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 300);
}

TEST(WindowHost, LandscapeDrawablesLetterboxThePortraitGame) {
    const struct {
        int w, h;
        PixelRect game;
    } cases[] = {
        {540, 960, {0, 0, 540, 960}},       // portrait 9:16 fills it
        {1080, 2400, {0, 0, 1080, 2400}},   // a taller phone too
        {1920, 1080, {656, 0, 608, 1080}},  // landscape: a centred 9:16 column
        {768, 1024, {0, 0, 768, 1024}},     // 3:4 still fills it
        {1000, 1000, {218, 0, 563, 1000}},  // square
        {0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const PixelRect g = LetterboxedGame(c.w, c.h);
        EXPECT_EQ(g.x, c.game.x) << c.w << "x" << c.h;
        EXPECT_EQ(g.width, c.game.width) << c.w << "x" << c.h;
        EXPECT_EQ(g.height, c.game.height) << c.w << "x" << c.h;
        EXPECT_EQ(g.y, 0);
    }
}

// The run must fail with a message and leave no file, so that a caller who checks the exit code
// does not go looking for a picture that was not made.
TEST(WindowHost, ScreenshotWithoutGlIsAnErrorNotASilentSuccess) {
    TempDir dir;
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.dataDir = dir.path;
    o.screenshot = dir.path / "out.png";
    // The capture has to exist before the run for the error to be recorded in it.
    LogCapture cap;
    EXPECT_NE(RunHeadless(o), 0);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "--screenshot needs the OpenGL renderer"));
    EXPECT_FALSE(std::filesystem::exists(o.screenshot));
}

// The rows sit at the limits: 64 and 16384 are accepted and 63 is not. The others have a missing
// side, a stray letter, a minus sign or far too many digits.
TEST(CommandLine, WindowSizeIsWidthByHeightWithinLimits) {
    const struct {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"540x960", true, 540, 960}, {"1920X1080", true, 1920, 1080}, {"64x16384", true, 64, 16384},
                 {"63x100", false, 0, 0},     {"100x", false, 0, 0},           {"x100", false, 0, 0},
                 {"10ax20", false, 0, 0},     {"-100x200", false, 0, 0},       {"99999999x100", false, 0, 0}};
    for (const auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ParseWindowSize(c.text, w, h), c.ok) << c.text;
        // The outputs are checked for accepted sizes alone; what a refused size leaves in them is
        // not part of the test.
        if (c.ok) {
            EXPECT_EQ(std::pair(w, h), std::pair(c.w, c.h)) << c.text;
        }
    }
    AppOptions o;
    const char* argv[] = {"kest-paint", "--offscreen",  "--window", "300x400",
                          "--mute",     "--screenshot", "s.png"};
    // The count 7 must match the array above. The cast is needed because the parser takes main's
    // argument type, while the literals are const.
    ASSERT_TRUE(ParseCommandLine(7, const_cast<char**>(argv), o).run);
    EXPECT_TRUE(o.offscreen && o.mute);
    EXPECT_EQ(o.windowWidth, 300);
    EXPECT_EQ(o.windowHeight, 400);
    EXPECT_EQ(o.screenshot, "s.png");
    const char* bad[] = {"kest-paint", "--window", "wide"};
    // Captured and dropped, so the usage error does not clutter the test output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ParseCommandLine(3, const_cast<char**>(bad), o).run);
    testing::internal::GetCapturedStderr();
}

}  // namespace
