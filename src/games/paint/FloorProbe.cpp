#include "games/paint/FloorProbe.h"

#include <algorithm>
#include <cmath>

#include "games/paint/PaintArea.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/Texture.h"

namespace FloorProbe {

bool OnFloor(kest::PhysicsWorld& world, float x, float z) {
    kest::RaycastHit hit;
    if (!world.Raycast({x, 5, z}, {0, -1, 0}, hit, 20)) return false;
    const kest::Collider* c = hit.GetCollider();
    return c && hit.layer == PaintArea::PAINT_LAYER && c->GetComponent<PaintArea>();
}

bool SafeLanding(kest::PhysicsWorld& world, kest::Vec2 p) {
    const float r = 0.55f;
    return OnFloor(world, p.x, p.y) && OnFloor(world, p.x + r, p.y) && OnFloor(world, p.x - r, p.y) &&
           OnFloor(world, p.x, p.y + r) && OnFloor(world, p.x, p.y - r);
}

bool SafePath(kest::PhysicsWorld& world, kest::Vec2 from, kest::Vec2 to) {
    for (int i = 1; i <= 6; ++i) {
        const kest::Vec2 p = glm::mix(from, to, static_cast<float>(i) / 6.0f);
        if (!OnFloor(world, p.x, p.y)) return false;
    }
    return true;
}

float Worth(const PaintArea& area, int px, int py) {
    const kest::Texture* texture = area.DrawingTexture();
    if (!texture) return 0;
    float sum = 0;
    for (int dy = -8; dy <= 8; dy += 8)
        for (int dx = -8; dx <= 8; dx += 8) {
            const int x = px + dx, y = py + dy;
            if (x < 0 || y < 0 || x >= texture->Width() || y >= texture->Height()) {
                sum += 1.0f;  // off the texture reads as empty, as it always has
                continue;
            }
            const kest::Color c = texture->GetPixel(x, y);
            if (c.a == 0) {
                sum += 1.0f;
            } else if (PaintSurface::GetDistance(c, area.aiColor) < PaintSurface::PLAYER_TAKE_OVER_DISTANCE) {
                sum += 1.4f;
            }
        }
    return sum;
}

float LaunchSpeed(float distance) {
    return std::sqrt(2 * SLIDE_DECELERATION * std::max(distance, 0.0f));
}

}  // namespace FloorProbe
