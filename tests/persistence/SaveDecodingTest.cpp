// Reading save streams: round trips, the variations a reader must accept, and the damaged or
// hostile streams it must reject without producing a record.
#include <gtest/gtest.h>

#include <functional>

#include "persistence/SaveStreamBuilder.h"
#include "src/persistence/SaveCodec.h"

using namespace KestTemplateNamespace;
using savetest::Bytes;
using savetest::Member;

namespace {

// The values sit where encodings change form: the coins do not fit in 32 bits, the names mix
// one-byte and multi-byte UTF-8 characters, and the 200-character name is too long for a one-byte
// length prefix, which ends at 127. One name is in both lists, so a repeated string is covered
// too.
ShopSaveData SampleShop() {
    ShopSaveData record;
    record.coins = 5'000'000'000;
    record.unlockedItems = {"hat", "Kappe-Ü", "帽子", "🎨 brush", std::string(200, 'x')};
    record.equippedItems = {"帽子", ""};
    record.nextFreeUnlock = "boots";
    record.nextFreeUnlockProgress = -3;
    return record;
}

GallerySaveData SampleGallery() {
    GallerySaveData record;
    record.passedLevels = {"level-1", "niveau-é", "レベル"};
    // The last score is the smallest int32_t, written as a subtraction because 2147483648 does not
    // fit in an int before the minus sign applies.
    record.highscores = {100, 0, -2147483647 - 1};
    record.activeLevelIndex = 2147483647;
    record.activeLevelID = "";
    record.stage = 7;
    record.checkpoint = 2;
    record.totalPlayedLevelCount = 123456;
    return record;
}

}  // namespace

TEST(SaveDecoding, RecordsRoundTrip) {
    std::vector<ShopSaveData> shops = {ShopSaveData{}, SampleShop()};
    // A thousand separate names make a long list that still lies well under the 32768 objects and
    // 131072 values at which the decoder gives up.
    ShopSaveData thousand;
    for (int i = 0; i < 1000; ++i) thousand.unlockedItems.push_back("item-" + std::to_string(i));
    thousand.nextFreeUnlock = "";  // empty, not null
    shops.push_back(thousand);
    for (const ShopSaveData& shop : shops) {
        DecodeResult<ShopSaveData> decoded = DecodeShop(EncodeShop(shop));
        ASSERT_TRUE(decoded.Ok()) << decoded.error;
        EXPECT_EQ(*decoded.record, shop);
    }
    for (const GallerySaveData& gallery : {GallerySaveData{}, SampleGallery()}) {
        DecodeResult<GallerySaveData> decoded = DecodeGallery(EncodeGallery(gallery));
        ASSERT_TRUE(decoded.Ok()) << decoded.error;
        EXPECT_EQ(*decoded.record, gallery);
    }
}

TEST(SaveDecoding, DetectsTheRecordFromTheRootClass) {
    std::string error;
    EXPECT_EQ(DetectSaveKind(EncodeShop({}), error), SaveKind::Shop);
    EXPECT_EQ(DetectSaveKind(EncodeGallery({}), error), SaveKind::Gallery);
    Bytes other;
    // A complete stream with a class that has no members, so its name is the one thing that can be
    // objected to.
    other.Header().Library().Class(1, "KestTemplateNamespace.Other", {}).End();
    EXPECT_EQ(DetectSaveKind(other.data, error), std::nullopt);
    EXPECT_NE(error.find("root class 'KestTemplateNamespace.Other' is neither"), std::string::npos) << error;
}

// Members in another order, unknown members of every kind beside them, a newer library version, the
// second list as a full record, lists and arrays written before or after their users, a string
// member and an array entry given as references to strings elsewhere, and spare array capacity.
TEST(SaveDecoding, AcceptsWhatAnotherWriterMayProduce) {
    // The order here fixes the order of the values written after the class record, since values
    // carry no names of their own. The decoder has to find the five members it needs by name and
    // still read past flag, note, extraNumbers and ratio by their declared types.
    std::vector<Member> members = {
        savetest::StringMember("nextFreeUnlock"),
        {"flag", 0, 1},
        savetest::ListMember("equippedItems", savetest::kTextList),
        savetest::Int32Member("nextFreeUnlockProgress"),
        savetest::StringMember("note"),
        savetest::ListMember("unlockedItems", savetest::kTextList),
        savetest::ListMember("extraNumbers", savetest::kIntList),
        savetest::Int64Member("coins"),
        {"ratio", 0, 6},
    };
    Bytes b;
    // The version differs from the usual one, and the record must still be accepted: the library
    // is matched on its name, not on the whole text.
    b.Header(1).Library(2, "KestTemplate, Version=9.8.7.6, Culture=neutral, PublicKeyToken=null");
    b.IntArray(20, {7, 8, 0, 0});  // before the list that refers to it
    b.Class(1, savetest::kShopClass, members);
    // One value per member, in the order above: nextFreeUnlock is string 12, flag is 1,
    // equippedItems is list 4, the progress is 9, note is an inline string, unlockedItems is list
    // 3, extraNumbers is list 6, coins is 42, and the last eight bytes fill ratio. Strings and
    // lists named by reference are defined further down, so references can be resolved only after
    // later records are read.
    b.Ref(12).U8(1).Ref(4).I32(9).String(5, "scribble").Ref(3).Ref(6).I64(42).I64(0);
    b.TextArray(10, 4).String(11, "hat").String(12, "boots").Nulls256(2);  // capacity 4, two used
    // List 3 uses array 10 with size 2, so it yields "hat" and "boots" and leaves the two null
    // slots unread.
    b.TextListRecord(3, 10, 2);
    b.SystemClass(4, savetest::kTextList,
                  {savetest::Int32Member("_version"), savetest::Int32Member("_size"), {"_items", 6}});
    // The values follow the member order just declared: _version 5, _size 1, then _items as array
    // 13.
    b.I32(5).I32(1).Ref(13);  // members in their own order, array comes later
    b.IntListRecord(6, 20, 2);
    // Slot 0 borrows string 11, "hat", from array 10, and the null run fills the other two of the
    // three slots.
    b.TextArray(13, 3).Ref(11).NullsMany(2);  // entry refers to a string of another array
    b.End();

    DecodeResult<ShopSaveData> decoded = DecodeShop(b.data);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.record->coins, 42);
    EXPECT_EQ(decoded.record->unlockedItems, (std::vector<std::string>{"hat", "boots"}));
    EXPECT_EQ(decoded.record->equippedItems, std::vector<std::string>{"hat"});
    EXPECT_EQ(decoded.record->nextFreeUnlock, "boots");
    EXPECT_EQ(decoded.record->nextFreeUnlockProgress, 9);
}

TEST(SaveDecoding, ListsOfCapacityBeyondTheirSizeReadOnlyTheUsedEntries) {
    Bytes b;
    b.Header().Library().Class(1, savetest::kGalleryClass, savetest::GalleryMembers());
    // In member order: the level list 3, the score list 4, active index 1, a null level ID, stage
    // 0, checkpoint 0 and a played count of 3.
    b.Ref(3).Ref(4).I32(1).Null().I32(0).I32(0).I32(3);
    b.TextListRecord(3, 5, 1).IntListRecord(4, 6, 1);
    // Both arrays have four slots and both lists have size 1. The spare zeros in the number array
    // look like real scores, so only the list's size can keep them out of the result.
    b.TextArray(5, 4).String(7, "level-1").Nulls256(3).IntArray(6, {88, 0, 0, 0}).End();
    DecodeResult<GallerySaveData> decoded = DecodeGallery(b.data);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.record->passedLevels, std::vector<std::string>{"level-1"});
    EXPECT_EQ(decoded.record->highscores, std::vector<int32_t>{88});
    EXPECT_EQ(decoded.record->totalPlayedLevelCount, 3);
}

// A null list (or a list whose element array is null) reads as empty rather than failing the whole
// record; one null run may cover several consecutive non-primitive members.
TEST(SaveDecoding, NullListsReadAsEmpty) {
    Bytes runOverMembers;
    runOverMembers.Header().Library().Class(1, savetest::kShopClass, savetest::ShopMembers());
    // After the 10 coins, the run of 3 stands for both lists and nextFreeUnlock. Reading then has
    // to resume at the progress member with the value 1.
    runOverMembers.I64(10).Nulls256(3).I32(1).End();
    DecodeResult<ShopSaveData> decoded = DecodeShop(runOverMembers.data);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_EQ(decoded.record->coins, 10);
    EXPECT_TRUE(decoded.record->unlockedItems.empty());
    EXPECT_FALSE(decoded.record->nextFreeUnlock.has_value());

    Bytes nullItems;
    nullItems.Header().Library().Class(1, savetest::kShopClass, savetest::ShopMembers());
    // Both list members refer to the same list object 3, which is allowed: one object may have
    // several users.
    nullItems.I64(0).Ref(3).Ref(3).Null().I32(0);
    nullItems.SystemClass(3, savetest::kTextList, {{"_items", 6}, savetest::Int32Member("_size")});
    // These are the values of list 3: a null _items and a _size of 0.
    nullItems.Null().I32(0).End();
    decoded = DecodeShop(nullItems.data);
    ASSERT_TRUE(decoded.Ok()) << decoded.error;
    EXPECT_TRUE(decoded.record->equippedItems.empty());
}

namespace {

// One damaged stream and the complaint it must cause. The text is a fragment, so a case may leave
// out the byte offset where its exact value does not matter.
struct BadStream {
    const char* name;
    std::function<Bytes()> build;
    std::string error;  // a fragment of the expected error
};

// Starts a stream up to the root class record, object 1. The caller must go on with one value per
// member in declared order, which for the default members is coins as 64 bits, the two lists,
// nextFreeUnlock, and the progress as 32 bits. Passing other members or another class name puts
// the fault into the declaration itself.
Bytes ShopRoot(std::vector<Member> members = savetest::ShopMembers(),
               std::string_view className = savetest::kShopClass) {
    Bytes b;
    b.Header().Library().Class(1, className, members);
    return b;
}

// A valid fresh shop stream after the root's member values.
Bytes& FreshShopTail(Bytes& b) {
    // Defines the objects 3 and 4 that the root's list members normally refer to: two empty lists
    // sharing the empty array 5. List 4 is written in the short form that reuses the class layout
    // of list 3, so it has to come after it.
    return b.TextListRecord(3, 5, 0).ListWithId(4, 3, 5, 0).TextArray(5, 0).End();
}

// Builds a shop whose unlockedItems is list 3 over array 5, while equippedItems gets its own empty
// array 6. The size goes into the list and the length into the array independently, so they can
// contradict each other: size 2 with length 1 claims an entry that does not exist. The callback
// writes the array's entries, and these must fill exactly the given length unless a wrong fill is
// the fault under test.
Bytes ShopWithUnlocked(std::function<void(Bytes&)> array, int32_t size, int32_t length) {
    Bytes b = ShopRoot();
    b.I64(0).Ref(3).Ref(4).Null().I32(0).TextListRecord(3, 5, size).ListWithId(4, 3, 6, 0);
    b.TextArray(5, length);
    array(b);
    return b.TextArray(6, 0).End();
}

// Each case aims at one fault and keeps the bytes before it well formed, because an earlier
// mistake would be reported instead. When adding a case, change the written values along with the
// declared members, or the reader loses its place and complains about something else. The cases
// run from stream framing through references, the root class, member types and list contents to
// lengths and limits.
std::vector<BadStream> BadStreams() {
    using savetest::Int32Member;
    return {
        {"empty input", [] { return Bytes{}; },
         "data ends while reading the stream header (1 bytes needed, 0 left) at byte 0"},
        {"no header",
         [] {
             Bytes b;
             b.Library();
             return b;
         },
         "stream starts with record type 12 instead of a header at byte 0"},
        {"unknown record type",
         [] {
             // The root's values are complete, so 42 is read as the type of the next top-level
             // record and not as part of a member.
             Bytes b = ShopRoot();
             b.I64(0).Ref(3).Ref(4).Null().I32(0).U8(42);
             return b;
         },
         "unknown record type 42 at byte"},
        {"reference at top level",
         [] {
             Bytes b = ShopRoot();
             b.I64(0).Ref(3).Ref(4).Null().I32(0).Ref(3);
             return b;
         },
         "unexpected MemberReference record outside a class or array"},
        {"class record as a member value",
         [] {
             Bytes b = ShopRoot();
             b.I64(0).TextListRecord(3, 5, 0);
             return b;
         },
         "unexpected SystemClassWithMembersAndTypes record as a member value"},
        {"dangling list reference",
         [] {
             // References may point forward, so number 99 can be called missing only when no later
             // record has defined it. The tail is therefore written in full.
             Bytes b = ShopRoot();
             b.I64(0).Ref(3).Ref(99).Null().I32(0);
             return FreshShopTail(b);
         },
         "reference to object 99, which no record defines"},
        {"dangling string entry", [] { return ShopWithUnlocked([](Bytes& b) { b.Ref(77); }, 1, 1); },
         "reference to object 77, which no record defines"},
        {"dangling library",
         [] {
             Bytes b;
             b.Header().Library().Class(1, savetest::kShopClass, savetest::ShopMembers(), 9);
             b.I64(0).Ref(3).Ref(4).Null().I32(0);
             return FreshShopTail(b);
         },
         "names library 9, which no library record defines"},
        {"unknown class layout",
         [] {
             Bytes b = ShopRoot();
             // List 4 borrows its layout from object 8 instead of list 3, and without a known
             // layout its values cannot be read.
             b.I64(0).Ref(3).Ref(4).Null().I32(0).TextListRecord(3, 5, 0).ListWithId(4, 8, 5, 0);
             return b.TextArray(5, 0).End();
         },
         "ClassWithId refers to class layout 8, which no earlier class record defines"},
        {"duplicate object id",
         [] {
             Bytes b = ShopRoot();
             // The inline string for nextFreeUnlock takes id 3 first, and the list in the tail
             // then claims the same id.
             b.I64(0).Ref(3).Ref(4).String(3, "x").I32(0);
             return FreshShopTail(b);
         },
         "object id 3 is defined twice"},
        {"header names no object",
         [] {
             Bytes b;
             b.Header(42).Library().End();
             return b;
         },
         "header names root object 42"},
        {"root is a string",
         [] {
             Bytes b;
             b.Header(5).Library().String(5, "hello").End();
             return b;
         },
         "root object 5 is a string, not a class record"},
        {"other root class",
         [] {
             // The members are those of a shop and only the class name is the gallery's, so the
             // name alone must be enough to refuse the record.
             Bytes b = ShopRoot(savetest::ShopMembers(), savetest::kGalleryClass);
             b.I64(0).Ref(3).Ref(4).Null().I32(0);
             return FreshShopTail(b);
         },
         "root class is 'KestTemplateNamespace.GalleryModule+SaveData', expected "
         "'KestTemplateNamespace.ShopModule+SaveData'"},
        {"other library",
         [] {
             // The name begins with the expected 'KestTemplate', so a comparison by prefix would
             // let it through. The name has to match up to the comma.
             Bytes b;
             b.Header()
                 .Library(2, "KestTemplateExtra, Version=0.0.0.0")
                 .Class(1, savetest::kShopClass, savetest::ShopMembers());
             b.I64(0).Ref(3).Ref(4).Null().I32(0);
             return FreshShopTail(b);
         },
         "is in library 'KestTemplateExtra, Version=0.0.0.0', expected 'KestTemplate'"},
        {"root in the system library",
         [] {
             Bytes b;
             b.Header().Library().SystemClass(1, savetest::kShopClass, savetest::ShopMembers());
             b.I64(0).Ref(3).Ref(4).Null().I32(0);
             return FreshShopTail(b);
         },
         "is a system class"},
        {"missing member",
         [] {
             // The declaration and the value are dropped together, which keeps the stream readable
             // up to its end. The expected offset depends on how many bytes the header and library
             // records take, so it moves if the builder's default library text changes length.
             std::vector<Member> members = savetest::ShopMembers();
             members.pop_back();
             Bytes b = ShopRoot(members);
             b.I64(0).Ref(3).Ref(4).Null();
             return FreshShopTail(b);
         },
         "class 'KestTemplateNamespace.ShopModule+SaveData' has no member 'nextFreeUnlockProgress' at byte "
         "90"},
        {"coins as Int32",
         [] {
             std::vector<Member> members = savetest::ShopMembers();
             members[0] = Int32Member("coins");
             Bytes b = ShopRoot(members);
             // The value is written with 32 bits to agree with the altered declaration. The stream
             // parses, and only the check of the declared type can refuse it.
             b.I32(0).Ref(3).Ref(4).Null().I32(0);
             return FreshShopTail(b);
         },
         "member 'coins' of class 'KestTemplateNamespace.ShopModule+SaveData' has type Primitive Int32, "
         "expected Primitive Int64"},
        {"list member as a string",
         [] {
             std::vector<Member> members = savetest::ShopMembers();
             members[2] = savetest::StringMember("equippedItems");
             Bytes b = ShopRoot(members);
             b.I64(0).Ref(3).Null().Null().I32(0);
             return FreshShopTail(b);
         },
         "member 'equippedItems' of class 'KestTemplateNamespace.ShopModule+SaveData' has type String, "
         "expected SystemClass"},
        {"list of the wrong element type",
         [] {
             std::vector<Member> members = savetest::ShopMembers();
             // Only the declared class of the member changes. List 3 in the tail is still a list
             // of text, so the declaration has to be checked as well as the object it leads to.
             members[1] = savetest::ListMember("unlockedItems", savetest::kIntList);
             Bytes b = ShopRoot(members);
             b.I64(0).Ref(3).Ref(4).Null().I32(0);
             return FreshShopTail(b);
         },
         "has class 'System.Collections.Generic.List`1[[System.Int32"},
        {"list member refers to a string",
         [] {
             Bytes b = ShopRoot();
             // Object 7 exists and is intact but of the wrong kind, so finding the target of a
             // reference is not enough.
             b.I64(0).Ref(3).Ref(7).Null().I32(0).String(7, "x");
             return FreshShopTail(b);
         },
         "member 'equippedItems' of class 'KestTemplateNamespace.ShopModule+SaveData' refers to object 7, "
         "which is a string, not a list of text"},
        {"string member refers to a list",
         [] {
             Bytes b = ShopRoot();
             b.I64(0).Ref(3).Ref(4).Ref(4).I32(0);
             return FreshShopTail(b);
         },
         "member 'nextFreeUnlock' of class 'KestTemplateNamespace.ShopModule+SaveData' refers to object 4, "
         "which is a class object, not a string"},
        {"list size beyond its array",
         [] { return ShopWithUnlocked([](Bytes& b) { b.String(9, "a"); }, 2, 1); },
         "has _size 2 but its array holds 1 entries"},
        {"negative list size", [] { return ShopWithUnlocked([](Bytes&) {}, -1, 0); }, "has _size -1"},
        {"null entry in use",
         [] { return ShopWithUnlocked([](Bytes& b) { b.Null().String(9, "a"); }, 2, 2); },
         "entry 0 of member 'unlockedItems' of class 'KestTemplateNamespace.ShopModule+SaveData' is null"},
        {"entry refers to a list", [] { return ShopWithUnlocked([](Bytes& b) { b.Ref(4); }, 1, 1); },
         "entry 0 of member 'unlockedItems' of class 'KestTemplateNamespace.ShopModule+SaveData' refers to "
         "object 4"},
        {"null run longer than its array",
         [] { return ShopWithUnlocked([](Bytes& b) { b.Nulls256(9); }, 0, 2); },
         "null run of 9 does not fit the 2 slots that remain"},
        {"empty null run", [] { return ShopWithUnlocked([](Bytes& b) { b.NullsMany(0).Null(); }, 0, 1); },
         "null run of 0 does not fit"},
        {"null run over a primitive member",
         [] {
             Bytes b = ShopRoot();
             // Three members after coins can be null: the two lists and nextFreeUnlock. A run of 4
             // reaches the progress number, which has no null form.
             b.I64(0).Nulls256(4).I32(0);
             return FreshShopTail(b);
         },
         "null run covers primitive member 'nextFreeUnlockProgress'"},
        {"string longer than the data",
         [] {
             Bytes b = ShopRoot();
             // A string record written by hand with id 5 and a two-byte length. Each byte gives
             // seven bits, low group first, and the high bit of 0xFF says that another byte
             // follows: 127 + 127 x 128 = 16383. No text follows, so the length has to be compared
             // with the remaining data before it is used.
             b.I64(0).Ref(3).Ref(4).U8(6).I32(5).U8(0xFF).U8(0x7F);
             return b;
         },
         "data ends while reading a string value (16383 bytes needed, 0 left)"},
        {"length prefix of six bytes",
         [] {
             Bytes b;
             b.Header().U8(12).I32(2);
             // Every 0x80 adds no bits and announces a further byte. Five groups of seven bits
             // already cover a 32-bit length, so the reader must stop there and not follow the
             // chain.
             for (int i = 0; i < 6; ++i) b.U8(0x80);
             return b;
         },
         "length prefix of a library name is longer than five bytes"},
        {"member count beyond the data",
         [] {
             Bytes b;
             // A member takes at least two bytes, so 1000 of them need 2000. The count is within
             // the permitted range, unlike the 5000 in the next case, and it is the missing data
             // that stops it before any member is read.
             b.Header().Library().U8(5).I32(1).Str("C").I32(1000);
             return b;
         },
         "data ends while reading the 1000 members of class 'C' (at least 2000 bytes needed, 0 left)"},
        {"member count beyond the limit",
         [] {
             Bytes b;
             // No data follows here either, yet the message is about the range, so that check has
             // to come before the one on remaining bytes.
             b.Header().Library().U8(5).I32(1).Str("C").I32(5000);
             return b;
         },
         "member count 5000 of class 'C' is out of range"},
        {"negative member count",
         [] {
             Bytes b;
             b.Header().Library().U8(5).I32(1).Str("C").I32(-1);
             return b;
         },
         "member count -1 of class 'C' is out of range"},
        {"unsupported member type",
         [] {
             Bytes b;
             b.Header().Library().U8(5).I32(1).Str("C").I32(1).Str("m").U8(2);
             return b;
         },
         "unsupported member type code 2 of member 'm'"},
        {"unsupported primitive type",
         [] {
             Bytes b;
             // The 0 declares a primitive member and the 18 is its primitive type. Without a known
             // type the width of the value is unknown, and nothing after it could be located.
             b.Header().Library().U8(5).I32(1).Str("C").I32(1).Str("m").U8(0).U8(18);
             return b;
         },
         "unsupported primitive type 18 of member 'm'"},
        {"huge primitive array",
         [] {
             Bytes b;
             // 2147483647 values of four bytes need 8589934588 bytes, and one value is present.
             // The product exceeds 32 bits, so it has to be formed in a wider type.
             b.Header().Library().U8(15).I32(3).I32(0x7FFFFFFF).U8(8).I32(1);
             return b;
         },
         "data ends while reading an array's values (8589934588 bytes needed, 4 left)"},
        // 4 x 0x40000001 is 2^32 + 4, which a 32-bit size_t wraps to 4: exactly the bytes left.
        {"primitive array whose byte count wraps in 32 bits",
         [] {
             Bytes b;
             b.Header().Library().U8(15).I32(3).I32(0x40000001).U8(8).I32(1);
             return b;
         },
         "data ends while reading an array's values (4294967300 bytes needed, 4 left)"},
        {"negative array length",
         [] {
             Bytes b;
             b.Header().Library().TextArray(3, -4);
             return b;
         },
         "array length -4 is negative"},
        {"huge string array of nulls with no end",
         [] {
             Bytes b;
             // A single null run fills all 2147483647 slots, so the array itself is valid and the
             // complaint is about the missing end record. A reader that stored something for each
             // null would need gigabytes for these few bytes, so runs must be kept in compact
             // form.
             b.Header().Library().TextArray(3, 0x7FFFFFFF).NullsMany(0x7FFFFFFF);
             return b;
         },
         "data ends while reading a record type"},
        {"too many objects",
         [] {
             Bytes b;
             b.Header().Library();
             // Ids 3 to 39999 make 39997 small strings, each valid by itself, which pass the limit
             // of 32768 objects by their number alone.
             for (int32_t id = 3; id < 40000; ++id) b.String(id, "");
             return b;
         },
         "stream defines more than 32768 objects"},
        {"too many values",
         [] {
             Bytes b;
             b.Header().Library().U8(15).I32(3).I32(200000).U8(8);
             // All 200000 announced values are really present, so the fault is the limit of 131072
             // and not a shortage of data.
             for (int i = 0; i < 200000; ++i) b.I32(i);
             return b;
         },
         "stream holds more than 131072 values"},
    };
}

}  // namespace

// Decodes every bad stream as a shop record and expects no record at all, not a partly filled one.
// Besides the case's own fragment, each message must name a byte position, which covers the cases
// whose fragment leaves it out.
TEST(SaveDecoding, RejectsDamagedStreamsWithTheirFaultAndOffset) {
    for (const BadStream& bad : BadStreams()) {
        const Bytes bytes = bad.build();
        DecodeResult<ShopSaveData> decoded = DecodeShop(bytes.data);
        EXPECT_FALSE(decoded.record.has_value()) << bad.name;
        EXPECT_NE(decoded.error.find(bad.error), std::string::npos)
            << bad.name << "\n  expected: " << bad.error << "\n  got:      " << decoded.error;
        EXPECT_NE(decoded.error.find(" at byte "), std::string::npos) << bad.name << ": " << decoded.error;
    }
}

// Tries every length from 0 up to one byte short of the whole. The cuts also fall inside numbers,
// length prefixes and multi-byte characters, and the last one removes only the final byte, so a
// stream without its complete end record counts as damaged. For the shop the message must also
// blame the missing data, while for the gallery a refusal is enough.
TEST(SaveDecoding, EveryTruncationOfAValidStreamIsRejected) {
    const std::vector<uint8_t> shop = EncodeShop(SampleShop());
    for (size_t length = 0; length < shop.size(); ++length) {
        DecodeResult<ShopSaveData> decoded = DecodeShop(std::span(shop).first(length));
        ASSERT_FALSE(decoded.Ok()) << length;
        ASSERT_NE(decoded.error.find("data ends while reading"), std::string::npos)
            << length << ": " << decoded.error;
    }
    const std::vector<uint8_t> gallery = EncodeGallery(SampleGallery());
    for (size_t length = 0; length < gallery.size(); ++length) {
        ASSERT_FALSE(DecodeGallery(std::span(gallery).first(length)).Ok()) << length;
    }
}

// The stream is valid and would decode as a shop, so the refusal rests on the root class name
// alone. The whole message is compared here, offset included, so rewording it or changing the
// length of what the encoder writes before the root class breaks this test.
TEST(SaveDecoding, ARecordOfTheOtherKindIsRejectedAsAWhole) {
    DecodeResult<GallerySaveData> decoded = DecodeGallery(EncodeShop(SampleShop()));
    EXPECT_FALSE(decoded.Ok());
    EXPECT_EQ(decoded.error,
              "root class is 'KestTemplateNamespace.ShopModule+SaveData', expected "
              "'KestTemplateNamespace.GalleryModule+SaveData' at byte 90");
}
