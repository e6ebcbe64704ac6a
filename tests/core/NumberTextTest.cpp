// Floating-point text both ways, as the analytics events and the ad options use it. The same table
// runs in the native build (to_chars/from_chars) and the WebAssembly build (printf/strtod), so the
// two write and refuse the same texts.
#include "runtime/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The returned end gives the length, so the buffer needs no terminator; null becomes a marker text
// that fails the comparison instead of building a string from it.
std::string Format(double value) {
    char buffer[32];
    const char* end = kest::FormatShortest(buffer, buffer + sizeof buffer, value);
    return end ? std::string(static_cast<const char*>(buffer), end) : "(too small)";
}

// Kept apart from the double overload because a widened 0.1f is 0.10000000149011612, and its
// shortest text would no longer be 0.1.
std::string Format(float value) {
    char buffer[32];
    const char* end = kest::FormatShortest(buffer, buffer + sizeof buffer, value);
    return end ? std::string(static_cast<const char*>(buffer), end) : "(too small)";
}

TEST(NumberText, WritesTheShortestTextInTheShorterForm) {
    // The form with fewer characters wins and a tie stays plain: 1e5 is six characters plain and
    // five as 1e+05, while 0.001 is five either way.
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.1, "0.1"},          {-2.25, "-2.25"},        {123456, "123456"},  {1e5, "1e+05"},
        {0.0001, "1e-04"},     {0.001, "0.001"},        {1.5e-7, "1.5e-07"}, {1e21, "1e+21"},
        {0.30000000000000004, "0.30000000000000004"},   {0, "0"},            {120, "120"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : doubles) EXPECT_EQ(Format(c.value), c.text) << c.value;
    const struct {
        float value;
        const char* text;
    } floats[] = {{0.1f, "0.1"}, {3.4028235e38f, "3.4028235e+38"}, {1.0f / 3.0f, "0.33333334"}, {2.5f, "2.5"}};
    for (const auto& c : floats) EXPECT_EQ(Format(c.value), c.text) << c.value;
    // 0.125 needs five characters, so three bytes must give null rather than cut text.
    char tiny[3];
    EXPECT_EQ(kest::FormatShortest(tiny, tiny + sizeof tiny, 0.125), nullptr);
}

TEST(NumberText, ReadsGeneralFormAndRefusesWhatFromCharsRefuses) {
    // used is how far reading got: 7x stops after one character, and 0x10 reads just the leading
    // 0. A refused text has no value or length to compare, so its zeros are never looked at.
    const struct {
        std::string_view text;
        bool read;
        float value;
        size_t used;
    } cases[] = {
        {"2.5", true, 2.5f, 3},      {"-0.75", true, -0.75f, 5}, {"1e3", true, 1000.0f, 3},
        {"7x", true, 7.0f, 1},       {"+1", false, 0, 0},        {" 1", false, 0, 0},
        {"0x10", true, 0.0f, 1},       {"", false, 0, 0},          {"abc", false, 0, 0},
        {"1e999", false, 0, 0},      {"-", false, 0, 0},
    };
    for (const auto& c : cases) {
        float value = -1;
        const char* end = kest::ParseFloat(c.text.data(), c.text.data() + c.text.size(), value);
        EXPECT_EQ(end != nullptr, c.read) << c.text;
        if (!c.read || !end) continue;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(static_cast<size_t>(end - c.text.data()), c.used) << c.text;
    }
}

}  // namespace
