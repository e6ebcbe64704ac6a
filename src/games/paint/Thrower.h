// Thrower: what the level needs from a thrower, shared by the player's soft-body blob
// (PlayerControllerSoftbody), the rigid-body variant (PlayerController) and the computer's blob
// (AIController). It sits on the blob object (a direct child of the thrower template's root) and owns:
// - colour: SetColor gives the brush and every particle effect on the blob or below it the colour,
//   and the blob's look (ThrowerLook: tinted body, floor shadow, landing splash) the same;
// - the start gate: `move` (false until the level's start, or set at once by a respawn); each
//   variant decides what the gate stops (the rigid-body variant throws regardless);
// - the hole fall: entering a "Hole" trigger clears `move`; RESPAWN_DELAY s of game time later
//   ReSpawn asks Level::instance for a replacement on the thrower's side, then destroys the whole
//   thrower copy (every trigger entry schedules one; the first destroys the copy and the later ones
//   end with it);
// - the aim line along the pull, for the player's variants;
// - the subscription to the input area's `realese`, for the player's variants: each release throws
//   with the pull it carries (Throw(pull)); the area is found once, when the thrower subscribes.
// Lifetime: the subscription and the timed routines end with the component, so a destroyed thrower
// is never called.
#pragma once

#include <functional>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class LineRenderer;
}  // namespace kest

class InputController;
class Painter;

// The aim line's colour for a pull: green at rest, red from a pull of 5 input units (summed over axes).
kest::Color AimLineColor(kest::Vec2 input);

class Thrower : public kest::Component {
public:
    static constexpr float RESPAWN_DELAY = 3.0f;

    kest::Ref<kest::LineRenderer> mLine;  // the aim line; none on the computer's thrower
    kest::Ref<Painter> mPainter;
    bool move = false;

    // The computer's thrower is replaced through Level::SpawnAI, the player's through SpawnPlayer.
    virtual bool IsComputer() const { return false; }
    // The level's start: opens the gate (the computer's thrower starts its rhythm as well).
    virtual void OnGameStarted() { move = true; }
    virtual void Throw() = 0;
    // A release of the input area with its pull. The player's variants throw with it; by default it
    // throws as Throw() does.
    virtual void Throw(kest::Vec2 pull) {
        (void)pull;
        Throw();
    }

    void SetColor(kest::Color c);
    void OnTriggerEnter(kest::Collider& other) override;
    void OnDestroy() override;
    void ReSpawn();
    kest::RoutineHandle Delay(float waitTime, std::function<void()> onComplete);

protected:
    // Each variant calls it after a throw that moved the blob (not for a zero impulse): the look's
    // throw sound and landing splash. Effects only.
    void Thrown();
    // mLine and mPainter from the blob's own object; each variant's Awake calls it first.
    void FindLineAndPainter();
    // Throw(pull) on every release of the input area; false (nothing subscribed) without one.
    bool ListenForReleases();
    // The current pull of the input area this thrower listens to; (0, 0) without one.
    kest::Vec2 AreaPull() const;
    // Point 0 at the blob, point 1 along the pull while the pointer is held (else at the blob), both
    // ends coloured by AimLineColor. Nothing without a line.
    void DrawAimLine(kest::Vec3 blob) const;

private:
    kest::Ref<InputController> inputArea;
    int realeseListener = 0;
};

// The player's variants (PlayerControllerSoftbody, PlayerController): from Start they throw on every
// release of the input area, and Throw() throws with the area's current pull. Each gives Throw(pull).
class PlayerThrower : public Thrower {
public:
    using Thrower::Throw;
    // A scene without an input area: the blob paints but is never thrown.
    void Start() override;
    void Throw() override;
};
