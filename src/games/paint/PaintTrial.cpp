#include "games/paint/PaintTrial.h"

#include <cstdio>

#include "games/paint/HumanPlayer.h"
#include "games/paint/Level.h"
#include "games/paint/LevelContent.h"
#include "games/paint/LevelFlow.h"
#include "games/paint/LevelManager.h"
#include "games/paint/LevelRunMonitor.h"
#include "games/paint/PaintArea.h"
#include "games/paint/PaintBot.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/Input.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Button.h"
#include "ui/MenuTap.h"

namespace {

using kest::Str;

constexpr int kFramesToStart = 60 * 20;  // the main menu shows within a second; more means it never will

// What the designers tune by, besides the winner and the time: both bars, the player's throws and
// each side's falls, and the side colours the heat map is drawn with.
struct PaintFigures {
    float playerFill = 0;  // both bars as the HUD shows them, clamped to 0..1
    float aiFill = 0;
    int playerThrows = 0;  // releases of the pointer during play: each one asks for a throw
    int playerFalls = 0;   // throwers replaced after falling into a hole or off the floor
    int aiFalls = 0;
    kest::Color playerColor{};
    kest::Color aiColor{};
};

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

void CopyPicture(const Level& level, GameTrialResult& out) {
    const PaintArea* area = level.area.Get();
    const kest::Texture* texture = area ? area->DrawingTexture() : nullptr;
    if (!texture) return;
    out.width = texture->Width();
    out.height = texture->Height();
    out.rgba.assign(texture->Data(), texture->Data() + texture->ByteSize());
}

void PlayOnce(const GameTrialOptions& t, GameTrialResult& out, PaintFigures& f) {
    std::unique_ptr<kest::BotInputSource> input;
    if (t.player == "bot") input = PaintBot::MakeSource(t.seed, t.skill);
    if (t.player == "casual") {
        HumanSettings settings;
        std::string error;
        if (!HumanSettings::Parse(t.settings, settings, error)) {
            out.note = "--human: " + error;
            return;
        }
        input = HumanPlayer::MakeSource(t.seed, settings);
    }
    auto rt = t.boot(std::move(input));
    if (!rt) {
        out.note = "the game could not start";
        return;
    }
    LevelManager* manager = rt->FindComponent<LevelManager>();
    if (!manager) {
        out.note = "the game scene has no LevelManager";
        return;
    }
    manager->currentLevel = t.level;
    rt->Step();  // the level manager builds the level before its first frame
    if (!LevelContent::LastRefusal().empty()) {
        out.note = LevelContent::LastRefusal();
        return;
    }
    Level* level = Level::instance.Get();
    if (!level || manager->currentLevel != t.level) {
        out.note = Str("level-", t.level, " could not be loaded");
        return;
    }
    f.playerColor = level->playerColor;
    f.aiColor = level->AIColor;

    // Press start as a tap does, once the main menu can take it.
    int frames = 0;
    while (!LevelFlow::IsPlaying() && frames < kFramesToStart) {
        if (kest::Button* start = KestTemplateNamespace::PressableStartButton()) start->onClick.Invoke();
        rt->Step();
        ++frames;
    }
    if (!LevelFlow::IsPlaying()) {
        out.note = "the level never started";
        return;
    }

    bool decided = false;
    const double start = rt->time.time;
    kest::Ref<Level> watched(level);
    level->finishEvent.AddListener([&](bool playerWon) {
        if (decided) return;
        decided = true;
        out.winner = playerWon ? "player" : "computer";
        out.gameSeconds = rt->time.time - start;
        if (const Level* l = watched.Get()) ShownFills(*l, f.playerFill, f.aiFill);
    });

    ReplacementCounter playerSide, aiSide;
    playerSide.Watch(level->player);
    aiSide.Watch(level->ai);
    while (!decided && rt->time.time - start < t.maxLevelSeconds) {
        rt->Step();
        const Level* l = watched.Get();
        if (!l) {
            out.note = "the level was unloaded during play";
            return;
        }
        playerSide.Watch(l->player);
        aiSide.Watch(l->ai);
        if (kest::Input::Current().PointerUp()) ++f.playerThrows;
    }
    const Level* l = watched.Get();
    if (!decided) {
        out.winner = "undecided";
        out.gameSeconds = rt->time.time - start;
        if (l) ShownFills(*l, f.playerFill, f.aiFill);
    }
    f.playerFalls = playerSide.replacements;
    f.aiFalls = aiSide.replacements;
    if (l) CopyPicture(*l, out);
}

std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Hex(const kest::Color& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", kest::ChannelToByte(c.r), kest::ChannelToByte(c.g),
                  kest::ChannelToByte(c.b));
    return text;
}

GameTrialResult Play(const GameTrialOptions& t) {
    GameTrialResult out;
    PaintFigures f;
    PlayOnce(t, out, f);  // the engine is torn down on the way out
    // The run's last level-content refusal stays in the process; the next run starts without it.
    LevelContent::Clear();
    out.values = {Fixed("%.4f", f.playerFill),
                  Fixed("%.4f", f.aiFill),
                  Str(f.playerThrows),
                  Str(f.playerFalls),
                  Str(f.aiFalls),
                  Hex(f.playerColor),
                  Hex(f.aiColor)};
    return out;
}

constexpr std::string_view kPlayers[] = {"bot", "idle", "casual"};

using Kind = GameTrialColumn::Kind;
constexpr GameTrialColumn kColumns[] = {
    {"player_fill", Kind::Number, "0.0000"}, {"ai_fill", Kind::Number, "0.0000"},
    {"player_throws", Kind::Count, "0"},     {"player_falls", Kind::Count, "0"},
    {"ai_falls", Kind::Count, "0"},          {"player_colour", Kind::Colour, "#000000"},
    {"ai_colour", Kind::Colour, "#000000"},
};

using Of = GameTrialFigure::Of;
constexpr GameTrialFigure kFigures[] = {
    {"player_falls", "player falls/min", Of::PerMinute, 2},
    {"ai_falls", "computer falls/min", Of::PerMinute, 2},
    {"player_throws", "player throws/min", Of::PerMinute, 1},
};

}  // namespace

const GameTrial& PaintTrial() {
    static const GameTrial trial{
        .levelTemplate = "level-",
        .players = kPlayers,
        .outcomeColumn = "winner",
        .wonAs = "player",
        .lostAs = "computer",
        .wonHeading = "player wins",
        .lostHeading = "computer wins",
        .columns = kColumns,
        .figures = kFigures,
        .summaryNote = "Falls per minute of play, both sides.",
        .playerColour = "player_colour",
        .opponentColour = "ai_colour",
        .play = &Play,
    };
    return trial;
}
