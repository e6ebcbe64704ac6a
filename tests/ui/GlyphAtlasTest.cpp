#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/ui/GlyphAtlas.h"

using namespace kest;

namespace {

void CollectStrings(const nlohmann::json& value, std::string& out) {
    if (value.is_string()) {
        out += value.get<std::string>();
        out += ' ';
    } else if (value.is_structured()) {
        for (const auto& item : value) CollectStrings(item, out);
    }
}

// Every text the assets draw (the HUD's retry and skip icons among them) has its own glyph in the
// atlas of the UI font: none falls back to '?'.
TEST(GlyphAtlas, EveryTextOfTheAssetsHasItsGlyphs) {
    GlyphAtlas font;
    std::string error;
    const std::filesystem::path file = GlyphAtlas::FindFont({});
    if (file.empty()) GTEST_SKIP() << "the UI font (DejaVu) is needed for this test";
    ASSERT_TRUE(font.Load(file, &error)) << error;
    std::string texts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KEST_DEFAULT_ASSET_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        CollectStrings(nlohmann::json::parse(in), texts);
    }
    ASSERT_NE(texts.find("\xE2\x86\xBB"), std::string::npos)
        << "the HUD's retry icon (U+21BB) is among the texts";
    ASSERT_NE(texts.find("\xE2\x8F\xAD"), std::string::npos)
        << "the HUD's skip icon (U+23ED) is among the texts";
    std::vector<uint32_t> missing;
    font.MissingCodepoints(texts, missing);
    EXPECT_TRUE(missing.empty()) << "first character without a glyph: U+" << std::hex << std::uppercase
                                 << (missing.empty() ? 0u : missing.front());
}

// The skip icon the font lacks is drawn into the atlas: its quad covers inked texels, and it is as
// tall as a capital letter.
TEST(GlyphAtlas, TheSkipIconIsDrawnWhenTheFontHasNone) {
    GlyphAtlas font;
    std::string error;
    const std::filesystem::path file = GlyphAtlas::FindFont({});
    if (file.empty()) GTEST_SKIP() << "the UI font (DejaVu) is needed for this test";
    ASSERT_TRUE(font.Load(file, &error)) << error;
    const Rect box{0, 0, 400, 100};
    std::vector<GlyphQuad> skip, capital, unknown;
    font.Layout("\xE2\x8F\xAD", 64, TextAlignment::MiddleCenter, box, skip);
    font.Layout("H", 64, TextAlignment::MiddleCenter, box, capital);
    font.Layout("\xE2\x96\xB6", 64, TextAlignment::MiddleCenter, box, unknown);  // not in the font: '?'
    ASSERT_EQ(skip.size(), 1u);
    ASSERT_EQ(capital.size(), 1u);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_NE(skip[0].uvMin.x, unknown[0].uvMin.x) << "the skip icon is not the '?' glyph";
    EXPECT_NEAR(skip[0].max.y - skip[0].min.y, capital[0].max.y - capital[0].min.y, 2.0f);
    int inked = 0;
    const int x0 = static_cast<int>(skip[0].uvMin.x * font.Width()),
              x1 = static_cast<int>(skip[0].uvMax.x * font.Width());
    const int y0 = static_cast<int>(skip[0].uvMin.y * font.Height()),
              y1 = static_cast<int>(skip[0].uvMax.y * font.Height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inked += font.Pixels()[static_cast<size_t>(y) * font.Width() + x] > 128;
    EXPECT_GT(inked, (x1 - x0) * (y1 - y0) / 3) << "two triangles and a bar fill much of the box";
    EXPECT_LT(inked, (x1 - x0) * (y1 - y0)) << "with gaps between them";
}

}  // namespace
