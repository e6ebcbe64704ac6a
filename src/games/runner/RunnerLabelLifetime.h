// RunnerLabelLifetime: removes its object `seconds` of game time after it was made, so a timed
// power-up's HUD label goes when the power-up does. Belongs to the label's object.
#pragma once

#include "runtime/core/Component.h"

class RunnerLabelLifetime : public kest::Component {
public:
    float seconds = 3;
    void Update() override;

private:
    float age = 0;
};
