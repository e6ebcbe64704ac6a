/*
 * Checks that WriteFileAtomic, ReadFile and KeepDamagedCopy leave the disk in a known state
 * whether they succeed or fail. A test sets up its own TempFolder with WriteText, makes the call,
 * then compares the result, the message and the files that remain. ScopedFileSizeLimit lowers a
 * limit of the whole process, so its scope is kept to the one call under test. A LogCapture has to
 * exist before the call whose messages it is asked about.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"
#include "WebSkips.h"
#include "storage/TempFolder.h"

using namespace kest;
using kest::testing::Bytes;
using kest::testing::ListFolder;
using kest::testing::ReadText;
using kest::testing::TempFolder;
using kest::testing::WriteText;

namespace {

// Makes write() fail with EFBIG past `limit` bytes, as a full disk would mid-write.
class ScopedFileSizeLimit {
public:
    // The signal is ignored before the limit drops: SIGXFSZ ends the process by default, and
    // write() can return EFBIG only if that is prevented.
    explicit ScopedFileSizeLimit(rlim_t limit) {
        previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        // Starting from a copy keeps the hard limit. Only the soft limit goes down, which is what
        // lets the destructor raise it again without privileges.
        rlimit lowered = previous;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order, so the signal stays ignored until the old limit is back.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    sighandler_t previousHandler;
};

}  // namespace

TEST(WriteFileAtomic, ReplacesTheFileAndLeavesNoTemporary) {
    TempFolder dir;
    const auto target = dir / "levels.dat";
    // Longer than the new text, so overwriting in place without truncating would leave a tail
    // after "new".
    WriteText(target, "old content that is longer than the new");
    std::string error;
    ASSERT_TRUE(WriteFileAtomic(target, Bytes("new"), &error)) << error;
    EXPECT_EQ(ReadText(target), "new");
    // Empty content is a valid write: the file ends up empty, neither refused nor removed.
    ASSERT_TRUE(WriteFileAtomic(target, {}, &error)) << error;
    EXPECT_EQ(ReadText(target), "");
    // The listing includes names that start with a dot, so a hidden temporary would show up here.
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"levels.dat"});
}

TEST(WriteFileAtomic, FailedWriteKeepsThePreviousFileWhole) {
    KEST_SKIP_ON_WEB(kNeedsFileSizeLimit);
    TempFolder dir;
    const auto target = dir / "configuration.dat";
    WriteText(target, "previous save");
    // 64 KiB against a limit of 1024 bytes, so the write cannot finish.
    const std::string big(64 * 1024, 'x');
    std::string error;
    {
        ScopedFileSizeLimit limit(1024);
        EXPECT_FALSE(WriteFileAtomic(target, Bytes(big), &error));
    }
    EXPECT_EQ(error, "Cannot write \"" + target.string() + "\": writing failed: File too large");
    EXPECT_EQ(ReadText(target), "previous save");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"configuration.dat"});
}

TEST(WriteFileAtomic, FailedRenameRemovesTheTemporary) {
    // A non-empty folder in the target's place cannot be renamed over.
    TempFolder dir;
    const auto target = dir / "save";
    std::filesystem::create_directory(target);
    WriteText(target / "inside", "kept");
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(target, Bytes("new"), &error));
    // rfind from position 0 is a starts-with test. The system's own reason after the colon is left
    // open.
    EXPECT_EQ(error.rfind("Cannot write \"" + target.string() + "\": replacing the file failed: ", 0), 0u)
        << error;
    EXPECT_EQ(ReadText(target / "inside"), "kept");
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"save"});
}

TEST(WriteFileAtomic, MissingFolderFailsWithTheFileAndReason) {
    TempFolder dir;
    const auto target = dir / "gone" / "levels.dat";
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(target, Bytes("x"), &error));
    EXPECT_NE(error.find("Cannot write \"" + target.string() + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(ReadFile, ReadsBytesAndTellsMissingFromBroken) {
    TempFolder dir;
    // The length of 4 keeps the NUL byte; without it the string would stop after "a".
    std::string binary("a\0b\xff", 4);
    WriteText(dir / "file", binary);
    auto bytes = ReadFile(dir / "file");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), binary);

    std::string error;
    std::error_code code;
    EXPECT_FALSE(ReadFile(dir / "missing", &error, &code));
    EXPECT_TRUE(IsMissingFileError(code));
    EXPECT_EQ(error, "Cannot read \"" + (dir / "missing").string() + "\": No such file or directory");

    // The folder exists but cannot be read as a file, so its error must not pass for a missing
    // one.
    EXPECT_FALSE(ReadFile(dir.Path(), &error, &code));
    EXPECT_FALSE(IsMissingFileError(code));
    EXPECT_EQ(error, "Cannot read \"" + dir.Path().string() + "\": Is a directory");
}

TEST(KeepDamagedCopy, CopiesBesideTheFileReplacingAnOlderCopy) {
    TempFolder dir;
    const auto file = dir / "configuration.dat";
    WriteText(file, "damaged bytes");
    WriteText(dir / "configuration.dat.bad", "an older damaged save");
    LogCapture cap;
    ASSERT_TRUE(KeepDamagedCopy(file));
    EXPECT_EQ(ReadText(dir / "configuration.dat.bad"), "damaged bytes");
    EXPECT_EQ(ReadText(file), "damaged bytes");
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "Kept a copy of the damaged file \"" + file.string() +
                                                 "\" as \"" + file.string() + ".bad\""));
}

TEST(KeepDamagedCopy, ReportsWhenNoCopyCanBeKept) {
    TempFolder dir;
    LogCapture cap;
    EXPECT_FALSE(KeepDamagedCopy(dir / "missing.dat"));
    // A missing source gives one warning, while the blocked copy below is logged as an error.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);

    // The .bad name is taken by a non-empty folder, so the copy cannot be put in place.
    const auto file = dir / "levels.dat";
    WriteText(file, "damaged");
    std::filesystem::create_directory(dir / "levels.dat.bad");
    WriteText(dir / "levels.dat.bad" / "x", "x");
    EXPECT_FALSE(KeepDamagedCopy(file));
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Error,
                                     "Could not keep a copy of the damaged file \"" + file.string()));
    EXPECT_EQ(ReadText(file), "damaged");
}
