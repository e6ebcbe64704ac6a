// RunnerCrowd: the crowd the player leads. Multiplier gates change its size (never below nobody), and
// a HUD label shows it with the last gate passed. Lives on the player of a runner level.
#pragma once

#include <cstdint>
#include <string>

#include "kit/features/PowerUps.h"
#include "kit/runner/RunnerPieces.h"
#include "runtime/core/Object.h"

namespace kest {
class Text;
}  // namespace kest

class RunnerCrowd : public CrowdController, public IMultipliable {
public:
    kest::Ref<kest::Text> label;
    int32_t startSize = 1;

    void Awake() override;
    void ApplyMultiplier(const Multiplier& multiplier) override;
    const std::string& LastGate() const { return lastGate; }

protected:
    void OnCrowdUpdate() override;

private:
    std::string lastGate;
};
