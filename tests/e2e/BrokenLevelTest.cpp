// Whole game, headless: a level that cannot be played (its template missing, or its floor refused)
// ends the batch run at once with a non-zero exit and a line naming the level and what was wrong,
// instead of playing an empty level until the time cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "app/CommandLine.h"
#include "app/Host.h"

TEST(BrokenLevel, HeadlessRunStopsNamingTheLevel) {
    struct Case {
        const char* name;
        bool remove;       // delete level-1 rather than rewrite its layout
        const char* line;  // the run's report
    };
    const Case cases[] = {
        {"Missing", true,
         "level 1: cannot be played: Bad level content in the game scene: the level template \"level-1\" is "
         "missing; "
         "no level is built; stopping\n"},
        {"HugeFloor", false,
         "level 1: cannot be played: Bad level content in level template \"level-1\": GridFloor.layout is "
         "1500 x 1500 "
         "cells, larger than 512 x 512; stopping\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data, assets;
        std::filesystem::copy(KEST_DEFAULT_ASSET_DIR, assets.path, std::filesystem::copy_options::recursive);
        const auto level = assets.path / "resources" / "level-1.json";
        if (c.remove) {
            std::filesystem::remove(level);
        } else {
            // Every row of the shipped layout widened and repeated to 1500 x 1500 cells.
            std::string text = ReadText(level);
            const size_t start = text.find("\"layout\": [");
            ASSERT_NE(start, std::string::npos);
            const size_t end = text.find(']', start);
            std::string rows = "\"layout\": [";
            for (int r = 0; r < 1500; ++r) rows += (r ? ",\"" : "\"") + std::string(1500, '#') + "\"";
            text.replace(start, end + 1 - start, rows + "]");
            std::ofstream(level) << text;
        }
        kest::AppOptions o;
        o.headless = true;
        o.bot = true;
        o.levels = 2;
        o.dataDir = data.path;
        o.assetDir = assets.path;
        testing::internal::CaptureStdout();
        const int code = kest::RunHeadless(o);
        const std::string report = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, kest::kExitCannotStart);
        EXPECT_EQ(report, c.line);
    }
}
