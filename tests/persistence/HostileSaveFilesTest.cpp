// What the save-file layer does with files a user, a crash or a hostile folder leaves in place of a
// save: every case must end in a fresh record without hanging, without a second large copy in memory,
// and without replacing anything the player could still need.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <new>

#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveRecordLimits.h"
#include "runtime/core/Log.h"
#include "runtime/storage/FileIo.h"
#include "storage/TempFolder.h"

using namespace KestTemplateNamespace;
using kest::testing::ReadText;
using kest::testing::TempFolder;
using kest::testing::WriteText;

namespace {

constexpr std::string_view kWhat = "level progress";

std::vector<uint8_t> ValidSave() {
    GallerySaveData record;
    record.passedLevels = {"L0", "L1"};
    record.highscores = {70, 90};
    record.totalPlayedLevelCount = 12;
    return EncodeGallery(record);
}

GallerySaveData Load(const std::filesystem::path& path) {
    return LoadSaveRecord<GallerySaveData>(path, kWhat, &DecodeGallery);
}

bool IsFifo(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

struct HostileCase {
    const char* name;
    std::function<void(const std::filesystem::path& save)> make;
    const char* loadMessage;        // a fragment of the error logged at load
    bool savedOver;                 // the next save puts a regular file in place
    const char* saveMessage;        // when not saved over: a fragment of the error logged at save
    std::function<void(const std::filesystem::path& save)> check;  // what must be on disk at the end
};

TEST(HostileSaveFiles, EachEndsInAFreshRecordAndLosesNothing) {
    const std::vector<HostileCase> cases = {
        {"oversize: moved aside without being read",
         [](const auto& save) {
             const int fd = ::open(save.c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxSaveFileBytes) + 1), 0);  // sparse: no disk used
             ::close(fd);
         },
         "more than the 16777216 bytes", true, nullptr,
         [](const auto& save) {
             EXPECT_EQ(std::filesystem::file_size(kest::DamagedCopyPath(save)), kMaxSaveFileBytes + 1);
         }},
        {"FIFO: not opened for a blocking read, left in place",
         [](const auto& save) { ASSERT_EQ(::mkfifo(save.c_str(), 0644), 0); }, "it is a FIFO, not a regular file",
         false, "it is a FIFO, not a regular file", [](const auto& save) { EXPECT_TRUE(IsFifo(save)); }},
        {"symbolic link to /dev/zero: not read, link left in place",
         [](const auto& save) { std::filesystem::create_symlink("/dev/zero", save); },
         "it is a character device, not a regular file", false, "it is a symbolic link",
         [](const auto& save) { EXPECT_TRUE(std::filesystem::is_symlink(save)); }},
        {"folder: moved aside with its content",
         [](const auto& save) {
             std::filesystem::create_directory(save);
             WriteText(save / "inside", "kept");
         },
         "Is a directory", true, nullptr,
         [](const auto& save) { EXPECT_EQ(ReadText(kest::DamagedCopyPath(save) / "inside"), "kept"); }},
        {"symbolic link to a save: read, but the link is not replaced by a file",
         [](const auto& save) {
             ASSERT_TRUE(kest::WriteFileAtomic(save.parent_path() / "real.dat", ValidSave()));
             std::filesystem::create_symlink("real.dat", save);
         },
         nullptr, false, "it is a symbolic link",
         [](const auto& save) {
             EXPECT_TRUE(std::filesystem::is_symlink(save));
             EXPECT_EQ(kest::ReadFile(save.parent_path() / "real.dat"), ValidSave());
         }},
    };
    for (const HostileCase& c : cases) {
#ifdef __EMSCRIPTEN__
        if (std::string_view(c.name).starts_with("FIFO")) continue;  // the WebAssembly build has no FIFOs
#endif
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const auto save = dir / "levels.dat";
        c.make(save);

        kest::LogCapture cap;
        const auto start = std::chrono::steady_clock::now();
        const GallerySaveData loaded = Load(save);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // no hang, no huge read
        if (c.loadMessage) {
            EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, c.loadMessage));
            EXPECT_EQ(loaded, GallerySaveData{});
        } else {
            EXPECT_EQ(loaded.totalPlayedLevelCount, 12);
        }

        GallerySaveData fresh;
        fresh.totalPlayedLevelCount = 1;
        const bool stored = StoreSaveFile(save, kWhat, EncodeGallery(fresh));
        EXPECT_EQ(stored, c.savedOver);
        if (c.savedOver) {
            EXPECT_EQ(Load(save), fresh);
        } else {
            EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, c.saveMessage));
            EXPECT_FALSE(cap.ContainsFragment(kest::LogLevel::Error, "the previous file is kept"));
        }
        c.check(save);
    }
}

TEST(HostileSaveFiles, AFailedReadKeepsTheExactOriginalBeforeAFreshRecordIsSaved) {
    // An allocation failure while reading (as a file near the memory limit caused) used to escape the
    // loader; then the fresh record was saved over the progress with no copy kept.
    TempFolder dir;
    const auto save = dir / "levels.dat";
    ASSERT_TRUE(kest::WriteFileAtomic(save, ValidSave()));
    int calls = 0;
    kest::SetReadFileHookForTesting([&](const std::filesystem::path& path) {
        if (path == save && calls++ == 0) throw std::bad_alloc();
    });
    kest::LogCapture cap;
    EXPECT_EQ(Load(save), GallerySaveData{});
    kest::SetReadFileHookForTesting({});
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "reading or decoding it failed: std::bad_alloc"));
    EXPECT_EQ(kest::ReadFile(kest::DamagedCopyPath(save)), ValidSave());
    EXPECT_TRUE(StoreSaveFile(save, kWhat, EncodeGallery(GallerySaveData{})));
    EXPECT_EQ(kest::ReadFile(kest::DamagedCopyPath(save)), ValidSave());
}

TEST(HostileSaveFiles, AnOriginalThatCannotBeKeptIsNeverSavedOver) {
    TempFolder dir;
    const auto save = dir / "levels.dat";
    ASSERT_TRUE(kest::WriteFileAtomic(save, ValidSave()));
    // Every read fails, and NAME.bad is taken by a non-empty folder, so neither a copy nor a move works.
    std::filesystem::create_directory(kest::DamagedCopyPath(save));
    WriteText(kest::DamagedCopyPath(save) / "x", "x");
    kest::SetReadFileHookForTesting([&](const std::filesystem::path&) { throw std::bad_alloc(); });
    kest::LogCapture cap;
    EXPECT_EQ(Load(save), GallerySaveData{});
    kest::SetReadFileHookForTesting({});

    EXPECT_FALSE(StoreSaveFile(save, kWhat, EncodeGallery(GallerySaveData{})));
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "Not saving the level progress over"));
    EXPECT_EQ(kest::ReadFile(save), ValidSave());
    // An explicit reset deletes the file, and saving works again.
    EXPECT_TRUE(DeleteSaveFile(save, kWhat));
    EXPECT_TRUE(StoreSaveFile(save, kWhat, EncodeGallery(GallerySaveData{})));
}

TEST(HostileSaveFiles, AFailedFirstSaveDoesNotClaimAPreviousFile) {
    TempFolder dir;
    kest::LogCapture cap;
    // No folder for the file, no earlier file in it: the message must not speak of a kept file.
    EXPECT_FALSE(StoreSaveFile(dir / "gone" / "levels.dat", kWhat, ValidSave()));
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "Could not save the level progress: "));
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Error, "there was no earlier save file"));
    EXPECT_FALSE(cap.ContainsFragment(kest::LogLevel::Error, "the previous file is kept"));
}

TEST(SaveRecordLimits, LoadedValuesAreClampedToTheirRangeAndLogged) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        GallerySaveData in;
        GallerySaveData out;
    };
    auto record = [](int32_t index, int32_t stage, int32_t checkpoint, int32_t played) {
        GallerySaveData r;
        r.activeLevelIndex = index;
        r.stage = stage;
        r.checkpoint = checkpoint;
        r.totalPlayedLevelCount = played;
        return r;
    };
    const Case cases[] = {
        {record(3, 2, 1, 40), record(3, 2, 1, 40)},
        {record(0, 0, 0, kMax), record(0, 0, 0, kMaxPlayedLevelCount)},
        {record(kMax, kMax, kMax, 0), record(kMaxActiveLevelIndex, kMaxStage, kMaxCheckpoint, 0)},
        {record(kMin, kMin, kMin, kMin), record(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        GallerySaveData r = c.in;
        kest::LogCapture cap;
        EXPECT_EQ(ClampLoadedRecord(r, kWhat), !(c.in == c.out));
        EXPECT_EQ(r, c.out);
        EXPECT_EQ(cap.Count(kest::LogLevel::Warning) > 0, !(c.in == c.out));
    }
    ShopSaveData shop;
    shop.coins = std::numeric_limits<int64_t>::min();
    kest::LogCapture cap;
    EXPECT_TRUE(ClampLoadedRecord(shop, "shop record"));
    EXPECT_EQ(shop.coins, 0);
    EXPECT_TRUE(cap.ContainsFragment(kest::LogLevel::Warning, "coins = -9223372036854775808"));
    EXPECT_EQ(SaturatingIncrement(kMaxStage, kMaxStage), kMaxStage);
    EXPECT_EQ(SaturatingIncrement(4, kMaxStage), 5);
}

}  // namespace
