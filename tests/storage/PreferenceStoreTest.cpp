/*
 * Checks PreferenceStore as a round trip through a folder: one store sets values and saves them to
 * preferences.json, and another store on the same folder reads them back. Setters and deletes
 * change memory only, and Save is what carries them to the file. Later tests put a damaged file, a
 * folder or an impossible path in the way and expect the store to report it and go on working.
 * Where load messages matter, the LogCapture is created before the store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/storage/PreferenceStore.h"
#include "storage/TempFolder.h"

using namespace kest;
using kest::testing::ReadText;
using kest::testing::TempFolder;
using kest::testing::WriteText;

TEST(PreferenceStore, ValuesSurviveARestart) {
    TempFolder dir;
    // The explicit lengths, 10 here and 15 below, keep the NUL bytes inside the literals. The text
    // even starts with one, so a conversion through a C string anywhere on the way would save it
    // as empty. The quotes, backslashes and control characters need escaping in JSON, and the rest
    // covers characters of two, three and four bytes.
    const std::string awkwardKey = std::string("k\"ey\\ \n\t\0 ", 10) + "\xF0\x9F\x8E\xA8 ключ";
    const std::string awkwardText = std::string("\0\x01 \"quoted\" \\ /", 15) + " 日本語 \xE2\x80\xA8";
    {
        PreferenceStore store(dir.Path());
        store.SetString("Kest_GameVersion", "0.1.0");
        store.SetInt("AudioEnabled", 0);
        store.SetInt("min", std::numeric_limits<int32_t>::min());
        store.SetInt("max", std::numeric_limits<int32_t>::max());
        // One third has no exact binary form, and the check below is for equality, so the file
        // must hold enough digits to give back the same float.
        store.SetFloat("third", 1.0f / 3.0f);
        store.SetFloat("whole", 2.0f);
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        // JSON has no number for infinity or NaN, so these two need a form of their own in the
        // file.
        store.SetFloat("inf", -std::numeric_limits<float>::infinity());
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.SetString(awkwardKey, awkwardText);
        store.SetString("", "empty key");
        // The first store ends with this block, so the file is all that links it to the second
        // one.
        ASSERT_TRUE(store.Save());
    }
    LogCapture cap;
    PreferenceStore store(dir.Path());
    // A sound file loads without a single log entry.
    EXPECT_EQ(cap.Entries().size(), 0u);
    EXPECT_EQ(store.Count(), 11u);
    EXPECT_EQ(store.GetString("Kest_GameVersion", "0.0"), "0.1.0");
    // The default of 1 differs from the stored 0, so a lost value cannot pass for a stored one.
    EXPECT_EQ(store.GetInt("AudioEnabled", 1), 0);
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(store.GetFloat("third"), 1.0f / 3.0f);
    // A whole float stays a float: it does not come back as an integer.
    EXPECT_EQ(store.GetFloat("whole"), 2.0f);
    EXPECT_EQ(store.GetInt("whole", -1), -1);
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.GetFloat("inf"), -std::numeric_limits<float>::infinity());
    // NaN is not equal to itself, so EXPECT_EQ would fail even on a correct value.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetString(awkwardKey), awkwardText);
    EXPECT_EQ(store.GetString(""), "empty key");
}

// Getters do not convert: the text "1" is not parsed as a number and the integer 3 is not widened
// to a float. The defaults differ from the stored values, so a silent conversion would show.
TEST(PreferenceStore, WrongKindReadsAsAbsent) {
    TempFolder dir;
    PreferenceStore store(dir.Path());
    store.SetString("TUTORIAL_GAMEPLAY", "1");
    store.SetInt("IdleUpgradeMonitor_0", 3);
    store.SetFloat("volume", 0.5f);

    EXPECT_EQ(store.GetInt("TUTORIAL_GAMEPLAY", 7), 7);
    EXPECT_EQ(store.GetFloat("TUTORIAL_GAMEPLAY", 7.5f), 7.5f);
    EXPECT_EQ(store.GetString("IdleUpgradeMonitor_0", "none"), "none");
    EXPECT_EQ(store.GetFloat("IdleUpgradeMonitor_0", -1.0f), -1.0f);
    EXPECT_EQ(store.GetInt("volume", 9), 9);
    EXPECT_EQ(store.GetString("missing", "0.0"), "0.0");
    // HasKey looks at the key and not at the kind, so true does not promise that a given getter
    // finds a value.
    EXPECT_TRUE(store.HasKey("TUTORIAL_GAMEPLAY"));
    EXPECT_FALSE(store.HasKey("missing"));

    // Setting another kind replaces the value rather than adding a second one.
    store.SetInt("TUTORIAL_GAMEPLAY", 1);
    EXPECT_EQ(store.GetInt("TUTORIAL_GAMEPLAY"), 1);
    EXPECT_EQ(store.GetString("TUTORIAL_GAMEPLAY", "gone"), "gone");
    EXPECT_EQ(store.Count(), 3u);
}

TEST(PreferenceStore, DeletesReachTheFileOnlyAfterSave) {
    TempFolder dir;
    {
        PreferenceStore store(dir.Path());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        ASSERT_TRUE(store.Save());
        // The delete takes effect in memory at once, but the store is destroyed without another
        // Save. The next block still finds the value, so destruction writes nothing.
        store.DeleteKey("a");
        // Deleting an unknown key is allowed and does nothing.
        store.DeleteKey("never-set");
        EXPECT_FALSE(store.HasKey("a"));
    }
    {
        PreferenceStore store(dir.Path());
        EXPECT_EQ(store.GetInt("a"), 1);  // the delete was never saved
        store.DeleteKey("a");
        ASSERT_TRUE(store.Save());
    }
    {
        PreferenceStore store(dir.Path());
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        // Clearing everything follows the same rule and needs its own Save to reach the file.
        store.DeleteAll();
        EXPECT_EQ(store.Count(), 0u);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(PreferenceStore(dir.Path()).Count(), 0u);
}

TEST(PreferenceStore, InvalidUtf8IsRefusedAndLogged) {
    TempFolder dir;
    PreferenceStore store(dir.Path());
    LogCapture cap;
    // \xC3 opens a two-byte sequence whose second byte never comes.
    store.SetInt("bad\xC3", 1);
    // These three bytes encode U+D800, half of a surrogate pair, which UTF-8 does not allow.
    store.SetString("lone-surrogate", "\xED\xA0\x80");
    // A slash spelled in two bytes instead of one. UTF-8 accepts only the shortest form.
    store.SetString("overlong", "\xC0\xAF");
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(cap.Contains(LogLevel::Error,
                             "PreferenceStore.SetInt: the key is not valid UTF-8; the call is skipped"));
    EXPECT_TRUE(
        cap.Contains(LogLevel::Error,
                     "PreferenceStore.SetString: the text for key \"overlong\" is not valid UTF-8; the call "
                     "is skipped"));
    EXPECT_EQ(cap.Count(LogLevel::Error), 3u);
    // Refused calls leave the store usable, and saving it still succeeds.
    EXPECT_TRUE(store.Save());
}

namespace {

struct DamageCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* content;
    const char* expectedProblem;  // fragment of the logged reason
};

// Several rows put a valid AudioEnabled entry before the damage, to catch a loader that keeps what
// it read before failing. IntOutOfRange uses 2147483648, one above the largest 32-bit integer, and
// IntWrittenAsFloat shows that 1.5 is refused rather than rounded.
const DamageCase kDamageCases[] = {
    {"TruncatedJson", R"({"version": 1, "values": {"AudioEnabled": {"int": 1}, "Kest_Ga)", "line 1, column "},
    {"Empty", "", "line 1, column 1"},
    {"TopLevelArray", R"([{"version": 1}])", "expected a JSON object at the top level, found array"},
    {"MissingVersion", R"({"values": {}})", "expected \"version\": 1"},
    {"ValuesNotObject", R"({"version": 1, "values": [1, 2]})", "expected \"values\" to be an object"},
    {"UnknownKind", R"({"version": 1, "values": {"AudioEnabled": {"int": 1}, "x": {"bool": true}}})",
     "value of key \"x\": unknown value kind \"bool\""},
    {"IntOutOfRange", R"({"version": 1, "values": {"AudioEnabled": {"int": 1}, "x": {"int": 2147483648}}})",
     "value of key \"x\": \"int\" is not a 32-bit integer"},
    {"IntWrittenAsFloat", R"({"version": 1, "values": {"x": {"int": 1.5}}})",
     "value of key \"x\": \"int\" is not a 32-bit integer"},
    {"TwoKinds", R"({"version": 1, "values": {"x": {"int": 1, "string": "1"}}})",
     "value of key \"x\": expected an object with exactly one of"},
    {"TextNotString", R"({"version": 1, "values": {"x": {"string": 5}}})",
     "value of key \"x\": \"string\" is not text"},
};

// GoogleTest finds this function through the namespace of DamageCase, so both must stay in the
// same one. Without it a failure would print the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// Holds no state and only ties the TEST_P body to the table of cases.
class DamagedPreferenceFile : public ::testing::TestWithParam<DamageCase> {};

}  // namespace

TEST_P(DamagedPreferenceFile, ReadsAsEmptyLogsAndKeepsACopy) {
    const DamageCase& c = GetParam();
    TempFolder dir;
    const auto file = dir / "preferences.json";
    WriteText(file, c.content);

    LogCapture cap;
    PreferenceStore store(dir.Path());
    // Nothing of a damaged file is read, not even the entries before the damage.
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_FALSE(store.HasKey("AudioEnabled"));
    const std::string prefix = "Preferences file \"" + file.string() + "\" is damaged: ";
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, prefix)) << "no damage report";
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, c.expectedProblem)) << cap.Entries()[0].message;
    EXPECT_EQ(ReadText(dir / "preferences.json.bad"), c.content);

    // The first save replaces the damaged file and the kept copy stays for support.
    store.SetInt("AudioEnabled", 1);
    ASSERT_TRUE(store.Save());
    // A fresh store reads the value, so the file is whole again and not just patched in memory.
    EXPECT_EQ(PreferenceStore(dir.Path()).GetInt("AudioEnabled"), 1);
    EXPECT_EQ(ReadText(dir / "preferences.json.bad"), c.content);
}

// The lambda names the cases after their rows, so a failure shows TruncatedJson rather than an
// index.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPreferenceFile, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceStore, UnreadableFileIsMovedAsideAndReadAsEmpty) {
    // A folder where the file should be cannot be read; it is kept as .bad rather than left to block saves.
    TempFolder dir;
    std::filesystem::create_directory(dir / "preferences.json");
    WriteText(dir / "preferences.json" / "inside", "kept");
    LogCapture cap;
    PreferenceStore store(dir.Path());
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Is a directory; starting with no preferences"));
    // The folder went aside with its content, so nothing inside it was lost.
    EXPECT_EQ(ReadText(dir / "preferences.json.bad" / "inside"), "kept");
    store.SetInt("a", 1);
    // With the folder out of the way, the name is free for a regular file.
    EXPECT_TRUE(store.Save());
}

TEST(PreferenceStore, UnwritableFolderKeepsValuesInMemory) {
    // Tests run as root, where permission bits do not stop writes; a regular file in the folder's path does.
    TempFolder dir;
    WriteText(dir / "plain-file", "");
    const auto folder = dir / "plain-file" / "kest-paint";
    LogCapture cap;
    PreferenceStore store(folder);
    EXPECT_EQ(cap.Entries().size(), 0u) << "a folder that cannot exist holds no file, which is a first start";
    store.SetString("Kest_GameVersion", "0.1.0");
    store.SetInt("AudioEnabled", 0);
    EXPECT_FALSE(store.Save());
    // The capture also spans the construction, so this single error comes from the failed Save.
    ASSERT_EQ(cap.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Could not save preferences: Cannot write \"" +
                                                          (folder / "preferences.json").string() + "\""));
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error, "Not a directory; the values stay in memory"));
    // A failed Save discards nothing: the values can still be read and a later Save could try
    // again.
    EXPECT_EQ(store.GetString("Kest_GameVersion"), "0.1.0");
    EXPECT_EQ(store.GetInt("AudioEnabled", 1), 0);
}

TEST(PreferenceStore, SaveRecreatesARemovedFolder) {
    TempFolder dir;
    // Not created by the test, so the first Save already has to make the folder.
    const auto folder = dir / "data";
    PreferenceStore store(folder);
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    std::filesystem::remove_all(folder);
    // No value changed since the last Save, yet the file must be written again. A Save that
    // skipped unchanged data would lose it here.
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(folder).GetInt("a"), 1);
}
