/*
 * Routes velocity and force calls either to the Bullet body or to pending fields. Setters and
 * instant force modes ask the world to build the body first and store the value only if that
 * fails; getters read the same two places without building anything. Continuous forces are always
 * gathered in pendingForce for the world to use.
 */
#include "runtime/physics/Rigidbody.h"

#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsWorld.h"

namespace kest {

Rigidbody::Rigidbody() : bullet(std::make_unique<detail::RigidBullet>()) {}

Rigidbody::~Rigidbody() {
    // The world keeps raw pointers to registered bodies, so this one must leave before its memory
    // goes.
    if (world) world->Unregister(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world) world->Unregister(*this);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: pendingForce += force; return;
        // Multiplied by the mass at the time of the call, so both continuous modes share one sum
        // of forces.
        case ForceMode::Acceleration: pendingForce += force * mass; return;
        case ForceMode::Impulse:
            // An impulse of 6 on mass 2 becomes a velocity change of 3; with no positive mass it
            // is dropped.
            if (mass > 0) AddForce(force / mass, ForceMode::VelocityChange);
            return;
        case ForceMode::VelocityChange:
            if (world && world->EnsureBuilt(*this)) {
                btRigidBody& b = *bullet->body;
                b.setLinearVelocity(b.getLinearVelocity() + detail::ToBt(force));
                // Bullet does not move a sleeping body, so the new velocity needs it awake.
                b.activate(true);
            } else {
                pendingVelocityChange += force;
            }
            return;
    }
}

Vec3 Rigidbody::Velocity() const {
    if (bullet->body && bullet->inWorld) return detail::FromBt(bullet->body->getLinearVelocity());
    return (hasPendingVelocity ? pendingVelocity : Vec3(0)) + pendingVelocityChange;
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (world && world->EnsureBuilt(*this)) {
        bullet->body->setLinearVelocity(detail::ToBt(velocity));
        bullet->body->activate(true);
        return;
    }
    pendingVelocity = velocity;
    // A set velocity replaces earlier changes, while later ones add to it: change 2, set 5, change
    // 1 reads back as 6.
    pendingVelocityChange = Vec3(0);
    hasPendingVelocity = true;
}

Vec3 Rigidbody::AngularVelocity() const {
    if (bullet->body && bullet->inWorld) return detail::FromBt(bullet->body->getAngularVelocity());
    return hasPendingAngularVelocity ? pendingAngularVelocity : Vec3(0);
}

void Rigidbody::SetAngularVelocity(Vec3 velocity) {
    if (world && world->EnsureBuilt(*this)) {
        bullet->body->setAngularVelocity(detail::ToBt(velocity));
        bullet->body->activate(true);
        return;
    }
    pendingAngularVelocity = velocity;
    hasPendingAngularVelocity = true;
}

}  // namespace kest
