// The runner kit's pickups and finish: trigger volumes that answer the player entering them (the tag
// "Player"): AddGoldOnCollision grants coins, flies coin images to the display and removes itself;
// EndGameOnCollision ends the level with success once.
// Lifetime and order: trigger reactions run after a physics step (never inside it); the pickup's
// own destruction is deferred to the end of the frame.
#pragma once

#include <cstdint>

#include "base/KestBehaviour.h"
#include "base/KitRecords.h"
#include "runtime/core/Component.h"

namespace kest {
class Collider;
class ObjectTemplate;
}  // namespace kest

class AddGoldOnCollision : public kest::Component {
public:
    IntRange coinCount{5, 10};
    kest::Ref<kest::ObjectTemplate> collectEffect;
    int32_t amount = 1;

    void OnTriggerEnter(kest::Collider& other) override;
};

class EndGameOnCollision : public KestBehaviour {
public:
    void OnTriggerEnter(kest::Collider& other) override;
    void EndLevel(bool success);
};
