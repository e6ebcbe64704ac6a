// Timed power-ups and multiplier gates of the kit.
//
// PowerUpUser (one per run, reached through the singleton base) carries the active effects: each
// frame it ticks them, and after all per-frame updates it removes those whose timer stopped, so a
// removal always follows the whole frame's ticking. Re-adding an active effect loads and announces
// it again and restarts its timer instead of adding a second entry. Effects are shared_ptrs: the
// user keeps each one alive while it is active.
// PowerUpUI shows a label (a copy of its effect template) for every added effect.
// Multiplier gates (ApplyMultiplier) apply an arithmetic operation to whatever the player carries,
// once, on the first contact of a collider tagged "Player"; a gate that divides by 0 gives 0, and is
// reported with a warning when its template loads (most likely an authoring slip).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/SingletonBehaviour.h"
#include "kit/sequences/Sequence.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
class Text;
class Collider;
class ObjectTemplate;
}  // namespace kest

class IPowerUp : public ITimer {
public:
    virtual std::string EffectText() const = 0;
    virtual void OnLoad() = 0;
    virtual void OnUnload() = 0;
    // Same effect (a re-add restarts it); by default the same object.
    virtual bool Equals(const IPowerUp& other) const { return this == &other; }
};
using PowerUpPtr = std::shared_ptr<IPowerUp>;

class PowerUpUser : public SingletonBehaviour<PowerUpUser> {
public:
    kest::CallbackList<const PowerUpPtr&> OnPowerUpAdd;
    kest::CallbackList<const PowerUpPtr&> OnPowerUpRemove;

    void Add(const PowerUpPtr& effect);
    void Update() override;
    void LateUpdate() override;
    const std::vector<PowerUpPtr>& TimedEffects() const { return timedEffects; }

private:
    void OnAdd(const PowerUpPtr& effect);
    void OnRemove(const PowerUpPtr& effect);
    std::vector<PowerUpPtr> timedEffects;
    std::vector<PowerUpPtr> disposables;
};

class PowerUpEffect : public kest::Component {
public:
    kest::Ref<kest::Text> powerUpText;
    void SetText(const std::string& text);
};

class PowerUpUI : public kest::Component {
public:
    kest::Ref<PowerUpUser> user;
    kest::Ref<kest::ObjectTemplate> effectTemplate;  // carries a PowerUpEffect
    kest::Ref<kest::Transform> container;

    void Awake() override;
    void OnDestroy() override;
    void DisplayPowerUpEffect(const PowerUpPtr& obj);

private:
    int subscription = 0;
};

// ---- multipliers ----------------------------------------------------------------------------------

enum class MathOperation { Add = 0, Subtract = 1, Multiply = 2, Divide = 3 };

class Multiplier;

class IMultipliable {
public:
    virtual ~IMultipliable() = default;
    virtual void ApplyMultiplier(const Multiplier& multiplier) = 0;
};

struct MultiplierHelpers {
    // 32-bit results wrap on overflow; a division by 0 answers 0.
    static int32_t ApplyMultiplier(int32_t baseValue, int32_t value, MathOperation operation);
    static std::string GetText(const Multiplier& multiplier);
};

class Multiplier : public kest::Component {
public:
    MathOperation operation = MathOperation::Add;
    int32_t value = 0;

    void Awake() override;
    std::string Text() const { return MultiplierHelpers::GetText(*this); }
    int32_t GetValue(int32_t baseValue) const {
        return MultiplierHelpers::ApplyMultiplier(baseValue, value, operation);
    }
    // True for a gate that divides by 0: it works (the result is 0) and is warned about at load.
    bool DividesByZero() const { return operation == MathOperation::Divide && value == 0; }
};

class ApplyMultiplier : public kest::Component {
public:
    kest::Ref<Multiplier> multiplier;
    bool executed = false;

    void Awake() override;
    void OnTriggerEnter(kest::Collider& other) override;
};

// Writes the multiplier's label into a text (the editor's validation step; at run time once at Awake).
class SetMultiplierText : public kest::Component {
public:
    kest::Ref<Multiplier> multiplier;
    kest::Ref<kest::Text> text;
    void Awake() override { OnValidate(); }
    void OnValidate();
};

void RegisterPowerUpTypes(kest::FieldRegistry& r);
