#include <gtest/gtest.h>

#include <array>

#include "runtime/core/Screen.h"

using namespace kest;

TEST(ScreenTest, SafeInsetsBecomeTheSafeAreaAndNeverOverlap) {
    struct Case {
        float top, right, bottom, left;
        Rect expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {0, 0, 1080, 1920}},
        {80, 0, 0, 0, {0, 0, 1080, 1840}},        // a notch: the top edge comes down
        {88, 10, 34, 12, {12, 34, 1058, 1798}},   // every edge, origin at the bottom left
        {-5, -5, -5, -5, {0, 0, 1080, 1920}},     // nothing outside the screen
        {1500, 0, 900, 700, {700, 900, 380, 0}},  // strips meeting leave an empty area
        {0, 2000, 0, 0, {0, 0, 0, 1920}},
    };
    for (const Case& c : cases) {
        ScreenState screen;
        screen.SetSize(1080, 1920);
        screen.SetSafeInsets(c.top, c.right, c.bottom, c.left);
        const Rect& r = screen.safeArea;
        EXPECT_EQ((std::array<float, 4>{r.x, r.y, r.width, r.height}),
                  (std::array<float, 4>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << "insets " << c.top << " " << c.right << " " << c.bottom << " " << c.left;
    }
    ScreenState screen;
    screen.SetSafeInsets(80, 0, 0, 0);
    screen.SetSize(720, 1280);
    EXPECT_EQ(screen.safeArea.height, 1280) << "a new size starts from the whole screen";
}
