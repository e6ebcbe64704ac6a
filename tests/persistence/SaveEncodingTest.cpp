// Exact byte layouts of encoded records and of the writer's length prefixes and null runs.
#include <gtest/gtest.h>

#include "persistence/SaveStreamBuilder.h"
#include "src/persistence/Nrbf.h"
#include "src/persistence/SaveCodec.h"

using namespace KestTemplateNamespace;
using savetest::Bytes;

namespace {

// Root object 1 and library 2 use up the first two ids. The stream stops after the member table,
// so callers must append one value for each entry of ShopMembers, in that order: the values carry
// no names.
Bytes ShopRoot() {
    Bytes b;
    b.Header().Library().Class(1, savetest::kShopClass, savetest::ShopMembers());
    return b;
}

Bytes GalleryRoot() {
    Bytes b;
    b.Header().Library().Class(1, savetest::kGalleryClass, savetest::GalleryMembers());
    return b;
}

}  // namespace

TEST(SaveEncoding, FreshGalleryRecord) {
    Bytes expected = GalleryRoot();
    // Ids 3 and 4 are forward references to the list records, which follow the root's values. The
    // unset activeLevelID is a null record and takes no id, so the arrays get 5 and 6.
    expected.Ref(3).Ref(4).I32(0).Null().I32(0).I32(0).I32(0);
    expected.TextListRecord(3, 5, 0).IntListRecord(4, 6, 0);
    expected.TextArray(5, 0).IntArray(6, {}).End();
    EXPECT_EQ(EncodeGallery(GallerySaveData{}), expected.data);
}

TEST(SaveEncoding, GalleryWithActiveLevelShiftsArraysAndNumbersStringsAfterThem) {
    GallerySaveData record;
    record.passedLevels = {"lvl1", "lvl2"};
    record.highscores = {100, -5};
    record.activeLevelIndex = 2;
    record.activeLevelID = "lvl3";
    record.stage = 4;
    record.checkpoint = 1;
    record.totalPlayedLevelCount = 17;

    Bytes expected = GalleryRoot();
    // The level id string is written inside the root's values and takes id 5, which moves the
    // arrays to 6 and 7. Both array ids are given out before any element text, so the passed
    // levels start at 8.
    expected.Ref(3).Ref(4).I32(2).String(5, "lvl3").I32(4).I32(1).I32(17);
    expected.TextListRecord(3, 6, 2).IntListRecord(4, 7, 2);
    expected.TextArray(6, 2).String(8, "lvl1").String(9, "lvl2");
    expected.IntArray(7, {100, -5}).End();
    EXPECT_EQ(EncodeGallery(record), expected.data);
}

TEST(SaveEncoding, FreshShopRecordSharesOneEmptyArrayAndReusesTheListLayout) {
    Bytes expected = ShopRoot();
    expected.I64(0).Ref(3).Ref(4).Null().I32(0);
    // ListWithId(4, 3, ...) points back to list 3 for its member table instead of repeating it.
    // Both lists refer to array 5, which is written once.
    expected.TextListRecord(3, 5, 0).ListWithId(4, 3, 5, 0);
    expected.TextArray(5, 0).End();
    EXPECT_EQ(EncodeShop(ShopSaveData{}), expected.data);
}

TEST(SaveEncoding, ShopRecordWithItems) {
    ShopSaveData record;
    // Five billion does not fit in 32 bits, so a truncated coin count would show up here.
    record.coins = 5'000'000'000;
    record.unlockedItems = {"hat", "cap"};
    record.equippedItems = {"hat"};
    record.nextFreeUnlock = "boots";
    record.nextFreeUnlockProgress = 2;

    Bytes expected = ShopRoot();
    expected.I64(5'000'000'000).Ref(3).Ref(4).String(5, "boots").I32(2);
    expected.TextListRecord(3, 6, 2).ListWithId(4, 3, 7, 1);
    expected.TextArray(6, 2).String(8, "hat").String(9, "cap");
    // "hat" is in both lists, yet it is written twice, as ids 8 and 10: equal texts are not turned
    // into references.
    expected.TextArray(7, 1).String(10, "hat").End();
    EXPECT_EQ(EncodeShop(record), expected.data);
}

TEST(SaveEncoding, ShopWithOneEmptyListGivesItItsOwnArray) {
    ShopSaveData record;
    record.equippedItems = {"hat"};
    Bytes expected = ShopRoot();
    expected.I64(0).Ref(3).Ref(4).Null().I32(0);
    expected.TextListRecord(3, 5, 0).ListWithId(4, 3, 6, 1);
    // Array 5 is empty and belongs to list 3 alone; with one list filled there is nothing to
    // share, so list 4 takes array 6.
    expected.TextArray(5, 0).TextArray(6, 1).String(7, "hat").End();
    EXPECT_EQ(EncodeShop(record), expected.data);
}

TEST(SaveEncoding, LengthPrefixIsSevenBitsPerByteLowGroupFirst) {
    // The top bit of a prefix byte says that another follows. For 200 the low seven bits are 0x48,
    // which becomes 0xC8 with the top bit set, and the rest is 1. 16384 is 2^14, so two empty
    // groups come before the 1.
    const std::vector<std::pair<size_t, std::vector<uint8_t>>> cases = {
        {0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {200, {0xC8, 0x01}}, {16384, {0x80, 0x80, 0x01}}};
    for (const auto& [length, prefix] : cases) {
        Nrbf::NrbfWriter writer;
        writer.LengthPrefixedString(std::string(length, 'x'));
        const std::vector<uint8_t>& bytes = writer.Bytes();
        // This has to be fatal: with fewer bytes than the prefix, the range built below would run
        // past the end.
        ASSERT_EQ(bytes.size(), prefix.size() + length) << length;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + prefix.size()), prefix) << length;
    }
}

TEST(SaveEncoding, NullRunsUseTheShortestRecord) {
    // One null is the bare type 10, 2 to 255 use type 13 with a one-byte count, and from 256 on
    // type 14 has a four-byte count, low byte first. 70000 is 0x11170, hence 70 11 01 00.
    const std::vector<std::pair<int32_t, std::vector<uint8_t>>> cases = {{1, {10}},
                                                                         {2, {13, 2}},
                                                                         {3, {13, 3}},
                                                                         {255, {13, 255}},
                                                                         {256, {14, 0x00, 0x01, 0, 0}},
                                                                         {70000, {14, 0x70, 0x11, 0x01, 0}}};
    for (const auto& [count, bytes] : cases) {
        Nrbf::NrbfWriter writer;
        writer.NullRun(count);
        EXPECT_EQ(writer.Bytes(), bytes) << count;
    }
}

TEST(SaveEncoding, SpareArrayCapacityIsOneNullRunAfterTheTexts) {
    const std::vector<std::string> texts = {"a", "b", "c", "d", "e"};
    Bytes strings;
    for (int i = 0; i < 5; ++i) strings.String(10 + i, texts[i]);

    Nrbf::NrbfWriter eight;
    // The five texts take ids 10 to 14, and the call returns the next free id, 15.
    EXPECT_EQ(eight.StringArray(6, texts, 8, 10), 15);
    Bytes expected8;
    // TextArray returns expected8 itself. C++17 evaluates the object before the arguments, so
    // end() is taken after the array header has been appended.
    expected8.TextArray(6, 8).data.insert(expected8.data.end(), strings.data.begin(), strings.data.end());
    expected8.Nulls256(3);
    EXPECT_EQ(eight.Bytes(), expected8.data);

    Nrbf::NrbfWriter six;
    six.StringArray(6, texts, 6, 10);
    Bytes expected6;
    expected6.TextArray(6, 6).data.insert(expected6.data.end(), strings.data.begin(), strings.data.end());
    // Six slots less five texts leave one, which is a plain null record and not a run.
    expected6.Null();
    EXPECT_EQ(six.Bytes(), expected6.data);
}
