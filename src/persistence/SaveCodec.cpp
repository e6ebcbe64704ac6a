/*
 * Converts the shop and gallery records to save streams and back. Encoding writes the root
 * object's values straight through in member-table order, queues the lists it meets, and lets
 * Finish write those lists, then their arrays. Decoding first parses the whole stream into an
 * NrbfGraph, checks the root's class and library, then reads members by name through an
 * ObjectReader that follows references inside the graph. Both directions share the member tables'
 * names and types, so a member added to a record has to be added to its table, its Encode function
 * and its Decode function.
 */
#include "src/persistence/SaveCodec.h"

#include <array>

#include "runtime/core/Log.h"
#include "src/persistence/Nrbf.h"
#include "src/persistence/NrbfReader.h"

namespace KestTemplateNamespace {

using namespace Nrbf;

namespace {

// The order here is the order in the stream: values are written without names, so EncodeShop must
// emit one value per row in this sequence. Decoding looks members up by name and doesn't depend on
// the order. Int32 on the rows that are not Primitive is filler as far as decoding goes, since
// Member compares the primitive code only for Primitive and PrimitiveArray.
constexpr std::array<MemberSpec, 5> kShopMembers{{
    {"coins", MemberType::Primitive, PrimitiveType::Int64, {}},
    {"unlockedItems", MemberType::SystemClass, PrimitiveType::Int32, kTextListClassName},
    {"equippedItems", MemberType::SystemClass, PrimitiveType::Int32, kTextListClassName},
    {"nextFreeUnlock", MemberType::String, PrimitiveType::Int32, {}},
    {"nextFreeUnlockProgress", MemberType::Primitive, PrimitiveType::Int32, {}},
}};

// EncodeGallery must write its values in exactly this sequence. A swap of two Int32 rows in only
// one of the two places would still produce a readable stream, but with the two values exchanged.
constexpr std::array<MemberSpec, 7> kGalleryMembers{{
    {"passedLevels", MemberType::SystemClass, PrimitiveType::Int32, kTextListClassName},
    {"highscores", MemberType::SystemClass, PrimitiveType::Int32, kIntListClassName},
    {"activeLevelIndex", MemberType::Primitive, PrimitiveType::Int32, {}},
    {"activeLevelID", MemberType::String, PrimitiveType::Int32, {}},
    {"stage", MemberType::Primitive, PrimitiveType::Int32, {}},
    {"checkpoint", MemberType::Primitive, PrimitiveType::Int32, {}},
    {"totalPlayedLevelCount", MemberType::Primitive, PrimitiveType::Int32, {}},
}};

// WriteList emits an array reference, the size and a zero, matching these three rows.
constexpr std::array<MemberSpec, 3> kTextListMembers{{
    {"_items", MemberType::StringArray, PrimitiveType::Int32, {}},
    {"_size", MemberType::Primitive, PrimitiveType::Int32, {}},
    {"_version", MemberType::Primitive, PrimitiveType::Int32, {}},
}};

// Differs from the text list only in the type of `_items`, which lets WriteList use one sequence
// of values for both kinds of list.
constexpr std::array<MemberSpec, 3> kIntListMembers{{
    {"_items", MemberType::PrimitiveArray, PrimitiveType::Int32, {}},
    {"_size", MemberType::Primitive, PrimitiveType::Int32, {}},
    {"_version", MemberType::Primitive, PrimitiveType::Int32, {}},
}};

// ---- encoding ------------------------------------------------------------------------------------

// Hands out object ids in the order the stream meets objects: root, library, the root's members,
// then each queued list and its array, then the arrays' strings. Lists are queued by the root and
// arrays by the lists, so two flat queues replace a general object walk. Empty lists share one
// empty array per element type (written once, referred to by both), which is how save files
// already in players' hands lay out lists that never held anything.
class SaveEncoder {
public:
    // `textBytes` is an estimate of the variable part of the output, used only for the up-front
    // reservation; it doesn't limit what can be written.
    explicit SaveEncoder(size_t textBytes) { out.Reserve(1024 + textBytes); }

    // Must be the first call, because the header, library and class layout precede the root's
    // values. The caller then makes one value call per entry of `members`, in order, and ends with
    // Finish.
    void Root(std::string_view rootClass, std::span<const MemberSpec> members) {
        out.Header(kRootId);
        out.Library(kLibraryId, kLibraryName);
        out.ClassWithMembersAndTypes(kRootId, rootClass, members, kLibraryId);
    }

    // Only the address of the vector is kept until Finish, so the record must stay alive and
    // unchanged until then. Passing a temporary would leave a dangling pointer.
    void TextList(const std::vector<std::string>& texts) { QueueList(&texts, nullptr); }
    void IntList(const std::vector<int32_t>& ints) { QueueList(nullptr, &ints); }
    void Int32(int32_t value) { out.I32(value); }
    void Int64(int64_t value) { out.I64(value); }

    // A string is written in place and takes its id at once, so it is numbered after the lists
    // queued before it and before any array. A missing text becomes a single null and uses up no
    // id. An empty but present string is still written as a string, which keeps the two cases
    // distinct after a round trip.
    void Text(const std::optional<std::string>& text) {
        if (text) {
            out.String(nextId++, *text);
        } else {
            out.NullRun(1);
        }
    }

    // Call once, last. For unlockedItems {"a", "b"}, no equippedItems and nextFreeUnlock "x", the
    // lists have ids 3 and 4 and "x" has 5. The first loop then gives their arrays ids 6 and 7,
    // and the second loop starts numbering the strings of array 6 at 8.
    std::vector<uint8_t> Finish() {
        // WriteList appends to `arrays` but never to `lists`, so this loop's iterators stay valid.
        // All lists have to be done before the next loop, which needs the full set of arrays.
        for (const Pending& list : lists) WriteList(list);
        for (const Pending& array : arrays) {
            if (array.texts) {
                const auto length = static_cast<int32_t>(array.texts->size());
                // The strings inside the array take ids too, so numbering continues from the
                // returned value; ignoring it would give the next array's strings ids already in
                // use.
                nextId = out.StringArray(array.id, *array.texts, length, nextId);
            } else {
                out.Int32Array(array.id, *array.ints);
            }
        }
        out.MessageEnd();
        return out.Take();
    }

private:
    static constexpr int32_t kRootId = 1;
    static constexpr int32_t kLibraryId = 2;

    // A list or array whose id is already referred to but whose contents are still to be written.
    // Exactly one of the two pointers is set, and that one tells the element type. The vectors
    // belong to the caller's record.
    struct Pending {
        int32_t id;
        const std::vector<std::string>* texts;
        const std::vector<int32_t>* ints;
    };

    // The reference goes into the stream now, ahead of the object it names. Fixing the id here is
    // what lets WriteList later define the object under the same number.
    void QueueList(const std::vector<std::string>* texts, const std::vector<int32_t>* ints) {
        const int32_t id = nextId++;
        lists.push_back({id, texts, ints});
        out.Reference(id);
    }

    // Writes one list object and decides which array it refers to. The references below bind to
    // the encoder's own fields, so what is stored for one list is seen by the next list of the
    // same element type.
    void WriteList(const Pending& list) {
        const bool text = list.texts != nullptr;
        int32_t& layoutId = text ? textListLayoutId : intListLayoutId;
        // Zero means not written yet, which can't clash with a real id because numbering starts at
        // 3. The first list of a type carries the full layout and later ones name that list's id:
        // with text lists 3 and 4, list 3 defines the layout and list 4 points to 3.
        if (layoutId == 0) {
            layoutId = list.id;
            out.SystemClassWithMembersAndTypes(
                list.id, text ? kTextListClassName : kIntListClassName,
                text ? std::span(kTextListMembers) : std::span(kIntListMembers));
        } else {
            out.ClassWithId(list.id, layoutId);
        }
        const auto size = static_cast<int32_t>(text ? list.texts->size() : list.ints->size());
        int32_t& emptyArrayId = text ? emptyTextArrayId : emptyIntArrayId;
        int32_t arrayId = 0;
        // Two empty text lists with ids 3 and 4 both end up referring to array 5: the first queues
        // it and records its id, the second reuses it. Queuing it again would define an object
        // twice or add a needless array. Text and integer lists never share, since their arrays
        // are different record types.
        if (size == 0 && emptyArrayId != 0) {
            arrayId = emptyArrayId;
        } else {
            arrayId = nextId++;
            arrays.push_back({arrayId, list.texts, list.ints});
            if (size == 0) emptyArrayId = arrayId;
        }
        out.Reference(arrayId);
        out.I32(size);
        out.I32(0);  // _version: readers ignore it
    }

    NrbfWriter out;
    // The next unused object id; 1 and 2 are taken by the root and the library.
    int32_t nextId = 3;
    std::vector<Pending> lists;
    std::vector<Pending> arrays;
    int32_t textListLayoutId = 0;
    int32_t intListLayoutId = 0;
    int32_t emptyTextArrayId = 0;
    int32_t emptyIntArrayId = 0;
};

// Counts a flat 10 bytes per string on top of its text, so strings of 3 and 5 bytes give 28. The
// sum only feeds the encoder's reservation.
size_t TextBytes(const std::vector<std::string>& texts) {
    size_t total = 0;
    for (const std::string& text : texts) total += text.size() + 10;
    return total;
}

}  // namespace

// The calls after Root follow the rows of kShopMembers one by one. The lists are only referenced
// at this point; their contents follow in Finish, while `record` is still alive.
std::vector<uint8_t> EncodeShop(const ShopSaveData& record) {
    SaveEncoder encoder(TextBytes(record.unlockedItems) + TextBytes(record.equippedItems));
    encoder.Root(kShopClassName, kShopMembers);
    encoder.Int64(record.coins);
    encoder.TextList(record.unlockedItems);
    encoder.TextList(record.equippedItems);
    encoder.Text(record.nextFreeUnlock);
    encoder.Int32(record.nextFreeUnlockProgress);
    return encoder.Finish();
}

// The calls after Root follow the rows of kGalleryMembers. Each high score is counted as the 4
// bytes of a 32-bit integer in the size estimate.
std::vector<uint8_t> EncodeGallery(const GallerySaveData& record) {
    SaveEncoder encoder(TextBytes(record.passedLevels) + 4 * record.highscores.size());
    encoder.Root(kGalleryClassName, kGalleryMembers);
    encoder.TextList(record.passedLevels);
    encoder.IntList(record.highscores);
    encoder.Int32(record.activeLevelIndex);
    encoder.Text(record.activeLevelID);
    encoder.Int32(record.stage);
    encoder.Int32(record.checkpoint);
    encoder.Int32(record.totalPlayedLevelCount);
    return encoder.Finish();
}

// ---- decoding ------------------------------------------------------------------------------------

namespace {

// Used for error texts only. The codes come from the stream, so values outside the listed ones
// fall through to the numeric form at the end.
std::string TypeName(uint8_t type, uint8_t primitive) {
    switch (static_cast<MemberType>(type)) {
        case MemberType::Primitive:
        case MemberType::PrimitiveArray: {
            // Only Primitive and PrimitiveArray reach this point, and Primitive is code 0 in the
            // format, so a test for zero tells them apart.
            const char* base = type == 0 ? "Primitive" : "PrimitiveArray";
            if (primitive == static_cast<uint8_t>(PrimitiveType::Int32)) return kest::Str(base, " Int32");
            if (primitive == static_cast<uint8_t>(PrimitiveType::Int64)) return kest::Str(base, " Int64");
            return kest::Str(base, " of primitive type ", int(primitive));
        }
        case MemberType::String:
            return "String";
        case MemberType::SystemClass:
            return "SystemClass";
        case MemberType::StringArray:
            return "StringArray";
    }
    return kest::Str("type code ", int(type));
}

const char* KindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Library:
            return "a library";
        case ObjectKind::Class:
            return "a class object";
        case ObjectKind::String:
            return "a string";
        case ObjectKind::StringArray:
            return "a string array";
        case ObjectKind::PrimitiveArray:
            return "a primitive array";
    }
    return "an object";
}

// Compares a prefix rather than the whole name, so whatever follows it in a stream may differ from
// the name the encoder writes.
bool IsTextList(std::string_view className) {
    return className.starts_with(kTextListPrefix);
}
bool IsIntList(std::string_view className) {
    return className.starts_with(kIntListPrefix);
}

// Reads the members of one class object by name. Each Read* fails with the error set; the caller
// stops at the first failure, so nothing is returned half-read.
class ObjectReader {
public:
    // A reader of the root names itself after its class; a list's reader after the root member
    // holding it. Labels are only built for error texts.
    ObjectReader(const NrbfGraph& graph, const Object& object, std::string& error,
                 const ObjectReader* owner = nullptr, std::string_view ownerMember = {})
        : graph(graph),
          object(object),
          layout(graph.LayoutOf(object)),
          owner(owner),
          ownerMember(ownerMember),
          error(error) {}

    // Member has already made sure the declared type is Int32, so the narrowing from the 64-bit
    // `data` loses nothing. On failure `out` keeps its old value.
    bool Int32(std::string_view name, int32_t& out) {
        const Value* value = Member(name, MemberType::Primitive, PrimitiveType::Int32);
        if (!value) return false;
        out = static_cast<int32_t>(value->data);
        return true;
    }

    bool Int64(std::string_view name, int64_t& out) {
        const Value* value = Member(name, MemberType::Primitive, PrimitiveType::Int64);
        if (!value) return false;
        out = value->data;
        return true;
    }

    // Null is a valid value here and clears `out`; it is not an error. A string is copied out of
    // the graph, because the graph's text is a view into the input and the record has to outlive
    // it.
    bool Text(std::string_view name, std::optional<std::string>& out) {
        const Value* value = Member(name, MemberType::String, PrimitiveType::Int32);
        if (!value) return false;
        if (value->kind == ValueKind::Null) {
            out.reset();
            return true;
        }
        // The declared member type says String, but the reference may name an object of another
        // kind, so the target's own kind is checked too.
        const Object* text = Target(*value);
        if (text->kind != ObjectKind::String) return WrongTarget(*value, *text, name, "a string");
        out.emplace(text->text);
        return true;
    }

    // A null list reads as an empty one: the record types have no null lists, and losing the rest of
    // the record over it would be worse.
    bool TextList(std::string_view name, std::vector<std::string>& out) {
        const Object* list = nullptr;
        if (!List(name, IsTextList, "a list of text", list)) return false;
        int32_t size = 0;
        const Object* array = nullptr;
        // With a null list the call is skipped and `size` stays 0, which leads to the empty result
        // below.
        if (list && !ListItems(*list, name, MemberType::StringArray, ObjectKind::StringArray, size, array)) {
            return false;
        }
        out.clear();
        // `array` may still be nullptr here when `size` is 0. For a larger `size`, ListItems has
        // guaranteed an array at least that long, so this return must come before the array is
        // used.
        if (size == 0) return true;
        std::span<const ArrayEntry> entries = graph.EntriesOf(*array);
        out.reserve(static_cast<size_t>(size));
        // Entries are stored in index order; the first `size` indices must all be present (non-null).
        for (int32_t i = 0; i < size; ++i) {
            // Null entries are missing from `entries`, so position and index drift apart at the
            // first gap. With `_size` 3 and stored indices 0 and 2, i = 1 finds index 2 and
            // reports entry 1 as null. If the nulls are at the end, the bounds test catches them
            // instead. Entries at or beyond `size` are not looked at.
            if (static_cast<size_t>(i) >= entries.size() || entries[i].index != i) {
                return Fail(array->offset, kest::Str("entry ", i, " of ", MemberLabel(name), " is null"));
            }
            const Object* text = graph.Find(entries[i].stringId);
            if (text->kind != ObjectKind::String) {
                return Fail(
                    entries[i].offset,
                    kest::Str("entry ", i, " of ", MemberLabel(name), " refers to object ",
                              entries[i].stringId, ", which is ", KindName(text->kind), ", not a string"));
            }
            out.emplace_back(text->text);
        }
        return true;
    }

    // Follows the same path as TextList, but integers have no nulls, so the first `size` values
    // are copied in one go. Slots past `_size` are spare capacity and are dropped.
    bool IntList(std::string_view name, std::vector<int32_t>& out) {
        const Object* list = nullptr;
        if (!List(name, IsIntList, "a list of 32-bit integers", list)) return false;
        int32_t size = 0;
        const Object* array = nullptr;
        if (list &&
            !ListItems(*list, name, MemberType::PrimitiveArray, ObjectKind::PrimitiveArray, size, array)) {
            return false;
        }
        out.clear();
        if (size == 0) return true;
        std::span<const int32_t> ints = graph.IntsOf(*array);
        out.assign(ints.begin(), ints.begin() + size);
        return true;
    }

private:
    // Returns false in every case, so a check can set the error and leave in one statement.
    bool Fail(uint32_t offset, std::string_view message) {
        error = kest::Str(message, " at byte ", offset);
        return false;
    }

    // Follows the chain of owners, so a fault inside a list reads as "member '_size' of the list
    // of member 'highscores' of class '...'" and not just as a fault in some list.
    std::string What() const {
        if (owner) return kest::Str("the list of ", owner->MemberLabel(ownerMember));
        return kest::Str("class '", layout.className, "'");
    }

    std::string MemberLabel(std::string_view name) const {
        return kest::Str("member '", name, "' of ", What());
    }

    // Finds a member by name and checks its declared type, returning nullptr with the error set if
    // either fails. With duplicate names the first one decides. `className` is filled in only on
    // success and matters only for SystemClass members.
    const Value* Member(std::string_view name, MemberType type, PrimitiveType primitive,
                        std::string_view* className = nullptr) {
        std::span<const MemberInfo> members = graph.MembersOf(layout);
        for (size_t i = 0; i < members.size(); ++i) {
            const MemberInfo& member = members[i];
            if (member.name != name) continue;
            // Strings, lists and text arrays have no primitive type, so the Int32 their callers
            // pass is ignored.
            const bool primitiveMatters = type == MemberType::Primitive || type == MemberType::PrimitiveArray;
            if (member.type != static_cast<uint8_t>(type) ||
                (primitiveMatters && member.primitive != static_cast<uint8_t>(primitive))) {
                Fail(object.offset,
                     kest::Str(MemberLabel(name), " has type ", TypeName(member.type, member.primitive),
                               ", expected ",
                               TypeName(static_cast<uint8_t>(type), static_cast<uint8_t>(primitive))));
                return nullptr;
            }
            if (className) *className = member.className;
            // A class object's values are stored in the order of its layout's members, so the same
            // index serves both.
            return &graph.ValuesOf(object)[i];
        }
        Fail(object.offset, kest::Str(What(), " has no member '", name, "'"));
        return nullptr;
    }

    // References were checked while parsing, so the target exists.
    const Object* Target(const Value& value) const { return graph.Find(static_cast<int32_t>(value.data)); }

    bool WrongTarget(const Value& value, const Object& target, std::string_view name,
                     std::string_view expected) {
        return Fail(value.offset, kest::Str(MemberLabel(name), " refers to object ", target.id, ", which is ",
                                            KindName(target.kind), ", not ", expected));
    }

    // The list object a SystemClass member refers to; `list` stays nullptr for a null member.
    bool List(std::string_view name, bool (*isListClass)(std::string_view), std::string_view expected,
              const Object*& list) {
        std::string_view className;
        const Value* value = Member(name, MemberType::SystemClass, PrimitiveType::Int32, &className);
        if (!value) return false;
        // The class is checked twice: here as the member declares it, and below as the referenced
        // object's own layout names it. The two come from different records and need not agree.
        if (!isListClass(className)) {
            return Fail(object.offset,
                        kest::Str(MemberLabel(name), " has class '", className, "', expected ", expected));
        }
        if (value->kind == ValueKind::Null) return true;
        const Object* target = Target(*value);
        if (target->kind != ObjectKind::Class || !isListClass(graph.LayoutOf(*target).className)) {
            return WrongTarget(*value, *target, name, expected);
        }
        list = target;
        return true;
    }

    // A list's `_size` and element array; `_version` is not needed. A null array is fine when empty.
    bool ListItems(const Object& list, std::string_view name, MemberType arrayType, ObjectKind arrayKind,
                   int32_t& size, const Object*& array) {
        // The nested reader looks at the list object but shares this reader's error string. It
        // points back to `this` for its labels, which is fine because it lives only for this call.
        ObjectReader reader(graph, list, error, this, name);
        const Value* items = reader.Member("_items", arrayType, PrimitiveType::Int32);
        if (!items || !reader.Int32("_size", size)) return false;
        int32_t length = 0;
        if (items->kind != ValueKind::Null) {
            array = Target(*items);
            // True for anything that isn't a primitive array, whose element type has no meaning; a
            // wrong kind is left to the comparison with `arrayKind` below.
            const bool int32Array = array->kind != ObjectKind::PrimitiveArray ||
                                    array->primitive == static_cast<uint8_t>(PrimitiveType::Int32);
            if (array->kind != arrayKind || !int32Array) {
                return reader.WrongTarget(
                    *items, *array, "_items",
                    arrayKind == ObjectKind::StringArray ? "a string array" : "an Int32 array");
            }
            length = array->length;
        }
        // The array may be longer than the list, as .NET lists keep spare capacity: `_size` 2 with
        // length 4 passes, `_size` 5 fails. A null array leaves `length` at 0, so it passes only
        // with `_size` 0. TextList and IntList rely on this check before they touch the array.
        if (size < 0 || size > length) {
            return Fail(list.offset, kest::Str(reader.What(), " has _size ", size, " but its array holds ",
                                               length, " entries"));
        }
        return true;
    }

    // The graph, object, layout and error are held by reference, so a reader must not outlive any
    // of them.
    const NrbfGraph& graph;
    const Object& object;
    const ClassLayout& layout;
    const ObjectReader* owner;
    std::string_view ownerMember;
    std::string& error;
};

// The root object, checked to be a class record of the expected class in the template's library.
const Object* Root(const NrbfGraph& graph, std::string_view expectedClass, std::string& error) {
    const Object* root = graph.Find(graph.RootId());
    auto fail = [&](uint32_t offset, std::string_view message) -> const Object* {
        error = kest::Str(message, " at byte ", offset);
        return nullptr;
    };
    if (root->kind != ObjectKind::Class) {
        return fail(root->offset, kest::Str("root object ", root->id, " is ", KindName(root->kind),
                                            ", not a class record"));
    }
    const ClassLayout& layout = graph.LayoutOf(*root);
    // An empty `expectedClass` accepts any class name; DetectSaveKind uses this to look at the
    // name itself.
    if (!expectedClass.empty() && layout.className != expectedClass) {
        return fail(root->offset,
                    kest::Str("root class is '", layout.className, "', expected '", expectedClass, "'"));
    }
    // Must come before the library lookup, because a system class has no library to find.
    if (layout.system) {
        return fail(root->offset,
                    kest::Str("root class '", layout.className, "' is a system class, expected library '",
                              kLibrarySimpleName, "'"));
    }
    const std::string_view library = graph.Find(layout.libraryId)->text;
    if (library.substr(0, library.find(',')) != kLibrarySimpleName) {
        return fail(root->offset, kest::Str("root class '", layout.className, "' is in library '", library,
                                            "', expected '", kLibrarySimpleName, "'"));
    }
    return root;
}

// Runs the steps in order and stops at the first failure, leaving `record` unset and the reason in
// `error`. `readMembers` fills a local record that is moved into the result only when every member
// was read, so a partly filled one never gets out. The graph ends with this call, which is why the
// readers copy text out of it.
template <typename Record, typename ReadMembers>
DecodeResult<Record> Decode(std::span<const uint8_t> data, std::string_view className,
                            ReadMembers readMembers) {
    DecodeResult<Record> result;
    NrbfGraph graph;
    if (!ParseNrbf(data, graph, result.error)) return result;
    const Object* root = Root(graph, className, result.error);
    if (!root) return result;
    Record record;
    ObjectReader reader(graph, *root, result.error);
    if (readMembers(reader, record)) result.record = std::move(record);
    return result;
}

}  // namespace

// The && chain stops at the first member that fails, so the error describes that member and isn't
// overwritten by a later one.
DecodeResult<ShopSaveData> DecodeShop(std::span<const uint8_t> data) {
    return Decode<ShopSaveData>(data, kShopClassName, [](ObjectReader& in, ShopSaveData& out) {
        return in.Int64("coins", out.coins) && in.TextList("unlockedItems", out.unlockedItems) &&
               in.TextList("equippedItems", out.equippedItems) &&
               in.Text("nextFreeUnlock", out.nextFreeUnlock) &&
               in.Int32("nextFreeUnlockProgress", out.nextFreeUnlockProgress);
    });
}

// A member that is absent or has another type fails the whole record; no defaults are filled in.
// Null is accepted for the two lists and for activeLevelID.
DecodeResult<GallerySaveData> DecodeGallery(std::span<const uint8_t> data) {
    return Decode<GallerySaveData>(data, kGalleryClassName, [](ObjectReader& in, GallerySaveData& out) {
        return in.TextList("passedLevels", out.passedLevels) && in.IntList("highscores", out.highscores) &&
               in.Int32("activeLevelIndex", out.activeLevelIndex) &&
               in.Text("activeLevelID", out.activeLevelID) && in.Int32("stage", out.stage) &&
               in.Int32("checkpoint", out.checkpoint) &&
               in.Int32("totalPlayedLevelCount", out.totalPlayedLevelCount);
    });
}

// Parses the entire stream and checks the root's library, but not the members, so a kind returned
// here doesn't promise that DecodeShop or DecodeGallery will succeed.
std::optional<SaveKind> DetectSaveKind(std::span<const uint8_t> data, std::string& error) {
    NrbfGraph graph;
    if (!ParseNrbf(data, graph, error)) return std::nullopt;
    const Object* root = Root(graph, {}, error);
    if (!root) return std::nullopt;
    const std::string_view className = graph.LayoutOf(*root).className;
    if (className == kShopClassName) return SaveKind::Shop;
    if (className == kGalleryClassName) return SaveKind::Gallery;
    error = kest::Str("root class '", className, "' is neither '", kShopClassName, "' nor '",
                      kGalleryClassName, "' at byte ", root->offset);
    return std::nullopt;
}

}  // namespace KestTemplateNamespace
