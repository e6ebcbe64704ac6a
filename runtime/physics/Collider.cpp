#include "runtime/physics/Collider.h"

#include "runtime/core/SceneObject.h"
#include "runtime/physics/PhysicsInternal.h"
#include "runtime/physics/PhysicsWorld.h"

namespace kest {

Collider::Collider() : bullet(std::make_unique<detail::ColliderBullet>()) {}

Collider::~Collider() {
    if (world) world->Unregister(*this);
}

int Collider::Layer() const { return GetSceneObject().Layer(); }
const std::string& Collider::Tag() const { return GetSceneObject().Tag(); }
bool Collider::CompareTag(std::string_view tag) const { return GetSceneObject().CompareTag(tag); }
void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Register(*this);
}

void Collider::OnDisable() {
    // Leaves the world it registered with, which need not be the current one by now; null means it
    // is not registered.
    if (world) world->Unregister(*this);
}

void MeshCollider::SetMesh(std::vector<Vec3> v, std::vector<Vec2> uv, std::vector<uint32_t> tris) {
    vertices = std::move(v);
    uvs = std::move(uv);
    triangles = std::move(tris);
    // Assigning the public vectors directly does not raise this count.
    ++meshVersion;
}

void MeshCollider::SetPlane(float width, float depth, int cellsX, int cellsZ) {
    if (cellsX < 1) cellsX = 1;
    if (cellsZ < 1) cellsZ = 1;
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<uint32_t> tris;
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(cellsX);
            const float w = static_cast<float>(z) / static_cast<float>(cellsZ);
            v.emplace_back((u - 0.5f) * width, 0.0f, (w - 0.5f) * depth);
            uv.emplace_back(u, w);
        }
    // Vertices are stored row by row along x, each row cellsX + 1 long. With 2 x 1 cells that
    // makes 6 vertices, and the first cell gives triangles 0, 3, 4 and 0, 4, 1.
    const auto at = [&](int x, int z) { return static_cast<uint32_t>(z * (cellsX + 1) + x); };
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            // Counter-clockwise seen from above, so the faces point up.
            tris.insert(tris.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1)});
            tris.insert(tris.end(), {at(x, z), at(x + 1, z + 1), at(x + 1, z)});
        }
    SetMesh(std::move(v), std::move(uv), std::move(tris));
}

}  // namespace kest
