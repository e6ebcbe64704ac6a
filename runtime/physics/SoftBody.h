// SoftBody: a squashy blob, a Bullet soft body built from an ellipsoid around its object's position,
// that collides with the static and rigid world and with other soft bodies. The blob's object follows
// the blob's centre of mass after every physics step (position only; rotation is left alone), so a
// brush or label on that object moves with it. Moving the object by code teleports the blob.
// The blob is built on the first physics step (or query) after it is enabled, where its object is
// then, from the public fields; it leaves the world when disabled or destroyed. A soft body counts as
// a collider of its object's layer and tag for trigger contacts (it enters a trigger when its centre
// of mass does), but takes no ray or sweep hits, so a brush on the blob looks down through it.
// Its isTrigger flag is not used. The blob's skin keeps a collision margin of 0.05 from what it
// touches (a resting blob's lowest node sits about 0.05 to 0.1 above the floor).
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/physics/Collider.h"

namespace kest {

// The blob's surface for the renderer: world-space node positions and normals, and three node
// indices per triangle. Indices stay fixed for the life of the blob; positions change every step.
struct SoftBodyMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> triangles;
};

class SoftBody final : public Collider {
public:
    SoftBody();
    ~SoftBody() override;

    int nodeCount = 128;           // surface nodes of the ellipsoid; at least 8
    Vec3 radii{0.5f};              // ellipsoid half-axes before the object's scale
    float totalMass = 1.0f;        // kilograms, spread over the nodes by surface area
    float pressure = 5.0f;         // inner pressure that keeps the volume (0: none); scale with size
    float poseMatching = 0.1f;     // pull toward the rest shape, 0..1 (0: none)
    float damping = 0.01f;         // share of node velocity lost per step, 0..1
    float stiffness = 0.5f;        // edge stiffness, 0..1
    float friction = 0.5f;         // against rigid and static colliders, 0..1
    int iterations = 4;            // position-solver iterations per step

    Kind GetKind() const override { return Kind::Soft; }

    // Every node's velocity changes by impulse / total mass, so the blob's momentum changes by the
    // impulse whatever its shape.
    void ApplyImpulse(Vec3 impulse);
    Vec3 CenterOfMass() const;
    Vec3 Velocity() const;   // mass-weighted mean node velocity
    void SetVelocity(Vec3 velocity);
    // Teleports the blob (and its object) so that its centre of mass is at `position`; velocity kept.
    void SetPosition(Vec3 position);
    float Volume() const;      // current enclosed volume, 0 until built
    float RestVolume() const;  // volume when built, 0 until built
    bool IsBuilt() const;

    // The surface as of the last step (filled on request; cheap to call once per frame).
    const SoftBodyMesh& SurfaceMesh();

private:
    friend class PhysicsWorld;
    SoftBodyMesh mesh;
    int64_t meshStep = -1;
    Vec3 pendingVelocityChange{0};
    Vec3 pendingVelocity{0};
    bool hasPendingVelocity = false;
};

}  // namespace kest
