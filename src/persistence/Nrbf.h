// The binary object-graph format of the save files: record, member-type and primitive-type codes,
// the fixed class and library names, and NrbfWriter, which appends primitives and whole records to a
// byte buffer. SaveCodec uses the writer to lay out the two records; tests use it to build streams.
// The writer does no id bookkeeping and no validation: the caller decides ids and record order.
// All integers are little-endian.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace KestTemplateNamespace::Nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleString = 17,
};

enum class MemberType : uint8_t {
    Primitive = 0,
    String = 1,
    SystemClass = 3,
    StringArray = 6,
    PrimitiveArray = 7,
};

// Only Int32 and Int64 are written; the other fixed-size codes are known so that a reader can skip
// members it does not use.
enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// Byte size of a fixed-size primitive, or 0 for a code that has no fixed size (or is unknown).
int PrimitiveSize(uint8_t primitiveType);

inline constexpr std::string_view kLibraryName =
    "KestTemplate, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kLibrarySimpleName = "KestTemplate";
inline constexpr std::string_view kShopClassName = "KestTemplateNamespace.ShopModule+SaveData";
inline constexpr std::string_view kGalleryClassName = "KestTemplateNamespace.GalleryModule+SaveData";
inline constexpr std::string_view kTextListClassName =
    "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
inline constexpr std::string_view kIntListClassName =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";
// A list's class is recognised by its element type; the assembly qualification after it may differ
// between runtimes and is not compared.
inline constexpr std::string_view kTextListPrefix = "System.Collections.Generic.List`1[[System.String,";
inline constexpr std::string_view kIntListPrefix = "System.Collections.Generic.List`1[[System.Int32,";

// One member of a class layout as written in the member table.
struct MemberSpec {
    std::string_view name;
    MemberType type;
    PrimitiveType primitive = PrimitiveType::Int32;  // for Primitive and PrimitiveArray
    std::string_view className;                      // for SystemClass
};

class NrbfWriter {
public:
    void Reserve(size_t bytes) { buffer.reserve(bytes); }
    const std::vector<uint8_t>& Bytes() const { return buffer; }
    std::vector<uint8_t> Take() { return std::move(buffer); }

    void U8(uint8_t value) { buffer.push_back(value); }
    void I32(int32_t value);
    void I64(int64_t value);
    // Length as a 7-bit variable-length integer, then the UTF-8 bytes as given.
    void LengthPrefixedString(std::string_view text);
    void Record(RecordType type) { U8(static_cast<uint8_t>(type)); }

    void Header(int32_t rootId);
    void Library(int32_t libraryId, std::string_view name);
    // Record type, id, class name and member table; LibraryId only for a non-system class. The caller
    // writes the member values next.
    void ClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                  std::span<const MemberSpec> members, int32_t libraryId);
    void SystemClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                        std::span<const MemberSpec> members);
    void ClassWithId(int32_t objectId, int32_t metadataId);
    void String(int32_t objectId, std::string_view value);
    void Reference(int32_t idRef);
    // One null record for a run of count nulls (count >= 1): ObjectNull, ObjectNullMultiple256 or
    // ObjectNullMultiple, whichever is the shortest that fits.
    void NullRun(int32_t count);
    // An ArraySingleString of `length` entries: the given texts under ids firstStringId,
    // firstStringId + 1, ..., then length - texts.size() nulls as one run. Returns the next free id.
    int32_t StringArray(int32_t objectId, std::span<const std::string> texts, int32_t length,
                        int32_t firstStringId);
    void Int32Array(int32_t objectId, std::span<const int32_t> values);
    void MessageEnd() { Record(RecordType::MessageEnd); }

private:
    void MemberTable(std::string_view className, std::span<const MemberSpec> members);

    std::vector<uint8_t> buffer;
};

}  // namespace KestTemplateNamespace::Nrbf
