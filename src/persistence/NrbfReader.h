// Reads a whole save stream into an object table (NrbfGraph) without interpreting it; SaveCodec then
// picks the record out of the table. The input is untrusted: every length and count is checked
// against the bytes that remain before anything is stored, the number of objects and stored values
// is capped, class and array records may only appear at the top level (member values and array
// entries are strings, references or nulls), so nesting never goes deeper than one inline string,
// and every reference in the stream must name a defined object. Texts in the graph are views into
// the input, so the graph is valid only while the input bytes are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/persistence/Nrbf.h"

namespace KestTemplateNamespace::Nrbf {

// Caps that keep a hostile stream to a few megabytes of tables, whatever its size.
inline constexpr uint32_t kMaxObjects = 1u << 15;
inline constexpr uint32_t kMaxStoredValues = 1u << 17;
inline constexpr int32_t kMaxMembersPerClass = 1024;

struct MemberInfo {
    std::string_view name;
    uint8_t type = 0;            // a MemberType code
    uint8_t primitive = 0;       // a PrimitiveType code, for Primitive and PrimitiveArray
    std::string_view className;  // for SystemClass
};

struct ClassLayout {
    std::string_view className;
    uint32_t firstMember = 0;
    uint32_t memberCount = 0;
    int32_t libraryId = 0;
    bool system = false;  // from a SystemClassWithMembersAndTypes record: no library
    uint32_t offset = 0;  // of the record that defined the layout
};

enum class ValueKind : uint8_t { Primitive, Null, Reference };

struct Value {
    ValueKind kind = ValueKind::Null;
    uint32_t offset = 0;  // where the value starts in the stream
    int64_t data = 0;     // Int32/Int64 primitives (others read as 0); the id of a reference
};

// A non-null entry of a text array; null entries are not stored, so a long run of nulls costs nothing.
struct ArrayEntry {
    int32_t index = 0;
    int32_t stringId = 0;
    uint32_t offset = 0;
};

enum class ObjectKind : uint8_t { Library, Class, String, StringArray, PrimitiveArray };

struct Object {
    ObjectKind kind = ObjectKind::String;
    uint8_t primitive = 0;  // element type of a PrimitiveArray
    int32_t id = 0;
    uint32_t offset = 0;  // of the record that defined the object
    uint32_t layout = 0;  // Class: index into the graph's layouts
    uint32_t first = 0;   // Class: values; StringArray: entries; Int32 PrimitiveArray: ints
    uint32_t count = 0;
    int32_t length = 0;     // arrays
    std::string_view text;  // String value or Library name
};

class NrbfGraph {
public:
    int32_t RootId() const { return rootId; }
    // The object with this id, or nullptr.
    const Object* Find(int32_t id) const;
    const ClassLayout& LayoutOf(const Object& object) const { return layouts[object.layout]; }
    std::span<const MemberInfo> MembersOf(const ClassLayout& layout) const {
        return std::span(members).subspan(layout.firstMember, layout.memberCount);
    }
    std::span<const Value> ValuesOf(const Object& object) const {
        return std::span(values).subspan(object.first, object.count);
    }
    std::span<const ArrayEntry> EntriesOf(const Object& object) const {
        return std::span(entries).subspan(object.first, object.count);
    }
    std::span<const int32_t> IntsOf(const Object& object) const {
        return std::span(ints).subspan(object.first, object.count);
    }

private:
    friend class NrbfParser;

    int32_t rootId = 0;
    std::vector<Object> objects;
    // Id lookup: stream ids are usually dense small numbers, so a table indexed by id - denseBase
    // (kNoObject for gaps) serves them; sparse ids fall back to binary search of idIndex, sorted by id.
    static constexpr uint32_t kNoObject = 0xFFFFFFFF;
    std::vector<std::pair<int32_t, uint32_t>> idIndex;
    std::vector<uint32_t> dense;
    int64_t denseBase = 0;
    std::vector<ClassLayout> layouts;
    std::vector<MemberInfo> members;
    std::vector<Value> values;
    std::vector<ArrayEntry> entries;
    std::vector<int32_t> ints;
};

// Reads header to MessageEnd (bytes after MessageEnd are ignored). On failure returns false with an
// error naming what was wrong and the byte offset; the graph is then unusable.
bool ParseNrbf(std::span<const uint8_t> data, NrbfGraph& graph, std::string& error);

}  // namespace KestTemplateNamespace::Nrbf
