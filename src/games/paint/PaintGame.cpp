// The paint game's entry in the game table: its name, title, types, bot, batch watcher, simulator
// trial and tunable knobs.
#include <cstdio>

#include "games/GameTable.h"
#include "games/paint/ContentOverrides.h"
#include "games/paint/GameTypes.h"
#include "games/paint/HumanPlayer.h"
#include "games/paint/LevelContent.h"
#include "games/paint/LevelManager.h"
#include "games/paint/LevelRunMonitor.h"
#include "games/paint/PaintArea.h"
#include "games/paint/PaintBot.h"
#include "games/paint/PaintTrial.h"
#include "root/GameManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/render/Texture.h"

namespace {

std::unique_ptr<kest::BotInputSource> MakePaintBot(const GameBotOptions& o) {
    if (o.player == "casual") {
        HumanSettings settings;
        std::string error;
        if (!HumanSettings::Parse(o.settings, settings, error))
            kest::Log::Warning("--human: " + error + "; the casual settings are used");
        return HumanPlayer::MakeSource(o.seed, settings);
    }
    return PaintBot::MakeSource(o.seed, o.skill);
}

bool CheckCasualSettings(const std::string& text, std::string& error) {
    HumanSettings settings;
    return HumanSettings::Parse(text, settings, error);
}

// The drawing texture and the pixel counts of the level on screen, as replays hash them.
void AddPaintHashParts(kest::StateHasher& hasher, kest::Engine& rt) {
    hasher.AddPart("texture", [&rt](kest::Hash64& h) {
        const PaintArea* area = rt.FindComponent<PaintArea>();
        const kest::Texture* t = area ? area->DrawingTexture() : nullptr;
        if (!t) return;
        h.I64(t->Width());
        h.I64(t->Height());
        h.Block(t->Data(), t->ByteSize());
    });
    hasher.AddPart("counts", [&rt](kest::Hash64& h) {
        const PaintArea* area = rt.FindComponent<PaintArea>();
        if (!area) return;
        h.I64(area->paintedPixelCount());
        h.I64(area->playerPixelCount());
        h.I64(area->aiPixelCount());
    });
}

class PaintLevelMonitor : public GameLevelMonitor {
public:
    void Poll() override { monitor.Poll(); }
    size_t ResultCount() const override { return monitor.Results().size(); }
    std::string DescribeResult(size_t i) const override { return monitor.Results()[i].Describe(); }
    bool TracksPlay() const override { return true; }
    bool Playing() const override { return monitor.Playing(); }
    double PlaySeconds() const override { return monitor.PlaySeconds(); }
    std::string DescribeUndecided(double seconds) const override {
        return monitor.Standing().DescribeUndecided(seconds);
    }
    void Abandon() override { monitor.Abandon(); }
    // Starts the level that is on screen again, as the restart button would.
    void RestartLevel() override {
        if (GameManager* flow = GameManager::Instance()) flow->LoadActiveLevel(true);
    }
    std::string LevelRefusal(kest::Engine& rt) const override {
        const std::string& refusal = LevelContent::LastRefusal();
        if (refusal.empty()) return {};
        const LevelManager* manager = rt.FindComponent<LevelManager>();
        char number[16];
        std::snprintf(number, sizeof number, "%d", manager ? manager->currentLevel : 0);
        return std::string("level ") + number + ": cannot be played: " + refusal + "; stopping";
    }

private:
    LevelRunMonitor monitor;
};

}  // namespace

const GameEntry& PaintGameEntry() {
    static const GameEntry entry{
        .name = "paint",
        .title = "KEST PAINT",
        .dataSubFolder = "",
        .registerTypes = &RegisterGameTypes,
        .firstScene = "",
        .levelFlowChoice = true,
        .makeBot = &MakePaintBot,
        .makeMonitor = [] { return std::unique_ptr<GameLevelMonitor>(new PaintLevelMonitor); },
        .checkBotSettings = &CheckCasualSettings,
        .addHashParts = &AddPaintHashParts,
        .readOverrides = &ContentOverrides::FromCommandLine,
        .installOverrides =
            [](const std::string& text, kest::ResourceStore& store, std::string& error) {
                ContentOverrides overrides;
                if (!ContentOverrides::Parse(text, overrides, error)) return false;
                overrides.Install(store);
                return true;
            },
        .trial = &PaintTrial(),
        .tuning = &ContentOverrides::Tuning(),
    };
    return entry;
}
