#include "app/LevelTrial.h"

#include "app/Host.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"

namespace kest {
namespace {

TrialResult PlayTrialOnce(const TrialOptions& t) {
    AppOptions o;
    o.headless = true;
    o.game = t.game;
    o.seed = t.seed;
    o.seedGiven = true;
    o.dataDir = t.dataDir;
    o.assetDir = t.assetDir;
    o.flow = t.flow;
    o.overrides = t.overrides;
    const GameEntry* game = GameOf(o);
    if (!game || !game->trial || !game->trial->play) {
        TrialResult out;
        out.note = game ? Str("the game ", game->name, " cannot be simulated")
                        : Str("there is no game \"", t.game, "\" in this build");
        return out;
    }
    GameTrialOptions g;
    g.level = t.level;
    g.seed = t.seed;
    g.player = t.player;
    g.skill = t.botSkill;
    g.settings = t.human;
    g.maxLevelSeconds = t.maxLevelSeconds;
    g.boot = [&o](std::unique_ptr<BotInputSource> input) {
        HostBackends backends;
        backends.systems.input = std::move(input);
        int exitCode = 0;
        return BootRuntime(o, std::move(backends), exitCode);
    };
    return game->trial->play(g);  // the game's trial tears its engine down before it answers
}

// What a run leaves in the process after its engine is gone, besides memory and the game's own (which
// its trial clears): the template's static accessors and the flags kept for the next scene load.
// Cleared, the next trial starts as in a fresh process (the simulator's reused workers rely on it;
// docs/DETERMINISM.md lists what is reset).
void ResetAfterTrial() {
    KestTemplate::ResetAccessors();
    GameManager::startLevelAfterLoad = false;
}

}  // namespace

TrialResult PlayTrial(const TrialOptions& t) {
    TrialResult out = PlayTrialOnce(t);
    ResetAfterTrial();
    return out;
}

}  // namespace kest
