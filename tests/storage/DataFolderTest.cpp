/*
 * Tests how the data folder is chosen and how it is prepared for use. The choice is a table of
 * sources run as one parameterised test, in which the first usable source wins. Preparation runs
 * on real temporary folders and covers both success and failure.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/core/Log.h"
#include "runtime/storage/DataFolder.h"
#include "storage/TempFolder.h"

using namespace kest;
using kest::testing::ScopedEnv;
using kest::testing::TempFolder;
using kest::testing::WriteText;

namespace {

// An empty optional stands for a variable that is not set, while an empty string is one that is
// set to nothing. The name becomes part of the test name, so it must be unique and made of
// letters, digits or underscores.
struct ResolveCase {
    const char* name;
    const char* explicitFolder;
    std::optional<std::string> kestDataDir;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    const char* expected;
};

const ResolveCase kResolveCases[] = {
    {"ExplicitWinsOverAll", "/cli/data", "/env/data", "/xdg", "/home/u", "/cli/data"},
    {"VariableWinsOverXdg", "", "/env/data", "/xdg", "/home/u", "/env/data"},
    {"XdgWinsOverHome", "", std::nullopt, "/xdg", "/home/u", "/xdg/kest-paint"},
    {"HomeWhenNoXdg", "", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/kest-paint"},
    {"EmptyVariablesCountAsUnset", "", "", "", "/home/u", "/home/u/.local/share/kest-paint"},
    {"RelativeXdgIsIgnored", "", std::nullopt, "relative/xdg", "/home/u", "/home/u/.local/share/kest-paint"},
};

class ResolveDataFolderTest : public ::testing::TestWithParam<ResolveCase> {};

}  // namespace

TEST_P(ResolveDataFolderTest, FirstSourceThatIsSetWins) {
    const ResolveCase& c = GetParam();
    // All three variables are controlled in every row, so the environment of the machine cannot
    // decide the result.
    ScopedEnv kest("KEST_DATA_DIR", c.kestDataDir);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(ResolveDataFolder(c.explicitFolder), std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Sources, ResolveDataFolderTest, ::testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnsureDataFolder, CreatesMissingFoldersAndLeavesNothingBehind) {
    TempFolder dir;
    const auto folder = dir / "a" / "b" / "kest-paint";
    std::string error;
    ASSERT_TRUE(EnsureDataFolder(folder, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // A file written to try out the folder would show up here.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(EnsureDataFolder, UnusableFolderIsLoggedWithPathAndReason) {
    TempFolder dir;
    WriteText(dir / "plain-file", "not a folder");
    // Covers a path that runs through a plain file and one that is the file itself.
    for (const auto& folder : {dir / "plain-file" / "kest-paint", dir / "plain-file"}) {
        LogCapture cap;
        std::string error;
        EXPECT_FALSE(EnsureDataFolder(folder, &error)) << folder;
        ASSERT_EQ(cap.Count(LogLevel::Error), 1u);
        EXPECT_EQ(cap.Entries()[0].message, error);
        // rfind with position 0 matches only at the start, so this is a prefix test that leaves
        // the system's reason open.
        EXPECT_EQ(error.rfind("Data folder \"" + folder.string() + "\" is unusable: ", 0), 0u) << error;
    }
}
