// Scripted runs: every load error and every run-time failure as a table of script, exit code and
// message; taps and drags reach the input as a person's would (checked in a recording of the script);
// and a whole script that opens the settings pop-up, turns the sound off and on, and checks the
// preference file each time.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "app/Host.h"
#include "app/Replay.h"
#include "app/Script.h"
#include "render/gl/GlProbe.h"
#include "runtime/storage/PreferenceStore.h"

using namespace kest;

namespace {

// What one script run leaves behind: the exit code returned by RunScript and the text it wrote to
// the two standard streams. The tests tell load errors from run-time failures by where the message
// lands, in err for the former and in out for the latter.
struct ScriptRun {
    int code = 0;
    std::string out, err;
};

// Writes the script to a file in the test's own folder and runs it through RunScript with the
// sound muted, so a test exercises the reading of the file as well as the commands. The run is
// headless unless offscreen is set. An empty record path is the default for tests that need no
// recording.
ScriptRun RunText(const TempDir& dir, const std::string& script, const std::filesystem::path& record = {},
                  bool offscreen = false) {
    const auto file = dir.path / "test.script";
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before RunScript opens the file.
    std::ofstream(file) << script;
    AppOptions o;
    o.headless = !offscreen;
    o.offscreen = offscreen;
    o.mute = true;
    // Preferences and saves go to a folder inside the TempDir, so a run starts without those of
    // another test and a test can open them afterwards.
    o.dataDir = dir.path / "data";
    o.scriptFile = file;
    o.recordFile = record;
    // Capturing has to start before RunScript and be ended once for each stream afterwards,
    // because GoogleTest allows one capture of a stream at a time and a second RunText in the same
    // test would otherwise abort.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ScriptRun run;
    run.code = RunScript(o);
    run.err = testing::internal::GetCapturedStderr();
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

TEST(ScriptLoad, EveryBadLineIsReportedWithItsNumberBeforeAnythingRuns) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"tapp MainMenu", "unknown command \"tapp\""},
        {"wait", "wait takes SECONDS"},
        {"wait soon", "\"soon\" is not a number"},
        {"wait -1", "the seconds are negative"},
        {"wait-until MainMenu", "wait-until takes visible TYPE [TIMEOUT] or tappable PATH [TIMEOUT]"},
        {"wait-until tappable", "wait-until takes visible TYPE [TIMEOUT] or tappable PATH [TIMEOUT]"},
        {"wait-until tappable MainMenu/StartButton 0", "the timeout must be above 0"},
        {"wait-until visible MainMenu 0", "the timeout must be above 0"},
        {"wait-until visible Menu", "\"Menu\" is not a UI element type"},
        {"tap", "tap takes an object PATH"},
        {"tap-at 0.5", "tap-at takes X Y"},
        {"tap-at 1.5 0.5", "1.5 is outside the screen (0..1)"},
        {"drag 0 0 1 1 0", "the seconds must be above 0"},
        {"expect visible",
         "expect takes visible|hidden TYPE, text PATH VALUE, save FIELD OP NUMBER or pref KEY OP VALUE"},
        {"expect shown MainMenu", "expect \"shown\": expected visible, hidden, text, save or pref"},
        {"expect text HUD/CoinsText", "expect text takes PATH VALUE"},
        {"expect save gems >= 1", "\"gems\" is not a field of configuration.dat or levels.dat"},
        {"expect save coins => 1", "\"=>\" is not a comparison (== != < <= > >=)"},
        {"expect save coins >= many", "\"many\" is not a number"},
        {"expect pref Name > text", "\">\" compares numbers; \"text\" is text"},
        {"screenshot out.png", "screenshot needs the OpenGL renderer (--offscreen or a window)"},
        {"quit now", "quit takes no arguments"},
        // Numbers a run could never get through: every count and duration is bounded at load.
        {"wait 1e308", "the seconds are more than 3600"},
        {"wait-until visible MainMenu 1e300", "the timeout is more than 3600 seconds"},
        {"drag 0 0 1 1 100000", "the seconds are more than 60"},
        {"drag 0 0 1 1 1e300", "the seconds are more than 60"},
    };
    for (const auto& c : cases) {
        const ScriptParse p =
            ParseScript(std::string("# a comment\n\nwait 1\n") + c.line + "  # why\n", false);
        ASSERT_EQ(p.errors.size(), 1u) << c.line;
        EXPECT_EQ(p.errors[0], std::string("4: ") + c.line + ": " + c.message);
    }
    // A NUL cuts nothing short and an escape byte never reaches the terminal: both are refused, shown
    // escaped.
    const struct {
        std::string line, shown, byte;
    } binary[] = {
        {std::string("wait\0 1", 7), "wait\\x00 1", "\\x00"},
        {"tap \x1b[2JMainMenu", "tap \\x1b[2JMainMenu", "\\x1b"},
    };
    for (const auto& c : binary) {
        const ScriptParse p = ParseScript("# a comment\n\nwait 1\n" + c.line + "\n", false);
        ASSERT_EQ(p.errors.size(), 1u) << c.shown;
        EXPECT_EQ(p.errors[0], "4: " + c.shown + ": the line holds the control byte " + c.byte +
                                   "; a script is plain text");
    }
}

TEST(ScriptRun, AFailedCheckNamesTheLineTheCommandAndWhatWasFound) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect visible LevelCompletedMenu", ":1: expect visible LevelCompletedMenu: visible: MainMenu"},
        {"wait 0.1\nexpect hidden MainMenu", ":2: expect hidden MainMenu: visible: MainMenu"},
        {"wait-until visible LevelFailedMenu 0.5",
         ":1: wait-until visible LevelFailedMenu 0.5: timed out after 0.5 s; visible: MainMenu"},
        {"wait 0.1\nexpect text MainMenu/TapToPlay/Label Go",
         ":2: expect text MainMenu/TapToPlay/Label Go: found \""},
        {"expect save coins >= 100", ":1: expect save coins >= 100: found 0"},
        {"expect pref NoSuchKey == 1", ":1: expect pref NoSuchKey == 1: the key is not set"},
        {"wait 0.1\nexpect pref Kest_GameVersion == 0.0.0",
         ":2: expect pref Kest_GameVersion == 0.0.0: found \""},
        // Paths are looked up when their command runs; one that names nothing then fails with its line.
        {"wait 0.1\ntap MainMenu/NoSuchButton",
         ":2: tap MainMenu/NoSuchButton: no object at the path \"MainMenu/NoSuchButton\" in the scene"},
        {"expect text Nowhere 1",
         ":1: expect text Nowhere 1: no object at the path \"Nowhere\" in the scene"},
        // A tap that what it names would not take fails instead of landing elsewhere: a label over
        // the full-screen start button, a button of the closed settings panel.
        {"wait-until visible MainMenu\ntap MainMenu/TopBar/Coins/Count",
         ":2: tap MainMenu/TopBar/Coins/Count: the tap would reach \"UI/MenuCanvas/MainMenu/StartButton\" "
         "instead"},
        {"wait-until visible MainMenu\ntap SettingsPanel/SoundButton",
         ":2: tap SettingsPanel/SoundButton: the tap would reach \"UI/MenuCanvas/MainMenu/StartButton\" "
         "instead"},
        {"wait-until tappable SettingsPanel/MusicButton 0.5",
         ":1: wait-until tappable SettingsPanel/MusicButton 0.5: timed out after 0.5 s; the tap would reach"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const ScriptRun run = RunText(dir, std::string(c.script) + "\nquit\n");
        EXPECT_EQ(run.code, kScriptFailed) << c.script << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.script << "\n" << run.out;
    }
}

// Runs a script with recording switched on, then reads the recording back and checks the pointer
// events in it: their order, frame distances and pixel positions.
TEST(ScriptRun, TapsAndDragsArePointerEventsAtTheRightPlaces) {
    TempDir dir;
    const auto record = dir.path / "script.rpl";
    const ScriptRun run = RunText(dir,
                                  "wait 0.5\n"
                                  "tap MainMenu/TopBar/SettingsButton\n"
                                  "tap-at 0.25 0.75\n"
                                  "drag 0.5 0.25 0.5 0.125 0.3\n",
                                  record);
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const ReplayParse p = ReadReplayFile(record);
    // The parse result holds data on success and an error text otherwise; the lines below
    // dereference data, so the test must stop here if it is empty.
    ASSERT_TRUE(p.data) << p.error;
    // The script gives fractions of the screen and the events hold pixels. Taking the size from
    // the recording keeps the expected positions right at whatever size the run used.
    const float w = static_cast<float>(p.data->screenWidth), h = static_cast<float>(p.data->screenHeight);
    using K = InputEvent::Kind;
    std::vector<RecordedEvent> downs, ups;
    int moves = 0;
    // Presses and releases are collected in the order they were recorded, so index 0 is the tap on
    // the object, 1 the tap-at and 2 the drag.
    for (const RecordedEvent& e : p.data->events) {
        if (e.event.kind == K::PointerDown) downs.push_back(e);
        if (e.event.kind == K::PointerUp) ups.push_back(e);
        if (e.event.kind == K::PointerMove) ++moves;
    }
    // Both counts must hold before the indexing below; three of each also means that no press was
    // left without a release.
    ASSERT_EQ(downs.size(), 3u);
    ASSERT_EQ(ups.size(), 3u);
    // Each tap: a press, then a release one frame later at the same place; the object's tap at the
    // centre of its rectangle, inside the screen.
    EXPECT_EQ(ups[0].frame, downs[0].frame + 1);
    EXPECT_EQ(ups[0].event.position, downs[0].event.position);
    // The object's exact place depends on the layout, so just two bounds are checked here, while
    // the tap-at below has an exact position.
    EXPECT_GT(downs[0].event.position.x, 0);
    EXPECT_LT(downs[0].event.position.y, h);
    // Exact comparison works because 0.25 and 0.75 are represented exactly in floating point, so
    // both sides do the same multiplication without a rounding difference.
    EXPECT_EQ(downs[1].event.position, Vec2(0.25f * w, 0.75f * h));
    EXPECT_EQ(ups[1].frame, downs[1].frame + 1);
    // The second press comes strictly after the first release, so two commands in a row do not
    // merge into one gesture.
    EXPECT_GT(downs[1].frame, ups[0].frame);
    // The drag: 0.3 s at 60 frames a second is 18 moves after the press, then the release at the end.
    EXPECT_EQ(downs[2].event.position, Vec2(0.5f * w, 0.25f * h));
    EXPECT_EQ(ups[2].event.position, Vec2(0.5f * w, 0.125f * h));
    // The moves take frames 1 to 18 after the press and the release takes the next one, hence 18 +
    // 1 = 19.
    EXPECT_EQ(ups[2].frame, downs[2].frame + 19);
    EXPECT_EQ(moves, 3 + 18);  // one move to each press point, and the drag's
}

TEST(ScriptRun, TheSettingsPopUpTurnsTheSoundOffAndOn) {
    TempDir dir;
    const ScriptRun run = RunText(dir,
                                  "# The settings pop-up, the sound button twice.\n"
                                  "wait-until visible MainMenu\n"
                                  "wait-until tappable MainMenu/TopBar/SettingsButton 2\n"
                                  "expect text Blob/You you       # the level's, made in its first frames\n"
                                  "expect hidden LevelCompletedMenu\n"
                                  "tap MainMenu/TopBar/SettingsButton\n"
                                  "wait 0.5                     # the pop-up opens\n"
                                  "tap SettingsPanel/SoundButton\n"
                                  "expect pref AudioEnabled == 0\n"
                                  "tap SettingsPanel/SoundButton\n"
                                  "expect pref AudioEnabled == 1\n"
                                  "tap SettingsPanel/SoundButton\n"
                                  "expect pref AudioEnabled == 0\n"
                                  "expect save activeLevelIndex == 0\n"
                                  "expect visible MainMenu\n"
                                  "quit\n"
                                  "expect visible LevelFailedMenu  # never reached\n");
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    PreferenceStore prefs(dir.path / "data");
    EXPECT_EQ(prefs.GetInt("AudioEnabled", -1), 0);
}

TEST(ScriptRun, AnOffscreenScriptWritesItsScreenshot) {
    if (auto why = test::OffscreenGlMissing()) GTEST_SKIP() << *why;
    TempDir dir;
    // The "shots" folder does not exist yet, so the screenshot command has to create it.
    const auto shot = dir.path / "shots" / "menu.png";
    // This script has no quit: reaching its last line must end the run with code 0 as well.
    const ScriptRun run =
        RunText(dir, "wait-until visible MainMenu\nwait 0.2\nscreenshot " + shot.string() + "\n", {}, true);
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
