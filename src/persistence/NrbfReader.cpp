/*
 * Parses a binary object stream into the flat tables of an NrbfGraph and looks objects up by id
 * afterwards. ParseNrbf clears the graph and runs a parser that reads the header, then records up
 * to the end marker, then links. While reading, references are kept as plain ids, since a target
 * may be defined later in the stream; linking builds the id index and checks them. Tables point
 * into each other by index and count, which stay valid while the vectors grow. Names and strings
 * are views into the input bytes, so those bytes must outlive the graph.
 */
#include "src/persistence/NrbfReader.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "runtime/core/Log.h"

namespace KestTemplateNamespace::Nrbf {

namespace {

// Used for error messages. A null result lets callers tell a known record in the wrong place from
// an unknown type code.
const char* RecordName(uint8_t type) {
    switch (static_cast<RecordType>(type)) {
        case RecordType::SerializedStreamHeader:
            return "SerializedStreamHeader";
        case RecordType::ClassWithId:
            return "ClassWithId";
        case RecordType::SystemClassWithMembersAndTypes:
            return "SystemClassWithMembersAndTypes";
        case RecordType::ClassWithMembersAndTypes:
            return "ClassWithMembersAndTypes";
        case RecordType::BinaryObjectString:
            return "BinaryObjectString";
        case RecordType::MemberReference:
            return "MemberReference";
        case RecordType::ObjectNull:
            return "ObjectNull";
        case RecordType::MessageEnd:
            return "MessageEnd";
        case RecordType::BinaryLibrary:
            return "BinaryLibrary";
        case RecordType::ObjectNullMultiple256:
            return "ObjectNullMultiple256";
        case RecordType::ObjectNullMultiple:
            return "ObjectNullMultiple";
        case RecordType::ArraySinglePrimitive:
            return "ArraySinglePrimitive";
        case RecordType::ArraySingleString:
            return "ArraySingleString";
    }
    return nullptr;
}

Object NewObject(ObjectKind kind, uint32_t offset) {
    Object object;
    object.kind = kind;
    object.offset = offset;
    return object;
}

// A code accepted here must also be handled in ReadMemberTable, which reads extra type data for
// some kinds, and in ReadMemberValues.
bool IsKnownMemberType(uint8_t type) {
    switch (static_cast<MemberType>(type)) {
        case MemberType::Primitive:
        case MemberType::String:
        case MemberType::SystemClass:
        case MemberType::StringArray:
        case MemberType::PrimitiveArray:
            return true;
    }
    return false;
}

}  // namespace

const Object* NrbfGraph::Find(int32_t id) const {
    // IndexIds fills either the dense table or the sorted index. In the dense table an id sits at
    // slot id - denseBase, so with base 5 id 8 is in slot 3. The subtraction is done in 64 bits
    // because two 32-bit ids can lie further apart than 32 bits can hold.
    if (!dense.empty()) {
        const int64_t slot = int64_t{id} - denseBase;
        if (slot < 0 || slot >= static_cast<int64_t>(dense.size()) || dense[slot] == kNoObject)
            return nullptr;
        return &objects[dense[slot]];
    }
    auto it = std::lower_bound(
        idIndex.begin(), idIndex.end(), id,
        [](const std::pair<int32_t, uint32_t>& entry, int32_t key) { return entry.first < key; });
    // lower_bound gives the first entry whose id is not smaller, which may be a different id or
    // the end.
    if (it == idIndex.end() || it->first != id) return nullptr;
    return &objects[it->second];
}

// One pass over the stream. Every Read* checks the remaining bytes first and, on failure, records
// the error and returns false; callers return at once, so the first error is the one reported.
class NrbfParser {
public:
    NrbfParser(std::span<const uint8_t> data, NrbfGraph& graph, std::string& error)
        : data(data), graph(graph), error(error) {}

    bool Run() {
        // A string record takes at least six bytes; reserving for eight per object avoids most
        // regrowth of the tables while staying within the caps.
        const size_t expectedObjects = std::min<size_t>(data.size() / 8 + 8, kMaxObjects);
        graph.objects.reserve(expectedObjects);
        graph.entries.reserve(expectedObjects);
        if (!ReadHeader()) return false;
        while (true) {
            // Taken before the type byte is read, so that errors and stored objects point at the
            // start of the record.
            const uint32_t recordOffset = pos;
            uint8_t type = 0;
            if (!ReadU8(type, "a record type")) return false;
            // Parsing ends at this marker; bytes after it are not read. Data that runs out before
            // it is an error.
            if (type == static_cast<uint8_t>(RecordType::MessageEnd)) break;
            if (!ReadTopLevelRecord(type, recordOffset)) return false;
        }
        return Link();
    }

private:
    // Returns false so that a caller can report and leave in one statement. The offset is passed
    // in because pos has often moved past the faulty field by then.
    [[gnu::noinline]] bool Fail(uint32_t offset, std::string_view message) {
        error = kest::Str(message, " at byte ", offset);
        return false;
    }

    // Byte counts are 64-bit here even where size_t is 32 bits (the browser build): an element size
    // times a declared length must not wrap into a small number that passes the check.
    uint64_t Remaining() const { return static_cast<uint64_t>(data.size()) - pos; }

    // The check is on every read, so only the failure path is out of line.
    bool Need(uint64_t bytes, std::string_view what) { return Remaining() >= bytes || DataEnds(bytes, what); }

    [[gnu::noinline]] bool DataEnds(uint64_t bytes, std::string_view what) {
        return Fail(pos, kest::Str("data ends while reading ", what, " (", bytes, " bytes needed, ",
                                   Remaining(), " left)"));
    }

    bool ReadU8(uint8_t& out, std::string_view what) {
        if (!Need(1, what)) return false;
        out = data[pos++];
        return true;
    }

    bool ReadI32(int32_t& out, std::string_view what) {
        if (!Need(4, what)) return false;
        uint32_t bits = 0;
        // The bytes are joined as unsigned values, low byte first, so the result does not depend
        // on the host's byte order.
        for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
        pos += 4;
        out = static_cast<int32_t>(bits);
        return true;
    }

    bool ReadI64(int64_t& out, std::string_view what) {
        if (!Need(8, what)) return false;
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(data[pos + i]) << (8 * i);
        pos += 8;
        out = static_cast<int64_t>(bits);
        return true;
    }

    // 7 bits per byte, least significant group first, at most five bytes, and the value must fit a
    // non-negative 32-bit length.
    bool ReadString(std::string_view& out, std::string_view what) {
        // Length errors are reported at the start of the prefix, not at the byte where reading
        // stopped.
        const uint32_t start = pos;
        uint64_t length = 0;
        // The Remaining test must come first, as it guards the read of data[pos]. With no bytes
        // left the loop runs instead, and its ReadU8 reports the error.
        if (Remaining() > 0 && data[pos] < 0x80) {  // the common one-byte prefix
            length = data[pos++];
        } else {
            for (int i = 0;; ++i) {
                uint8_t byte = 0;
                if (!ReadU8(byte, what)) return false;
                // For the bytes 0xAC 0x02, the first adds 44 and the second adds 2 << 7 = 256,
                // giving 300. Five groups can make 35 bits, which is why length is 64-bit and its
                // range is checked after the loop.
                length |= static_cast<uint64_t>(byte & 0x7F) << (7 * i);
                if ((byte & 0x80) == 0) break;
                if (i == 4)
                    return Fail(start, kest::Str("length prefix of ", what, " is longer than five bytes"));
            }
        }
        if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return Fail(start, kest::Str("length ", length, " of ", what, " is out of range"));
        }
        if (!Need(length, what)) return false;
        // This is a view into the input, not a copy. The Need call above makes sure that the whole
        // text lies inside the data.
        out = std::string_view(reinterpret_cast<const char*>(data.data() + pos), length);
        pos += static_cast<uint32_t>(length);
        return true;
    }

    // Counts stored values of all kinds against one limit and is called before they are stored.
    // Comparing with what is left, not with a sum, avoids overflow: with 10 left, a request for 10
    // passes and one for 11 fails.
    bool Spend(uint32_t valueCount, uint32_t offset) {
        if (valueCount > kMaxStoredValues - storedValues) {
            return Fail(offset, kest::Str("stream holds more than ", kMaxStoredValues, " values"));
        }
        storedValues += valueCount;
        return true;
    }

    // Objects are added once their contents have been read, so strings nested in a class or array
    // come before it in graph.objects. Nothing may rely on that table being in stream order.
    bool AddObject(const Object& object) {
        if (graph.objects.size() >= kMaxObjects) {
            return Fail(object.offset, kest::Str("stream defines more than ", kMaxObjects, " objects"));
        }
        graph.objects.push_back(object);
        return true;
    }

    bool ReadHeader() {
        uint8_t type = 0;
        if (!ReadU8(type, "the stream header")) return false;
        if (type != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
            return Fail(0, kest::Str("stream starts with record type ", int(type), " instead of a header"));
        }
        // These three are read only to move past them; their values are not compared with
        // anything. The root id is kept for Link.
        int32_t headerId = 0, major = 0, minor = 0;
        return ReadI32(graph.rootId, "the header's root id") && ReadI32(headerId, "the header id") &&
               ReadI32(major, "the header's major version") && ReadI32(minor, "the header's minor version");
    }

    bool ReadTopLevelRecord(uint8_t type, uint32_t offset) {
        switch (static_cast<RecordType>(type)) {
            case RecordType::BinaryLibrary:
                return ReadLibrary(offset);
            case RecordType::ClassWithMembersAndTypes:
                return ReadClass(offset, false);
            case RecordType::SystemClassWithMembersAndTypes:
                return ReadClass(offset, true);
            case RecordType::ClassWithId:
                return ReadClassWithId(offset);
            case RecordType::BinaryObjectString:
                // No slot is waiting for this string, so its id is not handed back.
                return ReadStringObject(offset, nullptr);
            case RecordType::ArraySingleString:
                return ReadStringArray(offset);
            case RecordType::ArraySinglePrimitive:
                return ReadPrimitiveArray(offset);
            default:
                break;
        }
        // References, null records and a second header are known types but have no meaning between
        // objects, so they get their own message.
        if (const char* name = RecordName(type)) {
            return Fail(offset, kest::Str("unexpected ", name, " record outside a class or array"));
        }
        return Fail(offset, kest::Str("unknown record type ", int(type)));
    }

    bool ReadLibrary(uint32_t offset) {
        // Libraries go into the same table as other objects and share their ids, so a library and
        // a string with the same id count as a duplicate.
        Object library = NewObject(ObjectKind::Library, offset);
        return ReadI32(library.id, "a library id") && ReadString(library.text, "a library name") &&
               AddObject(library);
    }

    bool ReadStringObject(uint32_t offset, int32_t* idOut) {
        Object text = NewObject(ObjectKind::String, offset);
        if (!ReadI32(text.id, "a string's object id") || !ReadString(text.text, "a string value"))
            return false;
        if (idOut) *idOut = text.id;
        return AddObject(text);
    }

    bool ReadMemberTable(ClassLayout& layout, uint32_t offset) {
        int32_t memberCount = 0;
        if (!ReadString(layout.className, "a class name")) return false;
        const uint32_t countOffset = pos;
        if (!ReadI32(memberCount, "a member count")) return false;
        if (memberCount < 0 || memberCount > kMaxMembersPerClass) {
            return Fail(countOffset, kest::Str("member count ", memberCount, " of class '", layout.className,
                                               "' is out of range"));
        }
        // Every member costs at least a one-byte name prefix and a type byte.
        const uint64_t minimumBytes = static_cast<uint64_t>(memberCount) * 2;
        // Checked before the resize below, so a short stream cannot ask for a large table. With 50
        // bytes left, a count of 100 needs at least 200 and is refused.
        if (minimumBytes > Remaining()) {
            return Fail(countOffset, kest::Str("data ends while reading the ", memberCount,
                                               " members of class '", layout.className, "' (at least ",
                                               minimumBytes, " bytes needed, ", Remaining(), " left)"));
        }
        if (!Spend(static_cast<uint32_t>(memberCount), offset)) return false;
        layout.firstMember = static_cast<uint32_t>(graph.members.size());
        layout.memberCount = static_cast<uint32_t>(memberCount);
        graph.members.resize(graph.members.size() + layout.memberCount);
        // Taken after the resize, which may move the vector. The loops below do not add to
        // graph.members, so the span stays valid.
        std::span<MemberInfo> members = std::span(graph.members).subspan(layout.firstMember);
        // Three passes, because the table holds all names, then all type codes, then the extra
        // type data, as NrbfWriter::MemberTable writes it.
        for (MemberInfo& member : members) {
            if (!ReadString(member.name, "a member name")) return false;
        }
        for (MemberInfo& member : members) {
            const uint32_t typeOffset = pos;
            if (!ReadU8(member.type, "a member type code")) return false;
            if (!IsKnownMemberType(member.type)) {
                return Fail(typeOffset, kest::Str("unsupported member type code ", int(member.type),
                                                  " of member '", member.name, "'"));
            }
        }
        for (MemberInfo& member : members) {
            const auto type = static_cast<MemberType>(member.type);
            if (type == MemberType::Primitive || type == MemberType::PrimitiveArray) {
                const uint32_t typeOffset = pos;
                if (!ReadU8(member.primitive, "a primitive type")) return false;
                // With unknown sizes refused here, ReadPrimitive can count on a real width for
                // each primitive member.
                if (PrimitiveSize(member.primitive) == 0) {
                    return Fail(typeOffset, kest::Str("unsupported primitive type ", int(member.primitive),
                                                      " of member '", member.name, "'"));
                }
            } else if (type == MemberType::SystemClass) {
                if (!ReadString(member.className, "a member's class name")) return false;
            }
        }
        return true;
    }

    bool ReadClass(uint32_t offset, bool system) {
        Object object = NewObject(ObjectKind::Class, offset);
        ClassLayout layout;
        layout.system = system;
        layout.offset = offset;
        if (!ReadI32(object.id, "a class record's object id") || !ReadMemberTable(layout, offset))
            return false;
        // The library id comes after the member table and exists only in non-system records, so it
        // cannot be read any earlier.
        if (!system && !ReadI32(layout.libraryId, "a library id")) return false;
        // The index is taken before the push, so it is the position the new layout gets.
        object.layout = static_cast<uint32_t>(graph.layouts.size());
        graph.layouts.push_back(layout);
        // Registered under the object's own id, which is how ClassWithId names a layout. If the id
        // is already there, emplace keeps the first entry; the duplicate itself is reported later
        // by IndexIds.
        layoutsById.emplace(object.id, object.layout);
        return ReadMemberValues(object);
    }

    bool ReadClassWithId(uint32_t offset) {
        Object object = NewObject(ObjectKind::Class, offset);
        int32_t metadataId = 0;
        if (!ReadI32(object.id, "a class record's object id") || !ReadI32(metadataId, "a metadata id")) {
            return false;
        }
        auto it = layoutsById.find(metadataId);
        if (it == layoutsById.end()) {
            return Fail(offset, kest::Str("ClassWithId refers to class layout ", metadataId,
                                          ", which no earlier class record defines"));
        }
        object.layout = it->second;
        // This object can serve as a layout source too: if object 5 defines the class and 9 refers
        // to 5, a later 12 may refer to 9.
        layoutsById.emplace(object.id, object.layout);
        return ReadMemberValues(object);
    }

    // Primitive members are raw values; the others are an inline string, a reference or nulls. A null
    // run may cover several consecutive non-primitive members.
    bool ReadMemberValues(Object object) {
        // The reference stays valid through the loop because ReadObjectSlot refuses class records,
        // so no layout is added meanwhile.
        const ClassLayout& layout = graph.layouts[object.layout];
        // Values are counted apart from the member table, because a short ClassWithId record can
        // bring in a layout with many members.
        if (!Spend(layout.memberCount, object.offset)) return false;
        // Strings read inside the loop add objects but no values, so this object's values form one
        // unbroken range from first.
        object.first = static_cast<uint32_t>(graph.values.size());
        object.count = layout.memberCount;
        int32_t pendingNulls = 0;
        for (uint32_t i = 0; i < layout.memberCount; ++i) {
            const MemberInfo& member = graph.members[layout.firstMember + i];
            Value value;
            value.offset = pos;
            const bool primitive = static_cast<MemberType>(member.type) == MemberType::Primitive;
            // Slots covered by an earlier null run take no bytes. A run of 3 at member 0 leaves 2
            // pending, and members 1 and 2 use them up without reading.
            if (pendingNulls > 0) {
                if (primitive) {
                    return Fail(pos, kest::Str("null run covers primitive member '", member.name, "'"));
                }
                --pendingNulls;
            } else if (primitive) {
                if (!ReadPrimitive(member.primitive, value.data)) return false;
                value.kind = ValueKind::Primitive;
            } else if (!ReadObjectSlot(value, pendingNulls, layout.memberCount - i, "member value")) {
                return false;
            }
            graph.values.push_back(value);
        }
        if (pendingNulls > 0) return Fail(pos, "null run goes past the last member");
        return AddObject(object);
    }

    bool ReadPrimitive(uint8_t primitive, int64_t& out) {
        if (primitive == static_cast<uint8_t>(PrimitiveType::Int64)) return ReadI64(out, "an Int64 value");
        if (primitive == static_cast<uint8_t>(PrimitiveType::Int32)) {
            int32_t value = 0;
            if (!ReadI32(value, "an Int32 value")) return false;
            // The value is widened with its sign, so -1 stays -1 in the 64-bit field.
            out = value;
            return true;
        }
        // Other primitive types are skipped by width and stored as 0, so the graph does not hold
        // their real value.
        const auto size = static_cast<size_t>(PrimitiveSize(primitive));
        if (!Need(size, "a primitive value")) return false;
        pos += static_cast<uint32_t>(size);
        out = 0;
        return true;
    }

    // One member value or array entry that is not a raw primitive. A null run of n sets `extraNulls`
    // to n - 1; n must be between 1 and `slotsLeft` (this slot included).
    bool ReadObjectSlot(Value& value, int32_t& extraNulls, int64_t slotsLeft, std::string_view where) {
        const uint32_t offset = pos;
        uint8_t type = 0;
        if (!ReadU8(type, "a record type")) return false;
        int32_t nulls = 0;
        switch (static_cast<RecordType>(type)) {
            case RecordType::BinaryObjectString: {
                int32_t id = 0;
                if (!ReadStringObject(offset, &id)) return false;
                // The string becomes an object of its own and the slot keeps its id, so later code
                // treats inline strings and references alike.
                value = {.kind = ValueKind::Reference, .offset = offset, .data = id};
                return true;
            }
            case RecordType::MemberReference: {
                int32_t id = 0;
                if (!ReadI32(id, "a reference id")) return false;
                // The id is not looked up yet, since the target may come later in the stream; Link
                // does that.
                value = {.kind = ValueKind::Reference, .offset = offset, .data = id};
                return true;
            }
            case RecordType::ObjectNull:
                nulls = 1;
                break;
            case RecordType::ObjectNullMultiple256: {
                uint8_t count = 0;
                if (!ReadU8(count, "a null count")) return false;
                nulls = count;
                break;
            }
            case RecordType::ObjectNullMultiple:
                if (!ReadI32(nulls, "a null count")) return false;
                break;
            default:
                if (const char* name = RecordName(type)) {
                    return Fail(offset, kest::Str("unexpected ", name, " record as a ", where));
                }
                return Fail(offset, kest::Str("unknown record type ", int(type)));
        }
        // With 3 slots left, runs of 1 to 3 pass while 0 and 4 fail. This keeps extraNulls from
        // going negative and makes sure that a null run moves the array loop forward without
        // passing its end.
        if (nulls < 1 || nulls > slotsLeft) {
            return Fail(offset, kest::Str("null run of ", nulls, " does not fit the ", slotsLeft,
                                          " slots that remain"));
        }
        value = {.kind = ValueKind::Null, .offset = offset, .data = 0};
        extraNulls = nulls - 1;
        return true;
    }

    bool ReadArrayLength(int32_t& length) {
        const uint32_t offset = pos;
        if (!ReadI32(length, "an array length")) return false;
        // There is no upper limit here. Each caller bounds the length in its own way: by the
        // records it reads or by the bytes that remain.
        if (length < 0) return Fail(offset, kest::Str("array length ", length, " is negative"));
        return true;
    }

    bool ReadStringArray(uint32_t offset) {
        Object array = NewObject(ObjectKind::StringArray, offset);
        if (!ReadI32(array.id, "an array's object id") || !ReadArrayLength(array.length)) return false;
        // Entries are pushed as they are met; inline strings nested here are separate objects.
        array.first = static_cast<uint32_t>(graph.entries.size());
        // Only non-null entries are stored, each with its index, so a long run of nulls takes no
        // memory. For length 8 with three strings and a null run of 5, the entries have indexes 0,
        // 1 and 2, and index then jumps from 3 to 8.
        for (int64_t index = 0; index < array.length;) {
            Value value;
            int32_t extraNulls = 0;
            if (!ReadObjectSlot(value, extraNulls, array.length - index, "array entry")) return false;
            if (value.kind == ValueKind::Null) {
                index += 1 + extraNulls;
                continue;
            }
            if (!Spend(1, value.offset)) return false;
            graph.entries.push_back(
                {static_cast<int32_t>(index), static_cast<int32_t>(value.data), value.offset});
            ++index;
        }
        // The number of stored entries, which is less than length when the array has nulls.
        // Indexes without an entry are null.
        array.count = static_cast<uint32_t>(graph.entries.size()) - array.first;
        return AddObject(array);
    }

    bool ReadPrimitiveArray(uint32_t offset) {
        Object array = NewObject(ObjectKind::PrimitiveArray, offset);
        if (!ReadI32(array.id, "an array's object id") || !ReadArrayLength(array.length)) return false;
        const uint32_t typeOffset = pos;
        if (!ReadU8(array.primitive, "an array's primitive type")) return false;
        const auto size = static_cast<uint64_t>(PrimitiveSize(array.primitive));
        if (size == 0) {
            return Fail(typeOffset,
                        kest::Str("unsupported primitive type ", int(array.primitive), " of an array"));
        }
        // For 536870912 values of 8 bytes this is 4294967296, which would wrap to 0 in 32 bits.
        const uint64_t valueBytes = size * static_cast<uint64_t>(array.length);
        if (!Need(valueBytes, "an array's values")) return false;
        // Only Int32 values are kept. Arrays of other types are stepped over, and their object
        // records just the length and element type.
        if (array.primitive == static_cast<uint8_t>(PrimitiveType::Int32)) {
            if (!Spend(static_cast<uint32_t>(array.length), offset)) return false;
            array.first = static_cast<uint32_t>(graph.ints.size());
            array.count = static_cast<uint32_t>(array.length);
            for (int32_t i = 0; i < array.length; ++i) {
                int32_t value = 0;
                // The result can be ignored because Need has already checked the bytes of the
                // whole array.
                ReadI32(value, "an array value");
                graph.ints.push_back(value);
            }
        } else {
            pos += static_cast<uint32_t>(valueBytes);
        }
        return AddObject(array);
    }

    bool DuplicateId(uint32_t objectIndex) {
        const Object& later = graph.objects[objectIndex];
        return Fail(later.offset, kest::Str("object id ", later.id, " is defined twice"));
    }

    // Builds the id lookup and rejects duplicate ids. The dense table is used when the ids span at
    // most a few slots per object, which bounds its size by the object cap.
    bool IndexIds() {
        const std::vector<Object>& objects = graph.objects;
        if (objects.empty()) return true;
        // 64-bit, as the distance between the lowest and highest 32-bit id may not fit in 32 bits.
        int64_t low = objects[0].id, high = objects[0].id;
        for (const Object& object : objects) {
            low = std::min<int64_t>(low, object.id);
            high = std::max<int64_t>(high, object.id);
        }
        // With 100 objects the dense table is used while high - low is below 464. Two objects with
        // ids 1 and 1000000 exceed their limit of 72 and go to the sorted index.
        if (high - low < 4 * static_cast<int64_t>(objects.size()) + 64) {
            graph.denseBase = low;
            graph.dense.assign(static_cast<size_t>(high - low + 1), NrbfGraph::kNoObject);
            for (uint32_t i = 0; i < objects.size(); ++i) {
                uint32_t& slot = graph.dense[static_cast<size_t>(objects[i].id - low)];
                // A slot that is already filled means an earlier object has this id, so i is the
                // later definition, the one to report.
                if (slot != NrbfGraph::kNoObject) return DuplicateId(i);
                slot = i;
            }
            return true;
        }
        auto& index = graph.idIndex;
        index.reserve(objects.size());
        for (uint32_t i = 0; i < objects.size(); ++i) index.emplace_back(objects[i].id, i);
        // Find needs this order for its binary search, and it also puts equal ids next to each
        // other for the check below.
        std::stable_sort(index.begin(), index.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 1; i < index.size(); ++i) {
            if (index[i].first == index[i - 1].first)
                return DuplicateId(std::max(index[i].second, index[i - 1].second));
        }
        return true;
    }

    // After the stream: index the ids, then check that every reference, every class's library and
    // the root name a defined object.
    bool Link() {
        // Must come first, as the checks below all go through Find.
        if (!IndexIds()) return false;
        for (const Value& value : graph.values) {
            // The kind is tested first because data holds a plain number for primitives and an id
            // only for references.
            if (value.kind == ValueKind::Reference && !graph.Find(static_cast<int32_t>(value.data))) {
                return Dangling(value.data, value.offset);
            }
        }
        for (const ArrayEntry& entry : graph.entries) {
            if (!graph.Find(entry.stringId)) return Dangling(entry.stringId, entry.offset);
        }
        for (const ClassLayout& layout : graph.layouts) {
            if (layout.system) continue;
            const Object* library = graph.Find(layout.libraryId);
            // Finding the id is not enough: it could belong to a string or a class, so the kind is
            // checked too.
            if (!library || library->kind != ObjectKind::Library) {
                return Fail(layout.offset, kest::Str("class '", layout.className, "' names library ",
                                                     layout.libraryId, ", which no library record defines"));
            }
        }
        if (!graph.Find(graph.rootId)) {
            // Byte 1 is where the root id stands, right after the header's type byte.
            return Fail(1, kest::Str("header names root object ", graph.rootId, ", which no record defines"));
        }
        return true;
    }

    bool Dangling(int64_t id, uint32_t offset) {
        return Fail(offset, kest::Str("reference to object ", id, ", which no record defines"));
    }

    std::span<const uint8_t> data;
    NrbfGraph& graph;
    std::string& error;
    // Next byte to read. 32 bits are enough because ParseNrbf refuses larger input before a parser
    // is made.
    uint32_t pos = 0;
    uint32_t storedValues = 0;
    // Object id to index in graph.layouts, needed only while parsing.
    std::unordered_map<int32_t, uint32_t> layoutsById;
};

bool ParseNrbf(std::span<const uint8_t> data, NrbfGraph& graph, std::string& error) {
    // Drops the results of an earlier parse. After a failure the graph may hold part of the
    // stream, so callers should use it only when true is returned; error is written only on
    // failure.
    graph = NrbfGraph{};
    if (data.size() > std::numeric_limits<uint32_t>::max()) {
        error = "save data is larger than 4 GiB";
        return false;
    }

    return NrbfParser(data, graph, error).Run();
}

}  // namespace KestTemplateNamespace::Nrbf
