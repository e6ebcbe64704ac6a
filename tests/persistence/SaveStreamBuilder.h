// Test helper: builds save streams byte by byte, independently of the production writer, so the
// exact-layout tests compare against bytes spelled out here and the reader tests can produce streams
// the writer never would (reordered or extra members, forward references, spare capacity, damage).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace savetest {

inline constexpr std::string_view kLibrary =
    "KestTemplate, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// The plus sign is how .NET names a nested class: SaveData inside ShopModule.
inline constexpr std::string_view kShopClass = "KestTemplateNamespace.ShopModule+SaveData";
inline constexpr std::string_view kGalleryClass = "KestTemplateNamespace.GalleryModule+SaveData";
// The `1 is the number of type arguments, and the double brackets hold the argument's
// assembly-qualified name. Every character counts, because the text goes into the stream as it
// stands.
inline constexpr std::string_view kTextList =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
inline constexpr std::string_view kIntList =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// Member table entry: type code 0 (Primitive) and 7 (PrimitiveArray) take `primitive`, 3 (SystemClass)
// takes `className`.
struct Member {
    std::string name;
    uint8_t type;
    // MemberTable writes this only for types 0 and 7. Code 8 is Int32 and 9 is Int64.
    uint8_t primitive = 0;
    // Written only for type 3. The default lets shorter braces such as {"_items", 6} leave it out.
    std::string className = {};
};

inline Member Int32Member(std::string name) {
    return {std::move(name), 0, 8};
}
inline Member Int64Member(std::string name) {
    return {std::move(name), 0, 9};
}
// Type 1 adds nothing after its type byte, so the name is enough.
inline Member StringMember(std::string name) {
    return {std::move(name), 1};
}
// The 0 only fills the primitive slot, which is not written for type 3.
inline Member ListMember(std::string name, std::string_view listClass) {
    return {std::move(name), 3, 0, std::string(listClass)};
}

// The order is part of the layout: tests append the root's values in this same order.
inline std::vector<Member> ShopMembers() {
    return {Int64Member("coins"), ListMember("unlockedItems", kTextList),
            ListMember("equippedItems", kTextList), StringMember("nextFreeUnlock"),
            Int32Member("nextFreeUnlockProgress")};
}

inline std::vector<Member> GalleryMembers() {
    return {ListMember("passedLevels", kTextList),
            ListMember("highscores", kIntList),
            Int32Member("activeLevelIndex"),
            StringMember("activeLevelID"),
            Int32Member("stage"),
            Int32Member("checkpoint"),
            Int32Member("totalPlayedLevelCount")};
}

// Calls append to data and return the same object, so a chain reads in stream order. Ids, lengths
// and references are not checked against each other; the caller must keep them consistent, or
// break them on purpose.
struct Bytes {
    std::vector<uint8_t> data;

    Bytes& U8(int value) {
        data.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    // Low byte first. The cast to unsigned makes the shift well defined in bits for negative
    // values: -5 becomes FB FF FF FF.
    Bytes& I32(int32_t value) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    Bytes& I64(int64_t value) {
        for (int i = 0; i < 8; ++i)
            data.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
        return *this;
    }
    // The prefix counts bytes, not characters. 300 gives AC 02: low seven bits 0x2C with the top
    // bit set, then 2. The do-while makes an empty text still write one zero byte.
    Bytes& Str(std::string_view text) {
        size_t length = text.size();
        do {
            U8(static_cast<int>((length & 0x7F) | (length > 0x7F ? 0x80 : 0)));
            length >>= 7;
        } while (length > 0);
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }

    Bytes& Header(int32_t rootId = 1) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
    Bytes& Library(int32_t id = 2, std::string_view name = kLibrary) { return U8(12).I32(id).Str(name); }
    // Three passes are needed because the format groups the table: all names, then all type bytes,
    // then the extra data of those types that have any. A single loop would interleave them.
    Bytes& MemberTable(std::string_view className, const std::vector<Member>& members) {
        Str(className).I32(static_cast<int32_t>(members.size()));
        for (const Member& member : members) Str(member.name);
        for (const Member& member : members) U8(member.type);
        for (const Member& member : members) {
            if (member.type == 0 || member.type == 7) U8(member.primitive);
            if (member.type == 3) Str(member.className);
        }
        return *this;
    }
    // Record header and member table; the member values follow.
    Bytes& Class(int32_t id, std::string_view className, const std::vector<Member>& members,
                 int32_t library = 2) {
        U8(5).I32(id);
        // The library id comes after the whole member table, not beside the class name.
        return MemberTable(className, members).I32(library);
    }
    // Unlike Class, this record ends with the member table and names no library.
    Bytes& SystemClass(int32_t id, std::string_view className, const std::vector<Member>& members) {
        U8(4).I32(id);
        return MemberTable(className, members);
    }
    // metadataId is the object id of an earlier class record whose member table applies again, so
    // only the values follow.
    Bytes& ClassWithId(int32_t id, int32_t metadataId) { return U8(1).I32(id).I32(metadataId); }

    // Whole list records: _items, _size and _version (always 0 here).
    Bytes& TextListRecord(int32_t id, int32_t itemsId, int32_t size) {
        // Type 6 for _items needs no extra data, whereas the int list's type 7 also carries
        // primitive code 8.
        SystemClass(id, kTextList, {{"_items", 6}, Int32Member("_size"), Int32Member("_version")});
        return Ref(itemsId).I32(size).I32(0);
    }
    Bytes& IntListRecord(int32_t id, int32_t itemsId, int32_t size) {
        SystemClass(id, kIntList, {{"_items", 7, 8}, Int32Member("_size"), Int32Member("_version")});
        return Ref(itemsId).I32(size).I32(0);
    }
    Bytes& ListWithId(int32_t id, int32_t metadataId, int32_t itemsId, int32_t size) {
        return ClassWithId(id, metadataId).Ref(itemsId).I32(size).I32(0);
    }

    Bytes& String(int32_t id, std::string_view text) { return U8(6).I32(id).Str(text); }
    Bytes& Ref(int32_t id) { return U8(9).I32(id); }
    Bytes& Null() { return U8(10); }
    // The count goes through U8 and keeps only its low eight bits, so 256 would be written as 0;
    // use NullsMany for longer runs.
    Bytes& Nulls256(int count) { return U8(13).U8(count); }
    Bytes& NullsMany(int32_t count) { return U8(14).I32(count); }
    // length counts slots, not records: the caller appends strings and nulls until they fill it,
    // and one null run may cover several slots.
    Bytes& TextArray(int32_t id, int32_t length) { return U8(17).I32(id).I32(length); }
    // The elements are raw four-byte values without record types, unlike the strings of a
    // TextArray. The 8 is their primitive code.
    Bytes& IntArray(int32_t id, std::initializer_list<int32_t> values) {
        U8(15).I32(id).I32(static_cast<int32_t>(values.size())).U8(8);
        for (int32_t value : values) I32(value);
        return *this;
    }
    Bytes& End() { return U8(11); }
};

}  // namespace savetest
