// RunnerShape: builds a simple mesh into its object's MeshFilter or SkinnedMeshRenderer at creation:
// a flat strip (the track, a gate) or a ball (coins, the runner); a ball for a skinned renderer gets a
// "Blink" blend shape that squashes it flat. The mesh is owned by the object's MeshFilter.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

class RunnerShape : public kest::Component {
public:
    enum class Kind { Plane, Ball };
    Kind kind = Kind::Ball;
    kest::Vec3 size{1, 1, 1};
    void Awake() override;
};
