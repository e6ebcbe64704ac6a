#include "games/paint/Level.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gallery/GalleryModule.h"
#include "games/paint/CameraController.h"
#include "games/paint/LevelContent.h"
#include "games/paint/LevelFlow.h"
#include "games/paint/LevelManager.h"
#include "games/paint/PaintArea.h"
#include "games/paint/Thrower.h"
#include "games/paint/UIManager.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Camera.h"
#include "ui/IntegerTextLabel.h"
#include "ui/UIModule.h"

void Level::Awake() {
    source = LevelContent::SourceOf(*this);
    if (!instance) instance = kest::Ref<Level>(this);
    // Inside the level's own activation its children do not read as active yet.
    area = kest::Ref<PaintArea>(GetComponentInChildren<PaintArea>(true));
    // Without a surface to paint no side can ever win: the level cannot play as authored.
    if (!area) LevelContent::Refuse(source, {"", "has no PaintArea (the floor's surface) to paint on"});

    // A thrower that cannot be spawned (refused in SpawnThrower), or a template that holds no Thrower,
    // leaves a side that never plays.
    const std::string aiResource = "ai/" + std::to_string(AIIndex);
    if (kest::SceneObject* copy = SpawnThrower(aiResource, aiSpawnPosition)) {
        ai = ThrowerIn(copy);
        if (!ai)
            LevelContent::Refuse(source,
                                 {"", "the thrower template \"" + aiResource + "\" holds no Thrower"});
    }
    const std::string playerResource = "player/" + std::to_string(playerIndex);
    if (kest::SceneObject* copy = SpawnThrower(playerResource, playerSpawnPosition)) {
        player = ThrowerIn(copy);
        if (!player)
            LevelContent::Refuse(source,
                                 {"", "the thrower template \"" + playerResource + "\" holds no Thrower"});
    }

    if (kest::Camera* cam = kest::Camera::Main()) cam->fieldOfView = static_cast<float>(cameraFOV);
    if (CameraController* rig = CameraController::instance.Get()) rig->SetOffset(cameraXDistance, 0, -1);
}

void Level::Start() {
    ui = UIManager::instance;
    ConstructColors();
    kest::Ref<Level> self(this);
    finishEvent.AddListener([self](bool value) {
        if (Level* level = self.Get()) level->OnGameFinish(value);
    });
    LevelFlow::SubscribeGameStarted([self] {
        if (Level* level = self.Get()) level->OnGameStarted();
    });
}

void Level::Update() { UpdateFills(); }

kest::SceneObject* Level::SpawnThrower(const std::string& resource, const kest::Ref<kest::Transform>& spawn) {
    kest::Transform& root = GetTransform();
    if (root.ChildCount() == 0) {
        LevelContent::Refuse(source, {"", kest::Str("the level has no child to hold its throwers; \"",
                                                    resource, "\" is not spawned")});
        return nullptr;
    }
    const kest::Transform* at = spawn.Get();
    if (!at) {
        LevelContent::Refuse(
            source, {&spawn == &playerSpawnPosition ? "Level.playerSpawnPosition" : "Level.aiSpawnPosition",
                     kest::Str("is not set; \"", resource, "\" is not spawned")});
        return nullptr;
    }
    const char* field = &spawn == &playerSpawnPosition ? "Level.playerSpawnPosition" : "Level.aiSpawnPosition";
    if (const auto problem = LevelContent::CheckSpawnPoint(field, at->Position())) {
        LevelContent::Refuse(source, {problem->field, problem->message + "; \"" + resource + "\" is not spawned"});
        return nullptr;
    }
    auto* thrower = kest::Engine::Current().Resources().Load<kest::ObjectTemplate>(resource);
    if (!thrower) {
        const bool there = kest::Engine::Current().Resources().Exists(resource);
        LevelContent::Refuse(
            source, {"", kest::Str("the thrower template \"", resource, "\" ",
                                   there ? "could not be loaded (the log above says where)" : "is missing")});
        return nullptr;
    }
    return thrower->Instantiate(at->Position(), at->Rotation(), root.GetChild(0));
}

kest::Ref<Thrower> Level::ThrowerIn(kest::SceneObject* copy) {
    return kest::Ref<Thrower>(copy ? copy->GetComponentInChildren<Thrower>(true) : nullptr);
}

void Level::SpawnPlayer() {
    player = ThrowerIn(SpawnThrower("player/" + std::to_string(playerIndex), playerSpawnPosition));
    if (Thrower* p = player.Get()) {
        p->move = true;
        p->SetColor(playerColor);
    }
}

void Level::SpawnAI() {
    ai = ThrowerIn(SpawnThrower("ai/" + std::to_string(AIIndex), aiSpawnPosition));
    if (Thrower* a = ai.Get()) {
        a->OnGameStarted();
        a->SetColor(AIColor);
    }
}

void Level::OnGameStarted() {
    if (Thrower* a = ai.Get()) a->OnGameStarted();
    if (Thrower* p = player.Get()) p->move = true;
}

void Level::OnGameFinish(bool value) {
    if (!LevelFlow::Finish(value, 1)) return;
    // The menu shows a second later, with the line already in place.
    if (KestTemplateNamespace::UIModule* menus = KestTemplate::UI.Get())
        menus->SetLevelEndDetailLabel(LevelEndLine(value, playerShown, aiShown));
    // Only the rewarding flow pays for a win; the plain one completes the level and nothing more.
    if (value && LevelFlow::RewardsWins()) RewardWin();
}

std::string Level::LevelEndLine(bool playerWon, float playerBar, float aiBar) {
    const int winner =
        static_cast<int>(std::lround(std::clamp(playerWon ? playerBar : aiBar, 0.0f, 1.0f) * 100));
    const int threshold = static_cast<int>(std::lround(FINISH_FILL * 100));
    return kest::Str(playerWon ? "You" : "The computer", " covered ", threshold, "% first: ", winner, "% to ",
                     100 - winner, "%");
}

int Level::PlayerScore() const {
    const PaintArea* surface = area.Get();
    if (!surface || surface->totalPixelCount() <= 0) return 0;
    const double share =
        static_cast<double>(surface->playerPixelCount()) / static_cast<double>(surface->totalPixelCount());
    return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * 100.0));
}

void Level::RewardWin() {
    kest::Vec3 screen(0);
    const Thrower* p = player.Get();
    const kest::Camera* cam = kest::Camera::Main();
    if (p && cam) screen = cam->WorldToScreenPoint(p->GetTransform().Position());
    LevelFlow::RewardWin(screen, GalleryLevelID(), PlayerScore());
}

std::string Level::GalleryLevelID() {
    const KestTemplateNamespace::GalleryModule* gallery = KestTemplate::Gallery.Get();
    if (!gallery) return {};
    const KestTemplateNamespace::GalleryModule::LevelHolder* holder = nullptr;
    if (const LevelManager* manager = kest::Runtime::Current().FindComponent<LevelManager>())
        holder = (*gallery)[manager->currentLevel - 1];
    if (!holder) holder = gallery->ActiveLevel();
    return holder ? holder->ID : std::string();
}

void Level::ColorMark(const kest::Ref<kest::Image>& mark, kest::Color c) {
    kest::Image* image = mark.Get();
    if (!image) return;
    std::vector<kest::Graphic*> graphics;
    image->GetSceneObject().GetComponentsInChildren(graphics, true);
    // The mark takes the side's colour; its label stays white on its ink outline, which reads over any
    // arena behind it.
    for (kest::Graphic* g : graphics)
        if (!dynamic_cast<kest::Text*>(g)) g->color = kest::Color(c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1);
}

void Level::ConstructColors() {
    PaintArea* surface = area.Get();
    if (surface) surface->playerColor = playerColor;
    if (Thrower* p = player.Get()) p->SetColor(playerColor);
    if (surface) surface->aiColor = AIColor;
    if (Thrower* a = ai.Get()) a->SetColor(AIColor);
    if (UIManager* hud = ui.Get()) {
        if (kest::Image* fill = hud->AIFill.Get()) fill->color = AIColor;
        if (kest::Image* fill = hud->playerFill.Get()) fill->color = playerColor;
        ColorMark(hud->playerWinMark, playerColor);
        ColorMark(hud->AIWinMark, AIColor);
    }
}

void Level::WritePercent(const kest::Ref<kest::Text>& label, float bar, int& shown) {
    kest::Text* text = label.Get();
    const int percent = static_cast<int>(std::lround(bar * 100));
    if (!text || percent == shown) return;
    shown = percent;
    KestTemplateNamespace::IntegerTextLabel::SetText(*text, static_cast<int32_t>(percent), "", "%");
}

void Level::UpdateFills() {
    const PaintArea* surface = area.Get();
    if (!surface || surface->totalPixelCount() <= 0) return;
    const float T = static_cast<float>(surface->totalPixelCount());
    const float p = static_cast<float>(surface->playerPixelCount());
    const float a = static_cast<float>(surface->aiPixelCount());
    const float playerShare = p / T + 0.5f - a / T;
    const float aiShare = a / T + (0.5f - p / T);

    // The decision reads the bars as shown, clamped to 0..1; without a HUD the same clamp applies.
    playerShown = std::clamp(playerShare, 0.0f, 1.0f);
    aiShown = std::clamp(aiShare, 0.0f, 1.0f);
    if (UIManager* hud = ui.Get()) {
        if (kest::Image* fill = hud->playerFill.Get()) {
            fill->SetFillAmount(playerShare);
            playerShown = fill->FillAmount();
        }
        if (kest::Image* fill = hud->AIFill.Get()) {
            fill->SetFillAmount(aiShare);
            aiShown = fill->FillAmount();
        }
        if (kest::Image* marker = hud->pointer.Get())
            marker->GetRectTransform().SetAnchoredPosition({p / T * POINTER_RANGE - a / T * POINTER_RANGE, 0});
        WritePercent(hud->playerPercent, playerShown, playerPercentShown);
        WritePercent(hud->AIPercent, aiShown, aiPercentShown);
    }
    if (playerShown > FINISH_FILL) finishEvent.Invoke(true);
    if (aiShown > FINISH_FILL) finishEvent.Invoke(false);
}

void Level::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<Level>("Level")
        .Field("AIIndex", &Level::AIIndex)
        .Field("playerIndex", &Level::playerIndex)
        .Field("AIColor", &Level::AIColor)
        .Field("playerColor", &Level::playerColor)
        .Field("playerSpawnPosition", &Level::playerSpawnPosition)
        .Field("aiSpawnPosition", &Level::aiSpawnPosition)
        .Field("cameraFOV", &Level::cameraFOV)
        .Field("cameraXDistance", &Level::cameraXDistance)
        .Field("finishEvent", &Level::finishEvent);
}
