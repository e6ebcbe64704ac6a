/*
 * Appends the records of a binary object stream to a byte buffer, low byte first. The record
 * methods write a type byte and then their fields in a fixed order, built from the integer and
 * string helpers, and NrbfParser reads the fields back in that same order. Nothing is patched
 * afterwards, so calls must come in stream order: the header first, and a class's member values
 * straight after its class record.
 */
#include "src/persistence/Nrbf.h"

namespace KestTemplateNamespace::Nrbf {

int PrimitiveSize(uint8_t primitiveType) {
    switch (static_cast<PrimitiveType>(primitiveType)) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Double:
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
    }
    // NrbfParser takes 0 as the sign of an unsupported type and stops there.
    return 0;
}

void NrbfWriter::I32(int32_t value) {
    // Shifting the unsigned form gives the same bytes on every host; -1 becomes four 0xFF bytes.
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) buffer.push_back(static_cast<uint8_t>(bits >> shift));
}

void NrbfWriter::I64(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    for (int shift = 0; shift < 64; shift += 8) buffer.push_back(static_cast<uint8_t>(bits >> shift));
}

void NrbfWriter::LengthPrefixedString(std::string_view text) {
    auto length = static_cast<uint32_t>(text.size());
    // The high bit marks that another length byte follows. A length of 300 gives 0xAC (low seven
    // bits 44, plus the mark) and then 0x02, since 300 >> 7 is 2.
    while (length >= 0x80) {
        buffer.push_back(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    buffer.push_back(static_cast<uint8_t>(length));
    buffer.insert(buffer.end(), text.begin(), text.end());
}

void NrbfWriter::Header(int32_t rootId) {
    Record(RecordType::SerializedStreamHeader);
    I32(rootId);
    I32(-1);  // HeaderId
    I32(1);   // MajorVersion
    I32(0);   // MinorVersion
}

void NrbfWriter::Library(int32_t libraryId, std::string_view name) {
    Record(RecordType::BinaryLibrary);
    I32(libraryId);
    LengthPrefixedString(name);
}

void NrbfWriter::MemberTable(std::string_view className, std::span<const MemberSpec> members) {
    LengthPrefixedString(className);
    I32(static_cast<int32_t>(members.size()));
    // The table is three runs over the members, not one run of complete entries: all names, then
    // all type codes, then the extra type data. String and StringArray members have no extra data.
    for (const MemberSpec& member : members) LengthPrefixedString(member.name);
    for (const MemberSpec& member : members) U8(static_cast<uint8_t>(member.type));
    for (const MemberSpec& member : members) {
        if (member.type == MemberType::Primitive || member.type == MemberType::PrimitiveArray) {
            U8(static_cast<uint8_t>(member.primitive));
        } else if (member.type == MemberType::SystemClass) {
            LengthPrefixedString(member.className);
        }
    }
}

void NrbfWriter::ClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                          std::span<const MemberSpec> members, int32_t libraryId) {
    Record(RecordType::ClassWithMembersAndTypes);
    I32(objectId);
    MemberTable(className, members);
    I32(libraryId);
}

void NrbfWriter::SystemClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                                std::span<const MemberSpec> members) {
    Record(RecordType::SystemClassWithMembersAndTypes);
    I32(objectId);
    MemberTable(className, members);
}

void NrbfWriter::ClassWithId(int32_t objectId, int32_t metadataId) {
    Record(RecordType::ClassWithId);
    I32(objectId);
    // No member table is written. The layout is that of the earlier class object metadataId, and
    // the values must follow in that layout's order.
    I32(metadataId);
}

void NrbfWriter::String(int32_t objectId, std::string_view value) {
    Record(RecordType::BinaryObjectString);
    I32(objectId);
    LengthPrefixedString(value);
}

void NrbfWriter::Reference(int32_t idRef) {
    Record(RecordType::MemberReference);
    I32(idRef);
}

void NrbfWriter::NullRun(int32_t count) {
    // The three forms take 1, 2 and 5 bytes, so 255 nulls cost two bytes and 256 cost five.
    if (count == 1) {
        Record(RecordType::ObjectNull);
    } else if (count < 256) {
        Record(RecordType::ObjectNullMultiple256);
        U8(static_cast<uint8_t>(count));
    } else {
        Record(RecordType::ObjectNullMultiple);
        I32(count);
    }
}

int32_t NrbfWriter::StringArray(int32_t objectId, std::span<const std::string> texts, int32_t length,
                                int32_t firstStringId) {
    Record(RecordType::ArraySingleString);
    I32(objectId);
    I32(length);
    int32_t nextId = firstStringId;
    for (const std::string& text : texts) String(nextId++, text);
    const auto spare = length - static_cast<int32_t>(texts.size());
    // A full array must write no run, as the reader refuses a run of 0. With three texts, length 8
    // and first id 10, the strings get ids 10 to 12, one run covers 5 nulls and 13 is returned.
    if (spare > 0) NullRun(spare);
    return nextId;
}

void NrbfWriter::Int32Array(int32_t objectId, std::span<const int32_t> values) {
    Record(RecordType::ArraySinglePrimitive);
    I32(objectId);
    I32(static_cast<int32_t>(values.size()));
    // The element type comes after the length, and the values follow raw, without a record type
    // each.
    U8(static_cast<uint8_t>(PrimitiveType::Int32));
    for (int32_t value : values) I32(value);
}

}  // namespace KestTemplateNamespace::Nrbf
