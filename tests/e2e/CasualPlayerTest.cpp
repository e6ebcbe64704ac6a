// The casual human model against its documented ranges (HumanRanges): the model itself playing the
// first levels headless, and recorded sessions of a person playing level 1 in a window (tests/data/
// replays, made with --record under a virtual display and mouse drags), read event by event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/ReplayFile.h"
#include "games/paint/GameTypes.h"
#include "games/paint/HumanPlayer.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/input/BotInputSource.h"

using namespace kest;

namespace {

struct PlayStats {
    int throws = 0;
    float throwsPerMinute = 0;
    float shortestPull = 1, longestPull = 0, medianPull = 0;
};

// Gaps of more than this between two throws are menus or a level's end, not play.
constexpr double kPlayGap = 12;

PlayStats Summarise(const std::vector<HumanPlayer::Throw>& throws) {
    PlayStats s;
    s.throws = static_cast<int>(throws.size());
    if (throws.empty()) return s;
    double playing = 0;
    int gaps = 0;
    std::vector<float> pulls;
    for (size_t i = 0; i < throws.size(); ++i) {
        pulls.push_back(throws[i].pull);
        if (i == 0) continue;
        const double gap = throws[i].at - throws[i - 1].at;
        if (gap > kPlayGap) continue;
        playing += gap;
        ++gaps;
    }
    s.throwsPerMinute = playing > 0 ? static_cast<float>(gaps / playing * 60) : 0;
    std::sort(pulls.begin(), pulls.end());
    s.shortestPull = pulls.front();
    s.longestPull = pulls.back();
    s.medianPull = pulls[pulls.size() / 2];
    return s;
}

void ExpectWithinRanges(const PlayStats& s, const std::string& who) {
    std::printf("%s: %d throws, %.1f a minute of play, pulls %.2f-%.2f of the height (median %.2f)\n",
                who.c_str(), s.throws, s.throwsPerMinute, s.shortestPull, s.longestPull, s.medianPull);
    EXPECT_GE(s.throwsPerMinute, HumanRanges::THROWS_PER_MINUTE_MIN) << who;
    EXPECT_LE(s.throwsPerMinute, HumanRanges::THROWS_PER_MINUTE_MAX) << who;
    EXPECT_GE(s.shortestPull, HumanRanges::PULL_MIN) << who;
    EXPECT_LE(s.longestPull, HumanRanges::PULL_MAX) << who;
    EXPECT_GE(s.medianPull, HumanRanges::PULL_MEDIAN_MIN) << who;
    EXPECT_LE(s.medianPull, HumanRanges::PULL_MEDIAN_MAX) << who;
}

TEST(CasualPlayer, PlaysAtAPersonsPaceAndReach) {
    auto player = std::make_shared<HumanPlayer>(7);
    Engine rt;
    SystemBackends backends;
    backends.input = std::make_unique<BotInputSource>(
        [player](const InputClock& clock, BotPointer& pointer) { player->Drive(clock, pointer); });
    InstallRuntimeSystems(rt, std::move(backends));
    ASSERT_TRUE(rt.LoadBuildList());
    rt.RegisterTypes(&RegisterTemplateTypes);
    rt.RegisterTypes(&RegisterGameTypes);
    ASSERT_TRUE(KestTemplate::Initialize());
    ASSERT_TRUE(rt.LoadSceneNow(0));
    KestTemplateSetup::Setup();
    GameManager::Instance()->levelFlow = LevelFlowMode::Plain;
    rt.RunFrames(60 * 100);  // two levels or so, with their menus

    const PlayStats s = Summarise(player->Throws());
    ASSERT_GE(s.throws, 20);
    ExpectWithinRanges(s, "the casual model");
    // It keeps its thumb on the screen: no pull past the thumb's reach.
    EXPECT_LE(s.longestPull, player->Settings().maxReach + 1e-3f);
}

// A person's pulls from a replay: each press to its release, timed by frame.
std::vector<HumanPlayer::Throw> ThrowsIn(const ReplayData& replay) {
    std::vector<HumanPlayer::Throw> out;
    bool down = false;
    Vec2 from{0};
    for (const RecordedEvent& e : replay.events) {
        if (e.event.kind == InputEvent::Kind::PointerDown) {
            down = true;
            from = e.event.position;
        } else if (e.event.kind == InputEvent::Kind::PointerUp && down) {
            down = false;
            const float pull = glm::length(e.event.position - from) / static_cast<float>(replay.screenHeight);
            // A tap on a menu button is not a throw.
            if (pull > 0.02f) out.push_back({static_cast<double>(e.frame) * replay.step, pull});
        }
    }
    return out;
}

TEST(CasualPlayer, RecordedSessionsOfPeopleFallWithinTheSameRanges) {
    const std::filesystem::path dir = std::filesystem::path(KEST_TEST_DATA_DIR) / "replays";
    int sessions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".kr") continue;
        const ReplayParse parsed = ReadReplayFile(entry.path());
        ASSERT_TRUE(parsed.data) << entry.path() << ": " << parsed.error;
        const PlayStats s = Summarise(ThrowsIn(*parsed.data));
        ASSERT_GE(s.throws, 8) << entry.path();
        ExpectWithinRanges(s, entry.path().filename().string());
        ++sessions;
    }
    EXPECT_GE(sessions, 2);
}

}  // namespace
