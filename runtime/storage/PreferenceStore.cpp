#include "runtime/storage/PreferenceStore.h"

#include <cmath>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"

namespace kest {
namespace {

using Json = nlohmann::json;
using ValueMap = std::map<std::string, PreferenceStore::Value, std::less<>>;

// The file is {"version": 1, "values": {KEY: {KIND: VALUE}, ...}}. Tagging each value with its kind
// keeps an integer 1 and a float 1.0 apart across a restart, which JSON numbers alone do not.
constexpr int kFileVersion = 1;
// These words are part of the file format: after renaming one, Parse would refuse files already
// written with the old word, and Load would start empty.
constexpr const char* kIntKind = "int";
constexpr const char* kFloatKind = "float";
constexpr const char* kStringKind = "string";
// JSON has no literal for these, so they are written as text under the float kind.
constexpr const char* kNaNText = "nan";
constexpr const char* kInfinityText = "inf";
constexpr const char* kNegativeInfinityText = "-inf";

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. The JSON writer refuses the
// same inputs, so checking at Set time keeps Save from failing later over one bad key.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Indexed by sequence length; entries 0 and 1 are fillers, since single bytes were handled
        // above. The bytes C0 80 decode to 0, which is below 0x80 for length 2, so this overlong
        // form is refused; F4 90 80 80 decodes to 0x110000 and is refused as too large.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return false;
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
        i += length;
    }
    return true;
}

// The JSON writer would turn NaN and the infinities into null, losing the value, hence the text
// forms. Other floats widen to double exactly, so narrowing on load gives back the same float:
// 0.1f is written as 0.10000000149011612.
Json FloatToJson(float value) {
    if (std::isnan(value)) return kNaNText;
    if (std::isinf(value)) return value > 0 ? kInfinityText : kNegativeInfinityText;
    return static_cast<double>(value);
}

std::optional<float> FloatFromJson(const Json& json) {
    // Integer literals count as numbers too, so a hand-edited {"float": 1} reads as 1.0f.
    if (json.is_number()) {
        const double wide = json.get<double>();
        const float narrow = static_cast<float>(wide);
        // A finite number beyond the float range was never written by us.
        if (!std::isfinite(narrow)) return std::nullopt;
        return narrow;
    }
    if (!json.is_string()) return std::nullopt;
    const auto& text = json.get_ref<const std::string&>();
    if (text == kNaNText) return std::numeric_limits<float>::quiet_NaN();
    if (text == kInfinityText) return std::numeric_limits<float>::infinity();
    if (text == kNegativeInfinityText) return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}

std::optional<int32_t> IntFromJson(const Json& json) {
    // The parser stores non-negative integers as unsigned and negative ones as signed, and
    // is_number_integer answers true for both. The unsigned case must therefore come first: read
    // as int64_t, 18446744073709551615 would become -1 and pass the range check. Here 2147483648
    // is refused, as it is one above the largest int32_t.
    if (json.is_number_unsigned()) {
        const auto value = json.get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(value);
    }
    if (json.is_number_integer()) {
        const auto value = json.get<int64_t>();
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(value);
    }
    return std::nullopt;
}

// Reads one {KIND: VALUE} entry; on failure says what is wrong with it.
std::optional<PreferenceStore::Value> ValueFromJson(const Json& entry, std::string* problem) {
    // Both tests are needed: a plain number also reports size 1, but it has no key to read below.
    if (!entry.is_object() || entry.size() != 1) {
        *problem = "expected an object with exactly one of \"int\", \"float\" or \"string\"";
        return std::nullopt;
    }
    const auto only = entry.begin();
    const std::string& kind = only.key();
    const Json& value = only.value();
    if (kind == kIntKind) {
        // The type of the dereferenced number selects the variant's alternative, which is how the
        // kind survives the round trip.
        if (auto number = IntFromJson(value)) return *number;
        *problem = "\"int\" is not a 32-bit integer";
    } else if (kind == kFloatKind) {
        if (auto number = FloatFromJson(value)) return *number;
        *problem = "\"float\" is not a float";
    } else if (kind == kStringKind) {
        if (value.is_string()) return value.get<std::string>();
        *problem = "\"string\" is not text";
    } else {
        *problem = Str("unknown value kind \"", kind, "\"");
    }
    return std::nullopt;
}

// nlohmann's messages open with an internal id ("[json.exception.parse_error.101] "); the rest,
// which carries the line and column, is what a reader of the log needs.
std::string WithoutExceptionId(const char* what) {
    std::string_view text(what);
    if (!text.empty() && text.front() == '[') {
        const size_t end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

}  // namespace

// Inside the body the name `folder` means the parameter, already moved from; Load reaches the
// member through FilePath. Load also needs `values` constructed, so it cannot run any earlier than
// this.
PreferenceStore::PreferenceStore(std::filesystem::path folder) : folder(std::move(folder)) {
    Load();
}

// Answers null both for a missing key and for a value of another kind, which is how getters fall
// back to the default: after SetInt("x", 3), GetFloat("x", 0.5f) gives 0.5. The pointer leads into
// the map and must not be kept across a change to that key.
template <typename T>
const T* PreferenceStore::Find(std::string_view key) const {
    auto found = values.find(key);
    return found == values.end() ? nullptr : std::get_if<T>(&found->second);
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const int32_t* value = Find<int32_t>(key);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

// `text` is null for calls that carry no text. The key is checked first, so the second message can
// print it knowing it is valid.
bool PreferenceStore::CheckUtf8(std::string_view call, std::string_view key,
                                const std::string_view* text) const {
    if (!IsValidUtf8(key)) {
        Log::Error(Str("PreferenceStore.", call, ": the key is not valid UTF-8; the call is skipped"));
        return false;
    }
    if (text && !IsValidUtf8(*text)) {
        Log::Error(Str("PreferenceStore.", call, ": the text for key \"", key,
                       "\" is not valid UTF-8; the call is skipped"));
        return false;
    }
    return true;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    if (!CheckUtf8("SetInt", key, nullptr)) return;
    values.insert_or_assign(std::string(key), value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!CheckUtf8("SetFloat", key, nullptr)) return;
    values.insert_or_assign(std::string(key), value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!CheckUtf8("SetString", key, &value)) return;
    values.insert_or_assign(std::string(key), std::string(value));
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
    // Finds by view and erases by iterator, so no temporary string is built for the key. A missing
    // key is simply ignored.
    auto found = values.find(key);
    if (found != values.end()) values.erase(found);
}

void PreferenceStore::DeleteAll() {
    values.clear();
}

// Builds one single-member object per value, so a key "volume" holding 0.5f becomes "volume":
// {"float": 0.5}. Both the map and the JSON object are sorted by key, so equal contents give
// identical text.
std::string PreferenceStore::Serialize(const ValueMap& values) {
    Json entries = Json::object();
    for (const auto& [key, value] : values) {
        if (const auto* number = std::get_if<int32_t>(&value)) {
            entries[key] = {{kIntKind, *number}};
        } else if (const auto* real = std::get_if<float>(&value)) {
            entries[key] = {{kFloatKind, FloatToJson(*real)}};
        } else {
            entries[key] = {{kStringKind, std::get<std::string>(value)}};
        }
    }
    Json file = {{"version", kFileVersion}, {"values", std::move(entries)}};
    // dump throws on invalid UTF-8. The store's own map holds none, because setters check their
    // input and the JSON parser refuses it in a file; another caller must ensure the same.
    return file.dump(2) + "\n";
}

std::optional<ValueMap> PreferenceStore::Parse(std::string_view text, std::string* error) {
    Json file;
    try {
        file = Json::parse(text);
    } catch (const Json::parse_error& e) {
        *error = WithoutExceptionId(e.what());
        return std::nullopt;
    }
    if (!file.is_object()) {
        *error = Str("expected a JSON object at the top level, found ", file.type_name());
        return std::nullopt;
    }
    auto version = file.find("version");
    // The type is tested before the value is read, because get would throw a type_error on text,
    // and the catch above handles only parse_error. A version written as 1.0 is refused as well,
    // being a float.
    if (version == file.end() || !version->is_number_integer() || version->get<int64_t>() != kFileVersion) {
        *error = Str("expected \"version\": ", kFileVersion);
        return std::nullopt;
    }
    auto entries = file.find("values");
    if (entries == file.end() || !entries->is_object()) {
        *error = "expected \"values\" to be an object";
        return std::nullopt;
    }
    ValueMap result;
    for (const auto& [key, entry] : entries->items()) {
        std::string problem;
        auto value = ValueFromJson(entry, &problem);
        if (!value) {
            *error = Str("value of key \"", key, "\": ", problem);
            return std::nullopt;
        }
        // Keys of a parsed object are unique, so emplace inserts every time.
        result.emplace(key, std::move(*value));
    }
    return result;
}

void PreferenceStore::Load() {
    // Clearing first means that each early return below leaves an empty store.
    values.clear();
    const std::filesystem::path path = FilePath();
    std::string readError;
    std::error_code readCode;
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = ReadFile(path, &readError, &readCode, kMaxFileBytes);
    } catch (const std::exception& e) {
        // An exception, such as a failed allocation, skips ReadFile's own report, so the message
        // is made here and the failure joins the ordinary unreadable-file path.
        readError = Str("Cannot read \"", path.string(), "\": ", e.what());
    }
    if (!bytes) {
        if (IsMissingFileError(readCode)) return;  // first start: nothing saved yet
        Log::Error(Str("Preferences: ", readError, "; starting with no preferences"));
        // Passing the same limit makes an oversized file get renamed instead of being read into
        // memory for a copy.
        KeepDamagedCopy(path, kMaxFileBytes);
        return;
    }
    std::string parseError;
    auto parsed =
        Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &parseError);
    if (!parsed) {
        Log::Error(Str("Preferences file \"", path.string(), "\" is damaged: ", parseError,
                       "; starting with no preferences"));
        // No limit is needed here, since the file was just read within kMaxFileBytes.
        KeepDamagedCopy(path);
        return;
    }
    values = std::move(*parsed);
}

namespace {
uint64_t failedSaves = 0;
}  // namespace

uint64_t PreferenceStore::FailedSaveCount() {
    return failedSaves;
}

bool PreferenceStore::Save() {
    const std::string text = Serialize(values);
    // The folder may have been removed while running, or never made when the host could not; make it
    // again so a later save can still succeed. A failure shows up as the write's error below.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    std::string notice;
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    if (!WriteFileAtomic(FilePath(), std::span<const uint8_t>(data, text.size()), &error, &notice)) {
        Log::Error(Str("Could not save preferences: ", error, "; the values stay in memory"));
        ++failedSaves;
        return false;
    }
    if (!notice.empty()) Log::Warning(Str("Saved preferences, but: ", notice));
    return true;
}

}  // namespace kest
