#include "runtime/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/RenderSystem.h"

namespace kest {
namespace {
// Half the view's height one unit ahead: 90 degrees gives tan(45) = 1. The clamp is the one
// ProjectionMatrix uses, and it keeps the result finite and above zero, since WorldToViewportPoint
// divides by it.
float HalfHeightAtUnitDepth(float fovDegrees) {
    return std::tan(glm::radians(std::clamp(fovDegrees, 0.01f, 179.0f)) * 0.5f);
}
}  // namespace

Camera* Camera::Main() {
    if (!Runtime::HasCurrent()) return nullptr;
    auto isMain = [](const Camera* c) {
        return c->IsActiveAndEnabled() && c->GetSceneObject().CompareTag(MainCameraTag);
    };
    if (RenderSystem* rs = RenderSystem::Current()) {
        for (Camera* c : rs->Cameras())
            if (isMain(c)) return c;
        // A render system's list is the full answer: finding no match there does not fall back to
        // the scene walk below.
        return nullptr;
    }
    for (Camera* c : Runtime::Current().FindComponents<Camera>())
        if (isMain(c)) return c;
    return nullptr;
}

void Camera::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Register(*this);
}

void Camera::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Unregister(*this);
}

void Camera::AddOverlay(Camera& overlay) {
    // Refuses the camera itself and keeps an existing entry at its place in the order.
    if (&overlay == this || HasOverlay(overlay)) return;
    overlays.emplace_back(&overlay);
}

void Camera::RemoveOverlay(Camera& overlay) {
    // Entries of destroyed cameras are swept out here too; Overlays only skips them.
    std::erase_if(overlays, [&](const Ref<Camera>& c) { return c.Get() == &overlay || !c; });
}

bool Camera::HasOverlay(const Camera& overlay) const {
    return std::any_of(overlays.begin(), overlays.end(),
                       [&](const Ref<Camera>& c) { return c.Get() == &overlay; });
}

std::vector<Camera*> Camera::Overlays() const {
    std::vector<Camera*> out;
    for (const auto& c : overlays)
        if (c) out.push_back(c.Get());
    return out;
}

Rect Camera::PixelRect() const {
    // Without a runtime the screen counts as 1 x 1, so the result is the clamped viewport
    // fraction.
    float w = 1, h = 1;
    if (Runtime::HasCurrent()) {
        w = static_cast<float>(Runtime::Current().screen.width);
        h = static_cast<float>(Runtime::Current().screen.height);
    }
    // Clamps both edges rather than the size, so a rectangle hanging off the screen is cut. With x
    // -0.25 and width 0.5 on 800 pixels, the edges are 0 and 0.25, giving 200 pixels.
    const float x0 = Clamp01(viewportRect.x), y0 = Clamp01(viewportRect.y);
    const float x1 = Clamp01(viewportRect.x + viewportRect.width),
                y1 = Clamp01(viewportRect.y + viewportRect.height);
    return {x0 * w, y0 * h, std::max(x1 - x0, 0.0f) * w, std::max(y1 - y0, 0.0f) * h};
}

float Camera::Aspect() const {
    const Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's placement without scale: view space keeps world units.
    const Transform& t = GetTransform();
    const Mat4 placement = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(placement);
}

Mat4 Camera::DrawViewMatrix() const {
    if (drawOffset == Vec3(0)) return ViewMatrix();
    const Transform& t = GetTransform();
    const Mat4 placement = glm::translate(Mat4(1), t.Position() + drawOffset) * glm::mat4_cast(t.Rotation());
    return glm::inverse(placement);
}

Mat4 Camera::ProjectionMatrix() const {
    // Left-handed: view +Z is forward, so a point in front has positive view z and clip w.
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * Aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), Aspect(),
                                 nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Vec3 view = Vec3(ViewMatrix() * Vec4(world, 1));
    float nx, ny;
    if (orthographic) {
        nx = view.x / (orthographicSize * Aspect());
        ny = view.y / orthographicSize;
    } else {
        // Points behind the camera mirror through it, as a projection does; callers check z.
        const float tanHalf = HalfHeightAtUnitDepth(fieldOfView);
        // A depth too close to zero is replaced to keep the division finite; the z returned is
        // still the real one.
        const float z = std::abs(view.z) > 1e-7f ? view.z : 1e-7f;
        nx = view.x / (z * tanHalf * Aspect());
        ny = view.y / (z * tanHalf);
    }
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, view.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    // Maps 0..1 to -1..1, then undoes the projection. In perspective with a 90 degree field of
    // view and aspect 2, viewport (1, 0.5, 10) gives nx 1 and ny 0, so view space (20, 0, 10).
    const float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1, z = viewport.z;
    Vec3 view;
    if (orthographic) {
        view = {nx * orthographicSize * Aspect(), ny * orthographicSize, z};
    } else {
        const float tanHalf = HalfHeightAtUnitDepth(fieldOfView);
        view = {nx * z * tanHalf * Aspect(), ny * z * tanHalf, z};
    }
    return Vec3(glm::inverse(ViewMatrix()) * Vec4(view, 1));
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 v = WorldToViewportPoint(world);
    const Rect r = PixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Rect r = PixelRect();
    // An empty rectangle has no extent to divide by, so the centre stands in.
    const float vx = r.width > 0 ? (screen.x - r.x) / r.width : 0.5f;
    const float vy = r.height > 0 ? (screen.y - r.y) / r.height : 0.5f;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    // Orthographic view lines are parallel: the screen point moves only the origin, and the
    // direction is the same across the view.
    if (orthographic) {
        const Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
        return {origin, GetTransform().Forward()};
    }
    // From the near plane, as what lies closer is not drawn.
    const Vec3 eye = GetTransform().Position();
    // Each depth of one screen point lies on the same line through the eye, so depth 1 fixes the
    // direction without depending on nearClipPlane.
    const Vec3 through = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    return {ScreenToWorldPoint({screen.x, screen.y, nearClipPlane}), glm::normalize(through - eye)};
}

}  // namespace kest
