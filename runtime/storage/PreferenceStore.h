// The key-value preference store: small persistent settings (sound on/off, the last run's version,
// tutorial and upgrade progress) kept as 32-bit integers, floats or UTF-8 text under UTF-8 keys.
// The runtime context owns one store per process, built on the data folder; tests build their own on a
// temporary folder. The constructor loads "preferences.json" from the folder; changes live in memory
// until Save, which the caller invokes explicitly ("save at once" after a change that must persist).
// Main thread only.
//
// Rules callers rely on:
// - A key holds one value of one kind; setting it with another kind replaces it.
// - A read of the wrong kind answers the default, as if the key were absent (HasKey still sees it).
// - A damaged file (also one above kMaxFileBytes) is logged, kept as preferences.json.bad and read as
//   empty: never half-read.
// - A failed Save is logged and changes nothing in memory, so the run goes on with its values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kest {

class PreferenceStore {
public:
    static constexpr std::string_view kFileName = "preferences.json";
    // A larger preferences file is a damaged one: not read, moved aside as preferences.json.bad.
    static constexpr uint64_t kMaxFileBytes = 4ull * 1024 * 1024;

    // Loads the store from `folder`/preferences.json; a missing file (first start) is an empty store.
    explicit PreferenceStore(std::filesystem::path folder);

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Keys and text must be valid UTF-8; an invalid one is logged and the call skipped, because it
    // could not be written to the file. Floats may be any value, infinities and NaN included.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the whole store to the file, replacing it atomically. Returns false (after logging the
    // file and the reason) when it could not; the values in memory are untouched either way.
    bool Save();
    // How many Save calls of this process have failed, so a run can end with the failure exit code.
    static uint64_t FailedSaveCount();

    const std::filesystem::path& Folder() const { return folder; }
    std::filesystem::path FilePath() const { return folder / kFileName; }
    size_t Count() const { return values.size(); }

    using Value = std::variant<int32_t, float, std::string>;
    // Encoding of the file, exposed for tests and tools. Parse fails (with a message naming what is
    // wrong) rather than return part of a file.
    static std::string Serialize(const std::map<std::string, Value, std::less<>>& values);
    static std::optional<std::map<std::string, Value, std::less<>>> Parse(std::string_view text,
                                                                          std::string* error);

private:
    void Load();
    bool CheckUtf8(std::string_view call, std::string_view key, const std::string_view* text) const;
    template <typename T>
    const T* Find(std::string_view key) const;

    std::filesystem::path folder;
    std::map<std::string, Value, std::less<>> values;
};

}  // namespace kest
