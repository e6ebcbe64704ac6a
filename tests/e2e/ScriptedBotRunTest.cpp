// Whole game, headless, a script and the bot together, in each level flow: the script taps the main
// menu's start button, the bot plays the level, and the script checks the menus and the gallery's
// save file on the way.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "app/Script.h"

TEST(ScriptedBotRun, TheScriptStartsTheLevelTheBotWinsItAndTheSaveRecordsIt) {
    TempDir dir;
    const auto script = dir.path / "level-1.script";
    std::ofstream(script)
        << "wait-until visible MainMenu\n"
           "tap MainMenu/StartButton\n"
           "wait 20\n"
           "expect hidden MainMenu\n"
           "expect visible TopCurrentLevelText\n"
           "wait-until visible LevelCompletedMenu 150   # the bot wins level 1 with this seed\n"
           "wait 7            # plain: the menu's second; rewards: the next-unlock step and the bot's tap\n"
           "expect save totalPlayedLevelCount == 1\n"
           "expect save activeLevelIndex == 1\n";
    for (const char* flow : {"plain", "rewards"}) {
        SCOPED_TRACE(flow);
        kest::AppOptions o;
        o.headless = true;
        o.bot = true;
        o.dataDir = dir.path / flow;
        o.scriptFile = script;
        o.flow = flow;
        testing::internal::CaptureStdout();
        const int code = kest::RunScript(o);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, 0) << out;
    }
}
