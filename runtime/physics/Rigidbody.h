// Rigidbody: makes its object's collider (the first enabled collider on the same object) a simulated
// Bullet rigid body, or a kinematic one that follows the object's Transform. Each physics step the
// world writes a dynamic body's pose back into the object's Transform; an object moved by code since
// the last step is teleported there (velocity kept). A rigid body without a collider still moves but
// touches nothing. Registers with the PhysicsWorld on enable and leaves on disable, like a collider.
// Forces added before the body is first built are kept and applied when it is.
#pragma once

#include <memory>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/physics/PhysicsTypes.h"

namespace kest {

class PhysicsWorld;
namespace detail {
struct RigidBullet;
}

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.0f;          // kilograms; must be above 0
    bool isKinematic = false;   // follows the Transform, pushes dynamic bodies, is not pushed
    bool useGravity = true;
    float drag = 0.0f;          // linear damping, 0..1 per second as Bullet reads it
    float angularDrag = 0.05f;

    // Continuous modes (Force, Acceleration) act over the next physics step and are then cleared;
    // instant modes (Impulse, VelocityChange) change the velocity at once. Ignored while kinematic.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;  // radians per second, world axes
    void SetAngularVelocity(Vec3 velocity);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world = nullptr;
    std::unique_ptr<detail::RigidBullet> bullet;
    // Kept until the Bullet body exists.
    Vec3 pendingForce{0};
    Vec3 pendingVelocityChange{0};
    Vec3 pendingVelocity{0};
    Vec3 pendingAngularVelocity{0};
    bool hasPendingVelocity = false;
    bool hasPendingAngularVelocity = false;
};

}  // namespace kest
