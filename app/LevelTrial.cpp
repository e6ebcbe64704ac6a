#include "app/LevelTrial.h"

#include <algorithm>

#include "app/Host.h"
#include "games/paint/AIController.h"
#include "games/paint/HumanPlayer.h"
#include "games/paint/Level.h"
#include "games/paint/LevelContent.h"
#include "games/paint/LevelFlow.h"
#include "games/paint/LevelManager.h"
#include "games/paint/LevelRunMonitor.h"
#include "games/paint/PaintArea.h"
#include "games/paint/PaintBot.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/Input.h"
#include "runtime/ui/Button.h"
#include "ui/MainMenuUI.h"
#include "ui/UIModule.h"

namespace kest {
namespace {

constexpr int kFramesToStart = 60 * 20;  // the main menu shows within a second; more means it never will

// Counts replacements of one side's thrower: a new component behind the level's reference is a
// thrower spawned after the first one fell.
struct ReplacementCounter {
    uint64_t current = 0;
    int replacements = 0;
    template <typename R>
    void Watch(const R& ref) {
        const auto* thrower = ref.Get();
        if (!thrower) return;
        const uint64_t id = thrower->InstanceId();
        if (current != 0 && id != current) ++replacements;
        current = id;
    }
};

// The start button of the main menu, once it can be pressed.
Button* PressableStartButton() {
    KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get();
    if (!ui || !ui->IsVisible(KestTemplateNamespace::UIElementType::MainMenu)) return nullptr;
    const auto* main =
        ui->MenuOf<KestTemplateNamespace::MainMenuUI>(KestTemplateNamespace::UIElementType::MainMenu);
    Button* start = main ? main->startLevelButton.Get() : nullptr;
    return start && start->IsInteractable() ? start : nullptr;
}

void CopyPicture(const Level& level, TrialResult& out) {
    const PaintArea* area = level.area.Get();
    const Texture* texture = area ? area->DrawingTexture() : nullptr;
    if (!texture) return;
    out.width = texture->Width();
    out.height = texture->Height();
    out.rgba.assign(texture->Data(), texture->Data() + texture->ByteSize());
}

}  // namespace

namespace {

TrialResult PlayTrialOnce(const TrialOptions& t) {
    TrialResult out;
    AppOptions o;
    o.headless = true;
    o.seed = t.seed;
    o.seedGiven = true;
    o.dataDir = t.dataDir;
    o.assetDir = t.assetDir;
    o.flow = t.flow;
    o.overrides = t.overrides;
    HostBackends backends;
    if (t.player == TrialPlayer::Bot) backends.systems.input = PaintBot::MakeSource(t.seed, t.botSkill);
    if (t.player == TrialPlayer::Casual) {
        HumanSettings settings;
        std::string error;
        if (!HumanSettings::Parse(t.human, settings, error)) {
            out.note = "--human: " + error;
            return out;
        }
        backends.systems.input = HumanPlayer::MakeSource(t.seed, settings);
    }
    int exitCode = 0;
    auto rt = BootRuntime(o, std::move(backends), exitCode);
    if (!rt) {
        out.note = "the game could not start";
        return out;
    }
    LevelManager* manager = rt->FindComponent<LevelManager>();
    if (!manager) {
        out.note = "the game scene has no LevelManager";
        return out;
    }
    manager->currentLevel = t.level;
    rt->Step();  // the level manager builds the level before its first frame
    if (!LevelContent::LastRefusal().empty()) {
        out.note = LevelContent::LastRefusal();
        return out;
    }
    Level* level = Level::instance.Get();
    if (!level || manager->currentLevel != t.level) {
        out.note = Str("level-", t.level, " could not be loaded");
        return out;
    }
    out.playerColor = level->playerColor;
    out.aiColor = level->AIColor;

    // Press start as a tap does, once the main menu can take it.
    int frames = 0;
    while (!LevelFlow::IsPlaying() && frames < kFramesToStart) {
        if (Button* start = PressableStartButton()) start->onClick.Invoke();
        rt->Step();
        ++frames;
    }
    if (!LevelFlow::IsPlaying()) {
        out.note = "the level never started";
        return out;
    }

    bool decided = false;
    const double start = rt->time.time;
    kest::Ref<Level> watched(level);
    level->finishEvent.AddListener([&](bool playerWon) {
        if (decided) return;
        decided = true;
        out.winner = playerWon ? "player" : "computer";
        out.gameSeconds = rt->time.time - start;
        if (const Level* l = watched.Get()) ShownFills(*l, out.playerFill, out.aiFill);
    });

    ReplacementCounter playerSide, aiSide;
    playerSide.Watch(level->player);
    aiSide.Watch(level->ai);
    while (!decided && rt->time.time - start < t.maxLevelSeconds) {
        rt->Step();
        const Level* l = watched.Get();
        if (!l) {
            out.note = "the level was unloaded during play";
            return out;
        }
        playerSide.Watch(l->player);
        aiSide.Watch(l->ai);
        if (Input::Current().PointerUp()) ++out.playerThrows;
    }
    const Level* l = watched.Get();
    if (!decided) {
        out.winner = "undecided";
        out.gameSeconds = rt->time.time - start;
        if (l) ShownFills(*l, out.playerFill, out.aiFill);
    }
    out.playerFalls = playerSide.replacements;
    out.aiFalls = aiSide.replacements;
    if (l) CopyPicture(*l, out);
    return out;
}

// What a run leaves in the process after its engine is gone, besides memory: the template's static
// accessors and the flags kept for the next scene load. Cleared, the next trial starts as in a fresh
// process (the simulator's reused workers rely on it; docs/DETERMINISM.md lists what is reset).
void ResetAfterTrial() {
    KestTemplate::ResetAccessors();
    LevelContent::Clear();
    GameManager::startLevelAfterLoad = false;
}

}  // namespace

TrialResult PlayTrial(const TrialOptions& t) {
    TrialResult out = PlayTrialOnce(t);  // the engine is torn down on the way out
    ResetAfterTrial();
    return out;
}

}  // namespace kest
