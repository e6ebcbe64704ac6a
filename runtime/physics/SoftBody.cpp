#include "runtime/physics/SoftBody.h"

#include "runtime/core/SceneObject.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsWorld.h"

namespace kest {

SoftBody::SoftBody() = default;
SoftBody::~SoftBody() = default;

bool SoftBody::IsBuilt() const {
    return bullet->soft && bullet->inWorld;
}

void SoftBody::ApplyImpulse(Vec3 impulse) {
    if (world && world->EnsureBuilt(*this)) {
        btSoftBody& sb = *bullet->soft;
        // Divides by the nodes' actual summed mass; before building, only the totalMass field is
        // there to use.
        sb.addVelocity(detail::ToBt(impulse / static_cast<float>(sb.getTotalMass())));
        sb.activate(true);
        return;
    }
    if (totalMass > 0) pendingVelocityChange += impulse / totalMass;
}

namespace {

// The mass-weighted mean over the body's nodes of one of their vectors (m_x, the position, or m_v,
// the velocity) into `mean`; false, and `mean` untouched, for a body without mass.
bool NodeMean(const btSoftBody& sb, btVector3 btSoftBody::Node::*vector, Vec3& mean) {
    btVector3 sum(0, 0, 0);
    btScalar mass = 0;
    for (int i = 0; i < sb.m_nodes.size(); ++i) {
        const btScalar m = sb.getMass(i);
        sum += sb.m_nodes[i].*vector * m;
        mass += m;
    }
    if (!(mass > 0)) return false;
    mean = detail::FromBt(sum / mass);
    return true;
}

}  // namespace

Vec3 SoftBody::CenterOfMass() const {
    Vec3 centre(0);
    if (IsBuilt() && NodeMean(*bullet->soft, &btSoftBody::Node::m_x, centre)) return centre;
    return GetTransform().Position();
}

Vec3 SoftBody::Velocity() const {
    if (!IsBuilt()) return (hasPendingVelocity ? pendingVelocity : Vec3(0)) + pendingVelocityChange;
    Vec3 velocity(0);
    NodeMean(*bullet->soft, &btSoftBody::Node::m_v, velocity);
    return velocity;
}

void SoftBody::SetVelocity(Vec3 velocity) {
    if (world && world->EnsureBuilt(*this)) {
        // Gives the movable nodes one common velocity, which also ends any spin or wobble between
        // them.
        bullet->soft->setVelocity(detail::ToBt(velocity));
        bullet->soft->activate(true);
        return;
    }
    pendingVelocity = velocity;
    pendingVelocityChange = Vec3(0);
    hasPendingVelocity = true;
}

void SoftBody::SetPosition(Vec3 position) {
    if (world && world->EnsureBuilt(*this)) {
        // Shifts the nodes by the difference, so shape and velocity survive: from centre x = 1 to
        // target x = 4, they move by 3.
        bullet->soft->translate(detail::ToBt(position - CenterOfMass()));
        bullet->soft->activate(true);
    }
    // The object follows; recording where it was put keeps the next step from teleporting again.
    GetTransform().SetPosition(position);
    bullet->lastPosition = GetTransform().Position();
}

float SoftBody::Volume() const {
    return IsBuilt() ? static_cast<float>(bullet->soft->getVolume()) : 0.0f;
}
float SoftBody::RestVolume() const {
    return IsBuilt() ? bullet->restVolume : 0.0f;
}

const SoftBodyMesh& SoftBody::SurfaceMesh() {
    if (!IsBuilt()) {
        mesh = {};
        meshStep = -1;
        return mesh;
    }
    const int64_t step = world ? world->StepCount() : 0;
    if (step == meshStep && !mesh.positions.empty()) return mesh;
    meshStep = step;
    const btSoftBody& sb = *bullet->soft;
    const int n = sb.m_nodes.size();
    mesh.positions.resize(static_cast<size_t>(n));
    mesh.normals.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        mesh.positions[static_cast<size_t>(i)] = detail::FromBt(sb.m_nodes[i].m_x);
        mesh.normals[static_cast<size_t>(i)] = detail::FromBt(sb.m_nodes[i].m_n);
    }
    // Cheap next to the positions, and always right even after the blob was rebuilt.
    mesh.triangles.clear();
    const btSoftBody::Node* first = &sb.m_nodes[0];
    for (int f = 0; f < sb.m_faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            mesh.triangles.push_back(static_cast<uint32_t>(sb.m_faces[f].m_n[k] - first));
    return mesh;
}

}  // namespace kest
