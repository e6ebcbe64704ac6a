#include "kit/features/PowerUps.h"

#include "base/KitRecords.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"
#include "runtime/physics/Collider.h"
#include "runtime/ui/Text.h"

// When an equal effect is already stored, the passed object is loaded and announced but not kept;
// the timer that restarts is the stored object's. A null effect is ignored.
void PowerUpUser::Add(const PowerUpPtr& effect) {
    if (!effect) return;
    for (const PowerUpPtr& active : timedEffects) {
        if (!active->Equals(*effect)) continue;
        OnAdd(effect);
        active->Restart();
        return;
    }
    // Loading and listeners come before the push, so during OnPowerUpAdd a new effect is not yet
    // in TimedEffects().
    OnAdd(effect);
    timedEffects.push_back(effect);
}

void PowerUpUser::OnAdd(const PowerUpPtr& effect) {
    effect->OnLoad();
    OnPowerUpAdd.Invoke(effect);
}

// Listeners are called after OnUnload has run, so they see the effect already unloaded.
void PowerUpUser::OnRemove(const PowerUpPtr& effect) {
    effect->OnUnload();
    OnPowerUpRemove.Invoke(effect);
}

void PowerUpUser::Update() {
    const float dt = kest::Time::DeltaTime();
    for (size_t i = 0; i < timedEffects.size(); ++i) {
        const PowerUpPtr& effect = timedEffects[i];
        effect->Tick(dt);
        // The search keeps one effect from being queued twice, which would unload and announce its
        // removal twice.
        if (effect->Stopped() &&
            std::find(disposables.begin(), disposables.end(), effect) == disposables.end())
            disposables.push_back(effect);
    }
}

void PowerUpUser::LateUpdate() {
    if (disposables.empty()) return;
    for (const PowerUpPtr& effect : disposables) {
        // During OnPowerUpRemove the effect is still in TimedEffects(), because the erase follows.
        // The erase compares pointers, not Equals, so it drops exactly this object.
        OnRemove(effect);
        std::erase(timedEffects, effect);
    }
    disposables.clear();
}

void PowerUpEffect::SetText(const std::string& text) {
    if (kest::Text* t = powerUpText.Get()) t->SetText(text);
}

void PowerUpUI::Awake() {
    PowerUpUser* u = user.Get();
    if (!u) {
        kest::Log::Warning(
            kest::Str("PowerUpUI on '", GetSceneObject().Name(), "': no user set; no labels are shown"));
        return;
    }
    // The callback captures a Ref and tests it on each call, so it does nothing once the UI is
    // gone, even if the user still holds the subscription.
    kest::Ref<PowerUpUI> self(this);
    subscription = u->OnPowerUpAdd.AddListener([self](const PowerUpPtr& p) {
        if (self) self->DisplayPowerUpEffect(p);
    });
}

void PowerUpUI::OnDestroy() {
    if (PowerUpUser* u = user.Get()) u->OnPowerUpAdd.RemoveListener(subscription);
}

void PowerUpUI::DisplayPowerUpEffect(const PowerUpPtr& obj) {
    const kest::ObjectTemplate* source = effectTemplate.Get();
    if (!source || !obj) return;
    kest::SceneObject* copy = source->Instantiate(container.Get());
    if (!copy) return;
    // A copy without a PowerUpEffect is only reported; it still stays in the container,
    // unlabelled.
    if (PowerUpEffect* label = copy->GetComponentInChildren<PowerUpEffect>(true))
        label->SetText(obj->EffectText());
    else
        kest::Log::Warning(
            kest::Str("PowerUpUI: the effect template '", copy->Name(), "' has no PowerUpEffect"));
}

// ---- multipliers ----------------------------------------------------------------------------------

int32_t MultiplierHelpers::ApplyMultiplier(int32_t baseValue, int32_t value, MathOperation operation) {
    // Unsigned arithmetic wraps as two's complement without undefined behaviour.
    const uint32_t a = static_cast<uint32_t>(baseValue);
    const uint32_t b = static_cast<uint32_t>(value);
    switch (operation) {
        case MathOperation::Add:
            // For 2147483647 plus 1 the unsigned sum is 2147483648, which converts back to
            // -2147483648.
            return static_cast<int32_t>(a + b);
        case MathOperation::Subtract:
            return static_cast<int32_t>(a - b);
        case MathOperation::Multiply:
            return static_cast<int32_t>(a * b);
        case MathOperation::Divide:
            // Integer division by 0 is undefined, so this test must come before the division.
            if (value == 0) return 0;
            if (value == -1) return static_cast<int32_t>(0u - a);  // INT_MIN / -1 wraps
            // The signed operands are used here because unsigned division would give a different
            // quotient for negative numbers. The result truncates toward zero: 7 / 2 is 3 and -7 /
            // 2 is -3.
            return baseValue / value;
    }
    // Reached only when the operation holds none of the four enum values; the base is returned
    // unchanged.
    return baseValue;
}

// The sign goes in front except for Multiply: a value of 2 reads "+2", "-2", "2x" or "%2".
std::string MultiplierHelpers::GetText(const Multiplier& m) {
    const std::string v = std::to_string(m.value);
    switch (m.operation) {
        case MathOperation::Add:
            return "+" + v;
        case MathOperation::Subtract:
            return "-" + v;
        case MathOperation::Multiply:
            return v + "x";
        case MathOperation::Divide:
            return "%" + v;
    }
    return v;
}

void Multiplier::Awake() {
    // Authored gates are reported when their template loads; this catches gates set up in code.
    if (DividesByZero())
        kest::Log::Warning(kest::Str("Multiplier on '", GetSceneObject().Name(),
                                     "': a Divide gate by 0 gives 0 for whatever the player carries"));
}

void ApplyMultiplier::Awake() {
    // An assigned reference wins; the gate's own Multiplier is only the fallback.
    if (!multiplier) multiplier = kest::Ref<Multiplier>(GetComponent<Multiplier>());
    if (!multiplier)
        kest::Log::Error(kest::Str("ApplyMultiplier on '", GetSceneObject().Name(),
                                   "': field multiplier: no Multiplier on the gate; it does nothing"));
}

void ApplyMultiplier::OnTriggerEnter(kest::Collider& other) {
    const Multiplier* m = multiplier.Get();
    if (executed || !m || !other.CompareTag(Tags::PLAYER)) return;
    IMultipliable* target = other.GetSceneObject().GetComponent<IMultipliable>();
    if (!target) target = other.GetComponentInParent<IMultipliable>();
    if (!target) return;  // a player object that carries nothing multipliable leaves the gate armed
    target->ApplyMultiplier(*m);
    executed = true;
}

// Leaves the text as it is when either reference is missing. A later change of the multiplier
// shows only after another call.
void SetMultiplierText::OnValidate() {
    const Multiplier* m = multiplier.Get();
    kest::Text* t = text.Get();
    if (m && t) t->SetText(m->Text());
}

void RegisterPowerUpTypes(kest::FieldRegistry& r) {
    r.AddComponentType<PowerUpUser>("PowerUpUser");
    r.AddComponentType<PowerUpEffect>("PowerUpEffect").Field("powerUpText", &PowerUpEffect::powerUpText);
    r.AddComponentType<PowerUpUI>("PowerUpUI")
        .Field("user", &PowerUpUI::user)
        .Field("effectTemplate", &PowerUpUI::effectTemplate)
        .Field("container", &PowerUpUI::container);
    r.AddEnum<MathOperation>("MathOperation", {{"Add", MathOperation::Add},
                                               {"Subtract", MathOperation::Subtract},
                                               {"Multiply", MathOperation::Multiply},
                                               {"Divide", MathOperation::Divide}});
    r.AddComponentType<Multiplier>("Multiplier")
        .Field("operation", &Multiplier::operation)
        .Field("value", &Multiplier::value)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            const bool divide =
                f.contains("operation") &&
                (f["operation"] == "Divide" || f["operation"] == static_cast<int>(MathOperation::Divide));
            const bool zero =
                !f.contains("value") || (f["value"].is_number() && f["value"].get<double>() == 0);
            if (!divide || !zero) return;
            kest::PathScope at(ctx, "value");
            ctx.Warn("field value: a Divide gate by 0 gives 0 for whatever the player carries");
        });
    r.AddComponentType<ApplyMultiplier>("ApplyMultiplier").Field("multiplier", &ApplyMultiplier::multiplier);
    r.AddComponentType<SetMultiplierText>("SetMultiplierText")
        .Field("multiplier", &SetMultiplierText::multiplier)
        .Field("text", &SetMultiplierText::text);
}
