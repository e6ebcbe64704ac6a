// Whole runner game, headless: the bot plays the first runner level through the menus; the run shows
// every kit piece at work (swipe steering, gates, coins, the timed power-up label, the target found
// and shot, the one-time tutorial), the level ends completed, and the runner's own save folder and
// analytics log show it while the paint game's save names stay untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "TempDir.h"
#include "app/CommandLine.h"
#include "app/Host.h"
#include "games/runner/RunnerBot.h"
#include "games/runner/RunnerCombat.h"
#include "games/runner/RunnerLevel.h"
#include "kit/features/PowerUps.h"
#include "kit/runner/Damage.h"
#include "kit/runner/Pickups.h"
#include "kit/screen/ScreenUtilities.h"
#include "persistence/SaveCodec.h"
#include "root/KestTemplate.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"
#include "runtime/ui/UILayout.h"
#include "ui/UIModule.h"

TEST(RunnerGame, TheBotPlaysALevelThroughTheMenusAndItIsSavedAndLogged) {
    TempDir data;
    kest::AppOptions o;
    o.headless = true;
    o.bot = true;
    o.game = "runner";
    o.dataDir = data.path;
    kest::HostBackends backends;
    backends.systems.input = RunnerBot::MakeSource(o.seed);
    int code = 0;
    kest::LogCapture log;
    auto rt = kest::BootRuntime(o, std::move(backends), code);
    ASSERT_TRUE(rt) << code;
    rt->Step();
    ASSERT_TRUE(KestTemplate::UI);
    EXPECT_EQ(KestTemplate::UI->MainMenuTitle(), "KEST RUN") << "the runner's own title on the shared menu";

    RunnerRunMonitor monitor;
    bool tutorialShown = false, targetShot = false;
    std::string powerUpLabel;
    for (int frame = 0; frame < 60 * 40 && monitor.Results().empty(); ++frame) {
        rt->Step();
        monitor.Poll();
        for (const Tutorial* t : rt->FindComponents<Tutorial>()) tutorialShown |= t->Showing();
        for (const RunnerTarget* t : rt->FindComponents<RunnerTarget>(true))
            targetShot |= t->DamageCount() > 0;
        for (const PowerUpEffect* e : rt->FindComponents<PowerUpEffect>())
            if (const kest::Text* text = e->powerUpText.Get()) powerUpLabel = std::string(text->GetText());
    }
    ASSERT_EQ(monitor.Results().size(), 1u);
    const RunnerResult result = monitor.Results().front();
    EXPECT_TRUE(result.completed) << result.Describe();
    EXPECT_EQ(result.levelNumber, 1);
    EXPECT_EQ(result.crowd, (1 + 5) * 3) << "the +5 and 3x gates of level 1";
    EXPECT_GT(result.coins, 0);
    EXPECT_TRUE(tutorialShown);
    EXPECT_TRUE(targetShot);
    EXPECT_EQ(powerUpLabel, "SPEED x1.5");

    // The completed menu moves on by itself: the next level is built.
    for (int frame = 0; frame < 60 * 5; ++frame) rt->Step();
    ASSERT_TRUE(RunnerLevel::instance);
    EXPECT_EQ(RunnerLevel::instance->levelNumber, 2);
    EXPECT_EQ(log.Count(kest::LogLevel::Error), 0u);
    rt.reset();

    const std::filesystem::path own = data.path / "runner";
    std::ifstream file(own / "levels.dat", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const auto gallery = KestTemplateNamespace::DecodeGallery(bytes);
    ASSERT_TRUE(gallery.Ok());
    EXPECT_EQ(gallery.record->totalPlayedLevelCount, 1);
    EXPECT_EQ(gallery.record->activeLevelIndex, 1);
    const std::string analytics = ReadText(own / "analytics.jsonl");
    EXPECT_NE(analytics.find("RUNNER_LEVEL_1_STARTED"), std::string::npos) << analytics;
    EXPECT_NE(analytics.find("RUNNER_LEVEL_1_COMPLETED"), std::string::npos) << analytics;
    EXPECT_NE(ReadText(own / "preferences.json").find("TUTORIAL_RUNNER_STEER"), std::string::npos);
    // Nothing of the paint game's was written.
    EXPECT_FALSE(std::filesystem::exists(data.path / "levels.dat"));
    EXPECT_FALSE(std::filesystem::exists(data.path / "configuration.dat"));
}

// In either level flow of the template (the rewarding one waits for a tap on next), the bot plays the
// three levels through.
TEST(RunnerGame, TheHeadlessBotPrintsOneLinePerLevelInEitherFlow) {
    for (const char* flow : {"", "rewards"}) {
        SCOPED_TRACE(*flow ? flow : "the scene's flow");
        TempDir data;
        kest::AppOptions o;
        o.headless = true;
        o.bot = true;
        o.levels = 3;
        o.game = "runner";
        o.flow = flow;
        o.dataDir = data.path;
        testing::internal::CaptureStdout();
        const int code = kest::RunHeadless(o);
        const std::string report = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, 0) << report;
        EXPECT_NE(report.find("level 1: completed"), std::string::npos) << report;
        EXPECT_NE(report.find("level 3: "), std::string::npos) << report;
    }
}

// The runner's HUD as a level plays, at a phone's two sizes and in a landscape window: the crowd's
// count, the power-up's label and the template's top bar (the level, the coins, its buttons) never
// cover one another.
TEST(RunnerGame, TheHudsPiecesNeverCoverOneAnotherInPortraitOrLandscape) {
    const std::string pieces[] = {
        "Crowd", "PowerUp Label", "TotalCoins", "TopCurrentLevelText", "TopRestartButton", "TopSkipButton"};
    for (const auto& [width, height] : {std::pair{540, 960}, {1080, 1920}, {1280, 720}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TempDir data;
        kest::AppOptions o;
        o.headless = true;
        o.bot = true;
        o.game = "runner";
        o.dataDir = data.path;
        kest::HostBackends backends;
        backends.systems.input = RunnerBot::MakeSource(o.seed);
        backends.screenWidth = width;
        backends.screenHeight = height;
        int code = 0;
        auto rt = kest::BootRuntime(o, std::move(backends), code);
        ASSERT_TRUE(rt) << code;
        std::set<std::string> seen;
        std::string overlap;
        int labelFrames = 0;
        for (int frame = 0; frame < 60 * 30 && labelFrames < 60 && overlap.empty(); ++frame) {
            rt->Step();
            const kest::UIEventSystem* events = kest::UIEventSystem::Current();
            if (!events || frame % 4) continue;
            // Each piece's screen bounds: the union of its visible graphics (its pill and its text).
            std::map<std::string, kest::Rect> bounds;
            for (const kest::UIDrawItem& item : events->DrawList()) {
                const kest::Graphic* g = item.graphic.Get();
                if (!g || !g->IsActiveAndEnabled() || item.alpha < 0.05f || item.degenerate) continue;
                if (const auto* text = dynamic_cast<const kest::Text*>(g); text && text->text.empty())
                    continue;
                for (const kest::Transform* t = &g->GetTransform(); t; t = t->Parent()) {
                    const std::string& name = t->GetSceneObject().Name();
                    if (std::find(std::begin(pieces), std::end(pieces), name) == std::end(pieces)) continue;
                    const kest::Rect r = item.screenBounds;
                    auto [it, fresh] = bounds.try_emplace(name, r);
                    if (!fresh) {
                        const float x0 = std::min(it->second.x, r.x), y0 = std::min(it->second.y, r.y);
                        it->second = {x0, y0, std::max(it->second.xMax(), r.xMax()) - x0,
                                      std::max(it->second.yMax(), r.yMax()) - y0};
                    }
                    break;
                }
            }
            if (bounds.contains("PowerUp Label")) ++labelFrames;
            for (auto a = bounds.begin(); a != bounds.end(); ++a) {
                seen.insert(a->first);
                for (auto b = std::next(a); b != bounds.end() && overlap.empty(); ++b)
                    if (a->second.x < b->second.xMax() && b->second.x < a->second.xMax() &&
                        a->second.y < b->second.yMax() && b->second.y < a->second.yMax())
                        overlap =
                            kest::Str("frame ", frame, ": \"", a->first, "\" and \"", b->first, "\" overlap");
            }
        }
        EXPECT_EQ(overlap, "");
        EXPECT_GT(labelFrames, 0) << "the bot took the power-up, so its label was checked";
        for (const char* piece : {"Crowd", "TotalCoins", "TopCurrentLevelText"})
            EXPECT_TRUE(seen.contains(piece)) << piece << " was never on the screen";
    }
}

// The shipped runner levels as a new player meets them: the first opens with coins to steer for,
// in a side lane, before any hazard; no later level puts a hazard straight ahead of the start; every
// gate's sign says what the gate does, in the kit's own words.
TEST(RunnerGame, TheLevelsTeachSteeringFirstAndTheirGatesSayWhatTheyDo) {
    TempDir data;
    kest::AppOptions o;
    o.headless = true;
    o.game = "runner";
    o.dataDir = data.path;
    kest::HostBackends backends;
    int code = 0;
    auto rt = kest::BootRuntime(o, std::move(backends), code);
    ASSERT_TRUE(rt) << code;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("runner/level-" + std::to_string(n));
        auto* level = rt->Resources().Load<kest::ObjectTemplate>("runner/level-" + std::to_string(n));
        ASSERT_NE(level, nullptr);
        kest::SceneObject* root = level->Instantiate();
        ASSERT_NE(root, nullptr);
        std::vector<DamageOnCollision*> hazards;
        root->GetComponentsInChildren(hazards, true);
        ASSERT_FALSE(hazards.empty());
        const auto first = *std::min_element(hazards.begin(), hazards.end(), [](auto* a, auto* b) {
            return a->GetTransform().Position().z < b->GetTransform().Position().z;
        });
        const kest::Vec3 hazard = first->GetTransform().Position();
        if (n == 1) {
            std::vector<AddGoldOnCollision*> coins;
            root->GetComponentsInChildren(coins, true);
            const auto before = std::count_if(coins.begin(), coins.end(), [&](AddGoldOnCollision* c) {
                const kest::Vec3 p = c->GetTransform().Position();
                return p.z < hazard.z && std::fabs(p.x) >= 2;
            });
            EXPECT_GE(before, 3) << "coins in a side lane to steer for before the first hazard";
            EXPECT_GE(hazard.z, 15.0f);
        } else {
            EXPECT_GE(std::fabs(hazard.x), 2.0f) << "the first hazard is straight ahead of the start";
        }
        std::vector<Multiplier*> gates;
        root->GetComponentsInChildren(gates, true);
        ASSERT_FALSE(gates.empty());
        for (const Multiplier* gate : gates) {
            const kest::Transform* label = gate->GetTransform().Find("Sign/Label");
            ASSERT_NE(label, nullptr) << gate->GetSceneObject().Name();
            const auto* text = label->GetSceneObject().GetComponent<kest::Text>();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::string(text->GetText()), gate->Text()) << gate->GetSceneObject().Name();
        }
        rt->DestroyImmediate(*root);
    }
}
