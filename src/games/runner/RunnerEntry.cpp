// The runner's entry in the game table: its saves apart from the paint game's, its own scene, bot and
// simulator trial.
#include "games/GameTable.h"
#include "games/runner/RunnerBot.h"
#include "games/runner/RunnerGame.h"
#include "games/runner/RunnerTrial.h"

namespace {

class RunnerLevelMonitor : public GameLevelMonitor {
public:
    void Poll() override { monitor.Poll(); }
    size_t ResultCount() const override { return monitor.Results().size(); }
    std::string DescribeResult(size_t i) const override { return monitor.Results()[i].Describe(); }

private:
    RunnerRunMonitor monitor;
};

}  // namespace

const GameEntry& RunnerGameEntry() {
    static const GameEntry entry{
        .name = "runner",
        .title = "KEST RUN",
        .dataSubFolder = "runner",
        .registerTypes = &RegisterRunnerTypes,
        .firstScene = RunnerGame::SCENE_NAME,
        .levelFlowChoice = true,
        .makeBot = [](const GameBotOptions& o) { return RunnerBot::MakeSource(o.seed); },
        .makeMonitor = [] { return std::unique_ptr<GameLevelMonitor>(new RunnerLevelMonitor); },
        .checkBotSettings = nullptr,
        // The runner has no drawing texture or pixel counts: the two parts stay, empty, so that the
        // replays recorded when every game hashed them still verify.
        .addHashParts =
            [](kest::StateHasher& hasher, kest::Engine&) {
                hasher.AddPart("texture", [](kest::Hash64&) {});
                hasher.AddPart("counts", [](kest::Hash64&) {});
            },
        .trial = &RunnerTrial(),
    };
    return entry;
}
