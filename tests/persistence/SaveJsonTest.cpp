// The developer tool's JSON view of save files.
#include <gtest/gtest.h>

#include "src/persistence/SaveCodec.h"
#include "src/persistence/SaveJson.h"

using namespace KestTemplateNamespace;
using nlohmann::json;

// Each input goes from JSON to bytes, to dumped text, and back to bytes. The samples include a
// 64-bit number, non-ASCII text, an empty list and a null.
TEST(SaveJson, DumpedFilesWriteBackToTheSameBytes) {
    // nlohmann reads a braced list as an object when each element is a pair starting with a
    // string, and otherwise as an array. An empty array therefore has to be spelled json::array().
    const json shop = {{"coins", 5'000'000'000},
                       {"unlockedItems", {"hat", "帽子"}},
                       {"equippedItems", json::array()},
                       {"nextFreeUnlock", nullptr},
                       {"nextFreeUnlockProgress", 4}};
    const json gallery = {{"passedLevels", {"level-1"}}, {"highscores", {97}}, {"activeLevelIndex", 1},
                          {"activeLevelID", "level-2"},  {"stage", 0},         {"checkpoint", 1},
                          {"totalPlayedLevelCount", 9}};
    for (const auto& [kind, input] : {std::pair{"shop", shop}, std::pair{"gallery", gallery}}) {
        std::string error;
        std::optional<std::vector<uint8_t>> bytes = EncodeSaveFromJson(kind, input, error);
        ASSERT_TRUE(bytes) << error;
        std::optional<std::string> dumped = DumpSaveFileAsJson(*bytes, error);
        ASSERT_TRUE(dumped) << error;
        // Parsed values are compared, not text, so indentation and key order in the dump do not
        // matter.
        EXPECT_EQ(json::parse(*dumped), input);
        EXPECT_EQ(EncodeSaveFromJson(kind, json::parse(*dumped), error), bytes);
    }
}

TEST(SaveJson, MissingFieldsKeepTheirFreshValues) {
    std::string error;
    std::optional<ShopSaveData> record = ShopFromJson({{"coins", 500}}, error);
    ASSERT_TRUE(record) << error;
    // Starting from a default record covers the other members without naming them here.
    ShopSaveData expected;
    expected.coins = 500;
    EXPECT_EQ(*record, expected);
}

TEST(SaveJson, ErrorsNameTheFieldAndWhatWasExpected) {
    // The large values lie just outside the 32-bit range in both directions, and list errors give
    // a zero-based index, as in 'highscores[1]'.
    const std::vector<std::tuple<std::string, json, std::string>> cases = {
        {"shop",
         {{"coins", "lots"}},
         "field 'coins': expected an integer from -9223372036854775808 to "
         "9223372036854775807, got string"},
        {"shop", {{"coins", 1.5}}, "field 'coins': expected an integer"},
        {"shop", {{"unlockedItems", {"a", 3}}}, "field 'unlockedItems[1]': expected a string, got number"},
        {"shop", {{"nextFreeUnlock", 7}}, "field 'nextFreeUnlock': expected a string or null, got number"},
        {"shop", {{"coin", 1}}, "field 'coin': not a member of this record"},
        {"gallery",
         {{"stage", 3'000'000'000}},
         "field 'stage': expected an integer from -2147483648 to 2147483647, got number"},
        {"gallery", {{"highscores", {1, -3'000'000'000}}}, "field 'highscores[1]': expected an integer"},
        {"gallery", json::array(), "field '(root)': expected an object, got array"},
        {"wardrobe", json::object(), "unknown record kind 'wardrobe' (expected shop or gallery)"},
    };
    for (const auto& [kind, input, expected] : cases) {
        std::string error;
        EXPECT_FALSE(EncodeSaveFromJson(kind, input, error)) << input;
        // Only the start of the message is compared, so a case may leave out the tail, such as the
        // range after "expected an integer".
        EXPECT_EQ(error.substr(0, expected.size()), expected) << input;
    }
}

TEST(SaveJson, DumpReportsAnUnreadableFile) {
    std::vector<uint8_t> bytes = EncodeShop({});
    // The last byte is the whole end record (type 11), so the reader has consumed valid records
    // when it looks for one more type.
    bytes.resize(bytes.size() - 1);
    std::string error;
    EXPECT_FALSE(DumpSaveFileAsJson(bytes, error));
    // rfind with position 0 can match only at the start, which makes this a starts-with check.
    EXPECT_EQ(error.rfind("data ends while reading a record type", 0), 0u) << error;
}
