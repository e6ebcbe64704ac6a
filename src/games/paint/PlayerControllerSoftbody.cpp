#include "games/paint/PlayerControllerSoftbody.h"

#include <algorithm>

#include "games/paint/Painter.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Text.h"
#include "ui/UIModule.h"

void PlayerControllerSoftbody::Awake() {
    softBody = kest::Ref<kest::SoftBody>(GetComponentInParent<kest::SoftBody>());
    FindLineAndPainter();
    if (kest::Text* label = GetComponentInChildren<kest::Text>(true))
        youText = kest::Ref<kest::Transform>(&label->GetTransform());
}

void PlayerControllerSoftbody::Update() {
    const kest::Vec3 blob = GetTransform().Position();
    DrawAimLine(blob);
    if (kest::Transform* label = youText.Get()) {
        // The shop previews the blob in a short band under its panel, where the label would be cut
        // off by the panel's edge: it stands aside while the shop is open.
        const auto* ui = KestTemplate::UI.Get();
        const bool shopOpen = ui && ui->IsVisible(KestTemplateNamespace::UIElementType::ShopMenu);
        if (label->GetSceneObject().ActiveSelf() == shopOpen) label->GetSceneObject().SetActive(!shopOpen);
        // The main camera is looked up by tag over the whole scene; keep it while it lives.
        if (!mainCamera) mainCamera = kest::Ref<kest::Camera>(kest::Camera::Main());
        if (const kest::Camera* cam = mainCamera.Get())
            label->LookAlong(label->Position() - cam->GetTransform().Position(), kest::Vec3(0, 1, 0));
        label->SetPosition(blob + kest::Vec3(0, 1, 0));
    }
    if (Painter* painter = mPainter.Get()) painter->RaycastDown(true);
}

void PlayerControllerSoftbody::Throw(kest::Vec2 input) {
    if (!move) return;
    kest::SoftBody* body = softBody.Get();
    if (!body) return;
    const float x = std::clamp(input.x, -maxInputForce, maxInputForce) * forceDuplicator;
    const float z = std::clamp(input.y, -maxInputForce, maxInputForce) * forceDuplicator;
    body->ApplyImpulse({x, 0, z});
    if (x != 0 || z != 0) Thrown();
}

void PlayerControllerSoftbody::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<PlayerControllerSoftbody>("PlayerControllerSoftbody")
        .Field("maxInputForce", &PlayerControllerSoftbody::maxInputForce)
        .Field("forceDuplicator", &PlayerControllerSoftbody::forceDuplicator)
        .Field("move", &PlayerControllerSoftbody::move);
}
