#include "games/runner/RunnerTrial.h"

#include "games/runner/RunnerBot.h"
#include "games/runner/RunnerLevel.h"
#include "root/LevelLoader.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/ui/Button.h"
#include "ui/MenuTap.h"

namespace {

using kest::Str;

constexpr int kFramesToStart = 60 * 20;  // the main menu shows within a second; more means it never will

void PlayOnce(const GameTrialOptions& t, GameTrialResult& out, RunnerResult& figures) {
    auto rt = t.boot(t.player == "bot" ? RunnerBot::MakeSource(t.seed) : nullptr);
    if (!rt) {
        out.note = "the game could not start";
        return;
    }
    LevelLoader* loader = rt->FindComponent<LevelLoader>();
    if (!loader) {
        out.note = "the game scene has no LevelLoader";
        return;
    }
    loader->level = t.level;
    rt->Step();  // the loader builds the level before its first frame
    if (!kest::FirstContentRefusal().empty()) {
        out.note = kest::FirstContentRefusal();
        return;
    }
    RunnerLevel* level = RunnerLevel::instance.Get();
    if (!level || level->levelNumber != t.level) {
        out.note = Str(loader->levelTemplate, t.level, " could not be loaded");
        return;
    }
    figures.levelNumber = t.level;

    // Press start as a tap does, once the main menu can take it (an idle player never would).
    kest::Ref<RunnerLevel> watched(level);
    int frames = 0;
    while (watched.Get() && !watched.Get()->Playing() && frames < kFramesToStart) {
        if (kest::Button* start = KestTemplateNamespace::PressableStartButton()) start->onClick.Invoke();
        rt->Step();
        ++frames;
    }
    if (!watched.Get() || !watched.Get()->Playing()) {
        out.note = "the level never started";
        return;
    }

    bool decided = false;
    level->finishEvent.AddListener([&](bool completed) {
        if (decided) return;
        decided = true;
        if (const RunnerLevel* l = watched.Get()) figures = RunnerResult::Of(*l, completed);
        out.winner = completed ? "completed" : "failed";
        out.gameSeconds = figures.gameSeconds;
    });
    const double start = level->StartTime();
    while (!decided && rt->time.time - start < t.maxLevelSeconds) {
        rt->Step();
        if (!watched.Get()) {
            out.note = "the level was unloaded during play";
            return;
        }
    }
    if (!decided) {
        figures = RunnerResult::Of(*watched.Get(), false);
        out.winner = "undecided";
        out.gameSeconds = figures.gameSeconds;
    }
}

GameTrialResult Play(const GameTrialOptions& t) {
    GameTrialResult out;
    RunnerResult figures;
    PlayOnce(t, out, figures);  // the engine is torn down on the way out
    out.values = {Str(figures.crowd), Str(figures.coins)};
    return out;
}

constexpr std::string_view kPlayers[] = {"bot", "idle"};

using Kind = GameTrialColumn::Kind;
constexpr GameTrialColumn kColumns[] = {{"crowd", Kind::Count, "0"}, {"coins", Kind::Count, "0"}};

using Of = GameTrialFigure::Of;
constexpr GameTrialFigure kFigures[] = {{"crowd", "mean crowd", Of::Mean, 1},
                                        {"coins", "mean coins", Of::Mean, 1}};

}  // namespace

const GameTrial& RunnerTrial() {
    static const GameTrial trial{
        .levelTemplate = "runner/level-",
        .players = kPlayers,
        .outcomeColumn = "outcome",
        .wonAs = "completed",
        .lostAs = "failed",
        .wonHeading = "completed",
        .lostHeading = "failed levels",
        .columns = kColumns,
        .figures = kFigures,
        .summaryNote = "Crowd and coins: at the decision (or the cap), the mean of the runs played.",
        .playerColour = "",
        .opponentColour = "",
        .play = &Play,
    };
    return trial;
}
