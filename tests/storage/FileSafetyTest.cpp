// The storage layer's guards against special files, kills and limits, and the data folder lock.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/core/Log.h"
#include "runtime/storage/DataFolderLock.h"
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

// The numbered names count back in age: .bad is the newest, .bad.1 the one before, .bad.2 the
// oldest. Four rounds therefore push "first" off the end.
TEST(KeepDamagedCopy, KeepsTheLastThreeCopies) {
    TempFolder dir;
    const auto file = dir / "levels.dat";
    LogCapture cap;
    for (const char* text : {"first", "second", "third", "fourth"}) {
        WriteText(file, text);
        ASSERT_TRUE(KeepDamagedCopy(file));
    }
    EXPECT_EQ(ReadText(dir / "levels.dat.bad"), "fourth");
    EXPECT_EQ(ReadText(dir / "levels.dat.bad.1"), "third");
    EXPECT_EQ(ReadText(dir / "levels.dat.bad.2"), "second");
    EXPECT_EQ(ListFolder(dir.Path()).size(), 4u);  // the file and three copies, no .bad.3
}

TEST(KeepDamagedCopy, AFileAboveTheLimitIsMovedNotCopied) {
    TempFolder dir;
    const auto file = dir / "levels.dat";
    WriteText(file, std::string(100, 'x'));
    LogCapture cap;
    // The second argument is a size limit in bytes, and 100 is above 50. True here means the
    // content was kept under the .bad name, not that the original is still in place.
    EXPECT_TRUE(KeepDamagedCopy(file, 50));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadText(dir / "levels.dat.bad"), std::string(100, 'x'));
}

TEST(ReadFile, RefusesSpecialFilesAndFilesAboveTheLimit) {
    KEST_SKIP_ON_WEB(kNeedsSpecialFiles);
    TempFolder dir;
    // Opening a FIFO for reading normally waits for a writer, so a ReadFile that did not refuse it
    // up front could hang this test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // One byte above the limit of 10 used in the loop. The last check reads the same file with a
    // limit of 11, which shows that a file exactly at the limit is accepted.
    WriteText(dir / "big", std::string(11, 'x'));
    struct Case {
        std::filesystem::path path;
        FileIoError reason;
        const char* message;
    };
    // /dev/zero has no end and reports no size, so checking the size alone would not stop a read
    // of it. The kind of file has to be checked as well.
    const Case cases[] = {
        {dir / "fifo", FileIoError::NotRegularFile, "it is a FIFO, not a regular file"},
        {"/dev/zero", FileIoError::NotRegularFile, "it is a character device, not a regular file"},
        {dir / "big", FileIoError::TooLarge, "it is 11 bytes, more than the 10 bytes this file may have"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::error_code code;
        EXPECT_FALSE(ReadFile(c.path, &error, &code, 10)) << c.path;
        EXPECT_EQ(code, MakeErrorCode(c.reason)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refused file must not look like a missing one, or a caller could take it for a first
        // start.
        EXPECT_FALSE(IsMissingFileError(code));
    }
    EXPECT_EQ(ReadFile(dir / "big", nullptr, nullptr, 11)->size(), 11u);
}

TEST(WriteFileAtomic, ReplacesOnlyRegularOrMissingFiles) {
    KEST_SKIP_ON_WEB(kNeedsSpecialFiles);
    TempFolder dir;
    WriteText(dir / "target", "real");
    // The link text is relative, so it resolves inside the temporary folder to the regular file
    // "target".
    std::filesystem::create_symlink("target", dir / "link");
    std::filesystem::create_symlink("/dev/full", dir / "device");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // What counts is the entry at the path itself. "link" leads to a regular file and is still
    // refused, since renaming over it would replace the link and leave its target with the old
    // content.
    for (const char* name : {"link", "device", "fifo"}) {
        std::string error;
        std::error_code code;
        EXPECT_FALSE(WriteFileAtomic(dir / name, Bytes("new"), &error, nullptr, &code)) << name;
        EXPECT_EQ(code, MakeErrorCode(FileIoError::NotReplaceable)) << name;
        EXPECT_NE(error.find("not a regular file, and is left as it is"), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "device"));
    EXPECT_EQ(ReadText(dir / "target"), "real");
    // The four entries are target, link, device and fifo.
    EXPECT_EQ(ListFolder(dir.Path()).size(), 4u);  // no temporary left
    // Starting from "stale" shows that a successful write clears the notice instead of leaving the
    // old text.
    std::string notice = "stale";
    EXPECT_TRUE(WriteFileAtomic(dir / "target", Bytes("new"), nullptr, &notice));
    EXPECT_EQ(notice, "");  // the folder sync worked: nothing to say
}

TEST(WriteFileAtomic, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProcess) {
#if !GTEST_HAS_DEATH_TEST
    KEST_SKIP_ON_WEB(kNeedsFileSizeLimit);
#else
    // In a child process: without the ignored signal, SIGXFSZ would end it.
    TempFolder dir;
    const auto target = dir / "levels.dat";
    // Returns 0 only if the write failed, the reason was reported and the folder is empty. The
    // exit code carries the verdict because a failed expectation inside the child would not reach
    // the parent.
    auto writeUnderLimit = [&] {
        IgnoreFileSizeLimitSignal();
        rlimit tiny{};
        // The 64 bytes written below exceed this limit of 16. The hard limit drops too, which an
        // unprivileged process cannot undo, so this must stay in the child.
        tiny.rlim_cur = tiny.rlim_max = 16;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
        std::string error;
        const bool written = WriteFileAtomic(target, Bytes(std::string(64, 'x')), &error);
        const bool reported = error.find("writing failed: File too large") != std::string::npos;
        return !written && reported && ListFolder(dir.Path()).empty() ? 0 : 1;
    };
    // EXPECT_EXIT runs its statement in a child process. _Exit skips destructors there, so the
    // child's dir does not delete the folder.
    EXPECT_EXIT(std::_Exit(writeUnderLimit()), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(RemoveStaleTemporaryFiles, RemovesLeftoversOfEndedProcessesOnly) {
    KEST_SKIP_ON_WEB(kNeedsOtherPids);
    TempFolder dir;
    const std::string running = std::to_string(::getppid());  // the parent runs as long as we do
    // The number after "tmp-" is read as a process id. This one is far above the ids Linux hands
    // out, so it stands for a process that has ended.
    WriteText(dir / ".levels.dat.tmp-2147483646-0-99", "killed save");
    WriteText(dir / (".preferences.json.tmp-" + running + "-1-5"), "a live writer's");
    WriteText(dir / "levels.dat", "save");
    // Has the right prefix but no process id, so nothing shows who wrote it and it has to stay.
    WriteText(dir / ".levels.dat.tmp-notapid", "not ours");
    LogCapture cap;
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir.Path()), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / ".levels.dat.tmp-2147483646-0-99"));
    // The live writer's temporary, the save and the file without a process id remain.
    EXPECT_EQ(ListFolder(dir.Path()).size(), 3u);
    EXPECT_TRUE(cap.ContainsFragment(LogLevel::Info, "left by a save that was interrupted"));
}

TEST(DataFolderLock, OneHolderAtATime) {
    KEST_SKIP_ON_WEB(kNeedsFileLocks);
    TempFolder dir;
    std::optional<DataFolderLock> first = DataFolderLock::TryAcquire(dir.Path());
    ASSERT_TRUE(first);
    std::string error;
    pid_t holder = 0;
    // The second attempt comes from the same process and must still fail. POSIX record locks taken
    // with fcntl do not conflict within one process, so they alone could not pass this.
    EXPECT_FALSE(DataFolderLock::TryAcquire(dir.Path(), &error, &holder));
    EXPECT_EQ(holder, ::getpid());
    EXPECT_NE(error.find("another instance is running with the data folder"), std::string::npos) << error;
    // Another folder is free; releasing frees this one.
    TempFolder other;
    // The lock is a temporary here and is released at the end of the statement.
    EXPECT_TRUE(DataFolderLock::TryAcquire(other.Path()));
    first.reset();
    EXPECT_TRUE(DataFolderLock::TryAcquire(dir.Path()));
}

TEST(DataFolderLock, ASecondProcessIsRefusedAndNamesTheHolder) {
#if !GTEST_HAS_DEATH_TEST
    KEST_SKIP_ON_WEB(kNeedsSecondProcess);
#else
    TempFolder dir;
    // Held in a named variable so that it lasts until the child has tried. As a temporary it would
    // be released at once.
    const auto lock = DataFolderLock::TryAcquire(dir.Path());
    ASSERT_TRUE(lock);
    // Read outside the lambda, because getpid() called in the child would give the child's own id.
    const pid_t self = ::getpid();
    // The death test runs in a separate process, which must see this process as the holder.
    auto tryFromAnotherProcess = [&] {
        pid_t holder = 0;
        const bool taken = DataFolderLock::TryAcquire(dir.Path(), nullptr, &holder).has_value();
        return !taken && holder == self ? 0 : 1;
    };
    EXPECT_EXIT(std::_Exit(tryFromAnotherProcess()), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
