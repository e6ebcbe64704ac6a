#include "src/persistence/SaveJson.h"

#include <limits>

#include "runtime/core/Log.h"
#include "src/persistence/SaveCodec.h"
#include "src/persistence/SaveFile.h"

namespace KestTemplateNamespace {

namespace {

using nlohmann::json;

// An absent text becomes an explicit null, which JsonFields::Text turns back into an absent one,
// so absent and empty texts stay distinct.
json TextOrNull(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

// Reads the fields of one JSON object into a record. Each field is optional; the first fault stops
// reading and names the field.
class JsonFields {
public:
    // Both arguments are held by reference and must outlive the reader.
    JsonFields(const json& object, std::string& error) : object(object), error(error) {}

    // Has to run before the field reads. Find yields nothing on an array or a number, so such
    // input would otherwise pass as a record with every field missing. Unknown names are caught
    // here because the reads look up only their own names: a misspelt "coin" would be ignored and
    // coins would keep its fresh value.
    bool CheckObject(std::initializer_list<std::string_view> known) {
        if (!object.is_object()) return Fail("(root)", "an object", object);
        for (const auto& [key, value] : object.items()) {
            bool isKnown = false;
            for (std::string_view name : known) isKnown = isKnown || key == name;
            if (!isKnown) {
                error = kest::Str("field '", key, "': not a member of this record");
                return false;
            }
        }
        return true;
    }

    // True also covers a missing field, with out left alone; false means that error has been set.
    template <typename Int>
    bool Integer(const char* name, Int& out) {
        const json* value = Find(name);
        if (!value) return true;
        return ReadInteger(*value, name, out);
    }

    // Null and missing differ here: null clears the text, while a missing field keeps what the
    // record already holds.
    bool Text(const char* name, std::optional<std::string>& out) {
        const json* value = Find(name);
        if (!value) return true;
        if (value->is_null()) {
            out.reset();
            return true;
        }
        if (!value->is_string()) return Fail(name, "a string or null", *value);
        out = value->get<std::string>();
        return true;
    }

    // The JSON list replaces the old content instead of adding to it. A bad item is named by its
    // index, so ["a", 5] fails at name[1]; out then holds the items before it, and the callers
    // drop the whole record.
    bool TextList(const char* name, std::vector<std::string>& out) {
        const json* value = Find(name);
        if (!value) return true;
        if (!value->is_array()) return Fail(name, "an array of strings", *value);
        out.clear();
        for (size_t i = 0; i < value->size(); ++i) {
            const json& item = (*value)[i];
            if (!item.is_string()) return Fail(kest::Str(name, "[", i, "]"), "a string", item);
            out.push_back(item.get<std::string>());
        }
        return true;
    }

    bool IntList(const char* name, std::vector<int32_t>& out) {
        const json* value = Find(name);
        if (!value) return true;
        if (!value->is_array()) return Fail(name, "an array of integers", *value);
        out.clear();
        for (size_t i = 0; i < value->size(); ++i) {
            int32_t item = 0;
            if (!ReadInteger((*value)[i], kest::Str(name, "[", i, "]"), item)) return false;
            out.push_back(item);
        }
        return true;
    }

private:
    // Points into the parsed object without copying. A field holding JSON null still gives a
    // non-null pointer; nullptr means the name is absent.
    const json* Find(const char* name) const {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    // Returns false so that callers can return its result directly. It reports the JSON type and
    // not the value, so an integer out of range reads "got number".
    bool Fail(std::string_view field, std::string_view expected, const json& got) {
        error = kest::Str("field '", field, "': expected ", expected, ", got ", got.type_name());
        return false;
    }

    template <typename Int>
    bool ReadInteger(const json& value, std::string_view field, Int& out) {
        constexpr auto low = std::numeric_limits<Int>::min();
        constexpr auto high = std::numeric_limits<Int>::max();
        // Braces forbid narrowing, so an Int whose limits do not fit int64_t, such as uint64_t,
        // fails to compile here.
        const std::string expected = kest::Str("an integer from ", int64_t{low}, " to ", int64_t{high});
        // Unsigned values are handled first because is_number_integer is true for them too, and
        // reading 9223372036854775808 as int64_t would wrap to a negative number that passes the
        // range check. For an int32_t field, 2147483648 is refused here, while -5 goes on to the
        // signed branch. A float such as 3.0 is refused even though it is whole.
        if (value.is_number_unsigned()) {
            const auto number = value.get<uint64_t>();
            if (number > static_cast<uint64_t>(high)) return Fail(field, expected, value);
            out = static_cast<Int>(number);
            return true;
        }
        if (!value.is_number_integer()) return Fail(field, expected, value);
        const auto number = value.get<int64_t>();
        if (number < low || number > high) return Fail(field, expected, value);
        out = static_cast<Int>(number);
        return true;
    }

    const json& object;
    std::string& error;
};

}  // namespace

json ShopToJson(const ShopSaveData& record) {
    return {{"coins", record.coins},
            {"unlockedItems", record.unlockedItems},
            {"equippedItems", record.equippedItems},
            {"nextFreeUnlock", TextOrNull(record.nextFreeUnlock)},
            {"nextFreeUnlockProgress", record.nextFreeUnlockProgress}};
}

json GalleryToJson(const GallerySaveData& record) {
    return {{"passedLevels", record.passedLevels},
            {"highscores", record.highscores},
            {"activeLevelIndex", record.activeLevelIndex},
            {"activeLevelID", TextOrNull(record.activeLevelID)},
            {"stage", record.stage},
            {"checkpoint", record.checkpoint},
            {"totalPlayedLevelCount", record.totalPlayedLevelCount}};
}

// The record starts fresh and is returned only if the whole chain succeeds, so a partly filled one
// never gets out. Integers are checked against their type's range alone: coins of -5 is accepted.
std::optional<ShopSaveData> ShopFromJson(const json& input, std::string& error) {
    ShopSaveData record;
    JsonFields in(input, error);
    const bool ok = in.CheckObject({"coins", "unlockedItems", "equippedItems", "nextFreeUnlock",
                                    "nextFreeUnlockProgress"}) &&
                    in.Integer("coins", record.coins) && in.TextList("unlockedItems", record.unlockedItems) &&
                    in.TextList("equippedItems", record.equippedItems) &&
                    in.Text("nextFreeUnlock", record.nextFreeUnlock) &&
                    in.Integer("nextFreeUnlockProgress", record.nextFreeUnlockProgress);
    if (!ok) return std::nullopt;
    return record;
}

std::optional<GallerySaveData> GalleryFromJson(const json& input, std::string& error) {
    GallerySaveData record;
    JsonFields in(input, error);
    const bool ok = in.CheckObject({"passedLevels", "highscores", "activeLevelIndex", "activeLevelID",
                                    "stage", "checkpoint", "totalPlayedLevelCount"}) &&
                    in.TextList("passedLevels", record.passedLevels) &&
                    in.IntList("highscores", record.highscores) &&
                    in.Integer("activeLevelIndex", record.activeLevelIndex) &&
                    in.Text("activeLevelID", record.activeLevelID) && in.Integer("stage", record.stage) &&
                    in.Integer("checkpoint", record.checkpoint) &&
                    in.Integer("totalPlayedLevelCount", record.totalPlayedLevelCount);
    if (!ok) return std::nullopt;
    return record;
}

std::optional<std::string> DumpSaveFileAsJson(std::span<const uint8_t> data, std::string& error) {
    const std::optional<SaveKind> kind = DetectSaveKind(data, error);
    if (!kind) return std::nullopt;
    json out;
    if (*kind == SaveKind::Shop) {
        DecodeResult<ShopSaveData> decoded = DecodeShop(data);
        if (!decoded.Ok()) {
            error = decoded.error;
            return std::nullopt;
        }
        out = ShopToJson(*decoded.record);
    } else {
        DecodeResult<GallerySaveData> decoded = DecodeGallery(data);
        if (!decoded.Ok()) {
            error = decoded.error;
            return std::nullopt;
        }
        out = GalleryToJson(*decoded.record);
    }
    // The replace handler matters because dump throws by default on invalid UTF-8, and decoded
    // texts may contain it.
    return out.dump(2, ' ', false, json::error_handler_t::replace);
}

std::optional<std::vector<uint8_t>> EncodeSaveFromJson(std::string_view kind, const json& input,
                                                       std::string& error) {
    // A file the game would refuse when it loads it (more objects or bytes than the reader takes) is
    // not written: the player would lose the progress it was meant to carry.
    auto readable = [&](std::vector<uint8_t> bytes,
                        const auto& decoded) -> std::optional<std::vector<uint8_t>> {
        if (bytes.size() > kMaxSaveFileBytes) {
            error = kest::Str("the record takes ", bytes.size(), " bytes, more than the ", kMaxSaveFileBytes,
                              " the game reads back from a save file");
            return std::nullopt;
        }
        if (decoded.Ok()) return bytes;
        error = kest::Str("the record is more than the game reads back from a save file: ", decoded.error);
        return std::nullopt;
    };
    if (kind == "shop") {
        std::optional<ShopSaveData> record = ShopFromJson(input, error);
        if (!record) return std::nullopt;
        std::vector<uint8_t> bytes = EncodeShop(*record);
        const auto decoded = DecodeShop(bytes);
        return readable(std::move(bytes), decoded);
    }
    if (kind == "gallery") {
        std::optional<GallerySaveData> record = GalleryFromJson(input, error);
        if (!record) return std::nullopt;
        std::vector<uint8_t> bytes = EncodeGallery(*record);
        const auto decoded = DecodeGallery(bytes);
        return readable(std::move(bytes), decoded);
    }
    error = kest::Str("unknown record kind '", kind, "' (expected shop or gallery)");
    return std::nullopt;
}

}  // namespace KestTemplateNamespace
