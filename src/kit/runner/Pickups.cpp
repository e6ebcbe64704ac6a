#include "kit/runner/Pickups.h"

#include "base/ModuleRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Camera.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

void AddGoldOnCollision::OnTriggerEnter(kest::Collider& other) {
    if (!other.CompareTag(Tags::PLAYER) || GetSceneObject().IsBeingDestroyed()) return;
    if (KestTemplateNamespace::ShopModule* shop = ModuleRegistry::Shop.Get())
        shop->IncrementCoins(amount, true);
    if (KestTemplateNamespace::UIModule* ui = ModuleRegistry::UI.Get())
        if (const kest::Camera* camera = kest::Camera::Main()) {
            const kest::Vec3 screen = camera->WorldToScreenPoint(other.GetTransform().Position());
            ui->SpawnCollectedCoins({screen.x, screen.y}, coinCount.Value(), amount, 1, 30);
        }
    if (const kest::ObjectTemplate* effect = collectEffect.Get())
        effect->Instantiate(GetTransform().Position(), kest::Quat(1, 0, 0, 0));
    kest::Runtime::Current().Destroy(GetSceneObject());
}

void EndGameOnCollision::OnTriggerEnter(kest::Collider& other) {
    if (other.CompareTag(Tags::PLAYER)) EndLevel(true);
}

void EndGameOnCollision::EndLevel(bool success) {
    // Disabled first, so a listener that reacts by touching the volume again cannot end it twice.
    if (kest::Collider* own = GetComponent<kest::Collider>()) own->SetEnabled(false);
    KestBehaviour::TriggerLevelFinished(success);
}
