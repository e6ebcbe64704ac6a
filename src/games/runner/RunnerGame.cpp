#include "games/runner/RunnerGame.h"

#include <algorithm>
#include <cstdio>

#include "base/DelayManager.h"
#include "gallery/GalleryConfiguration.h"
#include "gallery/GalleryModule.h"
#include "kit/KitChecks.h"
#include "kit/animation/AnimatorBehavior.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"
#include "runtime/services/Haptics.h"
#include "runtime/tween/TweenService.h"
#include "runtime/ui/Text.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

using namespace KestTemplateNamespace;

namespace {
constexpr float kToggle = UIModule::UI_ELEMENTS_DEFAULT_TOGGLE_DURATION;

int LevelNumber() {
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    return (gallery ? gallery->TotalPlayedLevelCount() : 0) + 1;
}

std::string ProgressionName(int number, const char* status) {
    return "RUNNER_LEVEL_" + std::to_string(number) + "_" + status;
}

void PlayHaptic(kest::HapticKind kind) {
    if (kest::Haptics* haptics = kest::Haptics::Current())
        if (haptics->IsInitialized()) haptics->Play(kind);
}
}  // namespace

// ---- level flow -----------------------------------------------------------------------------------

void RunnerFlow::Awake() {
    SingletonBehaviour<RunnerFlow>::Awake();
    if (IsDuplicate()) return;
    if (UIModule* ui = KestTemplate::UI.Get()) ui->HideAllUIElements(0);
}

void RunnerFlow::Start() {
    kest::Runtime::Current().time.targetFrameRate = 60;
    // The runner's own level list; the template's default one (installed at start-up) is the paint game's.
    if (GalleryModule* gallery = KestTemplate::Gallery.Get())
        if (auto* config = kest::Engine::Current().Resources().Load<GalleryConfiguration>(GALLERY_CONFIG))
            gallery->SetConfiguration(kest::Ref<GalleryConfiguration>(config));
    UIModule* ui = KestTemplate::UI.Get();
    if (!ui) {
        kest::Log::Error("RunnerFlow: no UI module; the level cannot be started from a menu");
        return;
    }
    ui->Show(UIElementType::MainMenu, kToggle, 0, 0);
    kest::Ref<RunnerFlow> self(this);
    ui->StartLevelButtonClicked = [self] {
        if (!self) return false;
        self->StartLevel();
        return true;
    };
    auto reload = [self](bool next) {
        if (!self) return false;
        if (next)
            if (GalleryModule* gallery = KestTemplate::Gallery.Get()) gallery->IncrementActiveLevel();
        self->LoadActiveLevel();
        return true;
    };
    ui->NextLevelButtonClicked = [reload] { return reload(true); };
    ui->RestartLevelButtonClicked = [reload] { return reload(false); };
    ui->SkipLevelButtonClicked = [reload] { return reload(true); };
    ui->SetLevelCompleteMenuType(UIModule::LevelCompleteMenu::ShowTextThenFadeOut);
    ui->SetLevelFailedMenuType(UIModule::LevelFailedMenu::RestartOnly);
    if (const ShopModule* shop = KestTemplate::Shop.Get()) ui->SetTotalCoins(shop->Coins(), false);
}

void RunnerFlow::StartLevel() {
    if (GameStarted) return;
    GameStarted = true;
    if (AnalyticsModule* analytics = KestTemplate::Analytics.Get())
        analytics->LevelStartedEvent(AnalyticsModule::Progression(ProgressionName(LevelNumber(), "STARTED")));
    if (UIModule* ui = KestTemplate::UI.Get()) {
        ui->HideAllMenus(kToggle);
        ui->SetTopCurrentLevelLabel("RUN " + std::to_string(LevelNumber()));
        ui->Show(UIElementType::TopCurrentLevelText, kToggle, 0, 0);
    }
    PlayHaptic(kest::HapticKind::Selection);
    KestBehaviour::TriggerLevelStarted();
}

void RunnerFlow::OnLevelFinished(bool success) {
    EndLevel(success);
}

void RunnerFlow::EndLevel(bool success) {
    if (!GameStarted || ended) return;
    ended = true;
    GameStarted = false;
    if (AnalyticsModule* analytics = KestTemplate::Analytics.Get()) {
        const AnalyticsModule::Progression p(
            ProgressionName(LevelNumber(), success ? "COMPLETED" : "FAILED"));
        if (success)
            analytics->LevelCompletedEvent(p);
        else
            analytics->LevelFailedEvent(p);
    }
    if (AdsModule* ads = KestTemplate::Ads.Get()) ads->ShowInterstitialAd();
    PlayHaptic(success ? kest::HapticKind::Success : kest::HapticKind::Failure);
    if (UIModule* ui = KestTemplate::UI.Get()) {
        ui->HideAllHUDElements(kToggle);
        ui->HideAllMenus(kToggle);
        ui->Show(success ? UIElementType::LevelCompletedMenu : UIElementType::LevelFailedMenu, kToggle, 1, 0);
        if (success) ui->PlayCelebrationParticles();
    }
}

void RunnerFlow::LoadActiveLevel() {
    kest::Engine& rt = kest::Engine::Current();
    rt.time.timeScale = 1;
    rt.Tweens().KillAll(false);
    DelayManager::KillAll();
    if (UIModule* ui = KestTemplate::UI.Get()) ui->FadeToScene(std::string(SCENE_NAME), 0.25f);
}

void RunnerLevelManager::Start() {
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    const int count = std::max(1, levelCount);
    const int index = (gallery ? gallery->ActiveLevelIndex() : 0) % count;
    const std::string name = "runner/level-" + std::to_string(index + 1);
    auto* source = kest::Engine::Current().Resources().Load<kest::ObjectTemplate>(name);
    if (!source) {
        kest::Log::Error(kest::Str("RunnerLevelManager: the level template \"", name, "\" is missing"));
        return;
    }
    source->Instantiate();
}

// ---- level ----------------------------------------------------------------------------------------

void RunnerLevel::Awake() {
    KestBehaviour::Awake();
    instance = kest::Ref<RunnerLevel>(this);
}

void RunnerLevel::OnLevelStarted() {
    playing = true;
    startTime = kest::Time::GameTime();
    onLevelStarted.Invoke();
}

void RunnerLevel::OnLevelFinished(bool success) {
    if (finished) return;
    finished = true;
    playing = false;
    onLevelFinished.Invoke(success);
    finishEvent.Invoke(success);
}

// ---- crowd and power-ups --------------------------------------------------------------------------

void RunnerCrowd::Awake() {
    SetSize(startSize);
}

void RunnerCrowd::ApplyMultiplier(const Multiplier& multiplier) {
    lastGate = multiplier.Text();
    // This game's crowd never counts below nobody, whatever a gate takes away.
    SetSize(std::max(0, multiplier.GetValue(Size())));
}

void RunnerCrowd::OnCrowdUpdate() {
    kest::Text* t = label.Get();
    if (!t) return;
    char text[64];
    if (lastGate.empty())
        std::snprintf(text, sizeof text, "CROWD %d", static_cast<int>(size));
    else
        std::snprintf(text, sizeof text, "CROWD %d  (%s)", static_cast<int>(size), lastGate.c_str());
    t->SetText(text);
}

SpeedBoost::SpeedBoost(kest::Ref<SimpleTransformMovement> m, float f, float seconds)
    : movement(m), factor(f), timer(seconds) {
    timer.Start();
}

std::string SpeedBoost::EffectText() const {
    char text[32];
    std::snprintf(text, sizeof text, "SPEED x%.1f", static_cast<double>(factor));
    return text;
}

void SpeedBoost::OnLoad() {
    SimpleTransformMovement* m = movement.Get();
    if (!m || loaded) return;  // a re-add only restarts the timer
    loaded = true;
    baseSpeed = m->speed;
    m->speed = baseSpeed * factor;
}

void SpeedBoost::OnUnload() {
    if (SimpleTransformMovement* m = movement.Get(); m && loaded) m->speed = baseSpeed;
    loaded = false;
}

void RunnerPowerUpPickup::Awake() {
    if (!(seconds > 0) || !(factor > 0)) {
        kest::Log::Warning(kest::Str("RunnerPowerUpPickup on '", GetSceneObject().Name(), "': seconds ",
                                     seconds, " and factor ", factor,
                                     " must be above 0; the pickup gives nothing"));
        taken = true;
    }
}

void RunnerPowerUpPickup::OnTriggerEnter(kest::Collider& other) {
    if (taken || !other.CompareTag(Tags::PLAYER)) return;
    PowerUpUser* user = PowerUpUser::Instance();
    auto* movement = other.GetSceneObject().GetComponent<SimpleTransformMovement>();
    if (!user || !movement) return;
    taken = true;
    user->Add(std::make_shared<SpeedBoost>(kest::Ref<SimpleTransformMovement>(movement), factor, seconds));
    GetSceneObject().SetActive(false);
}

// ---- combat ---------------------------------------------------------------------------------------

void RunnerGunner::Start() {
    SearcherBehavior* s = searcher.Get();
    if (!s || !shot) {
        kest::Log::Warning(
            kest::Str("RunnerGunner on '", GetSceneObject().Name(), "': searcher and shot must be set"));
        return;
    }
    kest::Ref<RunnerGunner> self(this);
    s->StartSearch<DamageableUnit>(
        [self](const std::vector<DamageableUnit*>& found) {
            RunnerGunner* g = self.Get();
            if (!g || g->fired || found.empty()) return;
            const RunnerLevel* level = RunnerLevel::instance.Get();
            if (!level || !level->Playing()) return;
            g->fired = true;
            g->target = kest::Ref<DamageableUnit>(found.front());
            g->Update();
            if (ShootRaycastSequence* seq = g->shot.Get()) seq->SetEnabled(true);
        },
        8);
}

void RunnerGunner::Update() {
    const DamageableUnit* t = target.Get();
    kest::Transform* a = aim.Get();
    if (t && a && t->GetSceneObject().ActiveInHierarchy()) a->LookAt(t->GetTransform().Position());
}

void RunnerTarget::TakeDamage(float damage) {
    DamageableUnit::TakeDamage(damage);
    if (KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get()) shop->IncrementCoins(5, true);
    GetSceneObject().SetActive(false);
}

void RunnerLabelLifetime::Update() {
    age += kest::Time::DeltaTime();
    if (age >= seconds) kest::Runtime::Current().Destroy(GetSceneObject());
}

// ---- look -----------------------------------------------------------------------------------------

void RunnerShape::Awake() {
    std::unique_ptr<kest::Mesh> mesh = kind == Kind::Plane ? kest::Mesh::CreatePlane(size.x, size.z)
                                                           : kest::Mesh::CreateSphere(0.5f, 16, 10);
    if (kind == Kind::Ball)
        for (kest::Vec3& p : mesh->positions) p *= size;
    if (auto* skinned = GetComponent<kest::SkinnedMeshRenderer>()) {
        // A blink: every vertex pulled to the ball's middle height.
        kest::BlendShape blink{"Blink", {}};
        blink.deltaPositions.reserve(mesh->positions.size());
        for (const kest::Vec3& p : mesh->positions) blink.deltaPositions.emplace_back(0, -p.y * 0.9f, 0);
        mesh->blendShapes.push_back(std::move(blink));
        auto& filter = GetComponent<kest::MeshFilter>() ? *GetComponent<kest::MeshFilter>()
                                                        : GetSceneObject().AddComponent<kest::MeshFilter>();
        skinned->sharedMesh = kest::Ref<kest::Mesh>(&filter.SetOwnedMesh(std::move(mesh)));
        return;
    }
    auto* filter = GetComponent<kest::MeshFilter>();
    if (!filter) filter = &GetSceneObject().AddComponent<kest::MeshFilter>();
    filter->SetOwnedMesh(std::move(mesh));
}

void RunnerCamera::LateUpdate() {
    const RunnerLevel* level = RunnerLevel::instance.Get();
    const kest::Transform* player = level ? level->player.Get() : nullptr;
    if (!player) return;
    const kest::Vec3 p = player->Position();
    kest::Transform& t = GetTransform();
    const kest::Vec3 at = t.Position();
    const float k = std::clamp(kest::Time::DeltaTime() * 4, 0.0f, 1.0f);
    t.SetPosition(kest::Vec3(at.x + (p.x * 0.5f + offset.x - at.x) * k, p.y + offset.y, p.z + offset.z));
}

// ---- registration ---------------------------------------------------------------------------------

void RegisterRunnerTypes(kest::ResourceStore& store) {
    kest::FieldRegistry& r = store.Registry();
    r.AddComponentType<RunnerFlow>("RunnerFlow");
    r.AddComponentType<RunnerLevelManager>("RunnerLevelManager")
        .Field("levelCount", &RunnerLevelManager::levelCount);
    r.AddComponentType<RunnerLevel>("RunnerLevel")
        .Field("levelNumber", &RunnerLevel::levelNumber)
        .Field("player", &RunnerLevel::player)
        .Field("onLevelStarted", &RunnerLevel::onLevelStarted)
        .Field("onLevelFinished", &RunnerLevel::onLevelFinished);
    r.AddComponentType<RunnerLabelLifetime>("RunnerLabelLifetime")
        .Field("seconds", &RunnerLabelLifetime::seconds);
    r.AddComponentType<RunnerCrowd>("RunnerCrowd")
        .Base<CrowdController>()
        .Field("label", &RunnerCrowd::label)
        .Field("startSize", &RunnerCrowd::startSize);
    r.AddComponentType<RunnerPowerUpPickup>("RunnerPowerUpPickup")
        .Field("factor", &RunnerPowerUpPickup::factor)
        .Field("seconds", &RunnerPowerUpPickup::seconds)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::NonNegative(f, ctx, "seconds", "the pickup gives nothing");
            kitcheck::NonNegative(f, ctx, "factor", "the pickup gives nothing");
        });
    r.AddComponentType<RunnerGunner>("RunnerGunner")
        .Field("searcher", &RunnerGunner::searcher)
        .Field("shot", &RunnerGunner::shot)
        .Field("aim", &RunnerGunner::aim);
    r.AddComponentType<RunnerTarget>("RunnerTarget");
    r.AddEnum<RunnerShape::Kind>("RunnerShape.Kind",
                                 {{"Plane", RunnerShape::Kind::Plane}, {"Ball", RunnerShape::Kind::Ball}});
    r.AddComponentType<RunnerShape>("RunnerShape")
        .Field("kind", &RunnerShape::kind)
        .Field("size", &RunnerShape::size);
    r.AddComponentType<RunnerCamera>("RunnerCamera").Field("offset", &RunnerCamera::offset);
}
