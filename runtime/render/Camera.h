// Camera: a view of the scene. The render system draws every enabled base camera on an active object
// in order of `depth` (ties in scene order), each followed by the cameras in its overlay list, in list
// order, drawn over it (the celebration effect's camera is pushed onto the main camera this way while
// it plays). A camera that is in an active base camera's overlay list is drawn only as that overlay;
// a camera of render type Overlay that no list names is not drawn.
//
// Conventions: view space is the camera's Transform: +X right, +Y up, +Z forward (the direction it
// looks). Screen points are pixels of the runtime's screen record with the origin at the bottom left
// and y up; their z is the distance in front of the camera along its forward axis, in world units.
// The projection maps view depth `nearClipPlane`..`farClipPlane` to normalized depth -1..1.
// Camera::Main() is the first enabled camera on an active object tagged "MainCamera" (active scene
// first, then the kept-alive scene), or nullptr; it is looked up on each call among the cameras
// registered with the render system (each registers when enabled), so it follows scene loads and tag
// changes without a walk of the scene. Without a render system it walks the scene.
#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { SolidColor, DepthOnly, Nothing };
enum class CameraRenderType { Base, Overlay };

class Camera : public Component {
public:
    static constexpr const char* MainCameraTag = "MainCamera";

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    CameraClear clearFlags = CameraClear::SolidColor;
    CameraRenderType renderType = CameraRenderType::Base;
    float depth = 0;
    int cullingMask = -1;           // bit n set: objects on layer n are drawn
    Rect viewportRect{0, 0, 1, 1};  // fraction of the screen
    // A world-space nudge of the eye for drawing only (a screen shake): the passes are drawn from
    // position + drawOffset, while the Transform, ViewMatrix and every screen-point conversion ignore
    // it, so input, aiming and the UI's world-to-screen placements stay where they are.
    Vec3 drawOffset{0};

    static Camera* Main();

    // Overlay list: cameras drawn over this one, in order. Adding one already there does nothing;
    // destroyed cameras drop out.
    void AddOverlay(Camera& overlay);
    void RemoveOverlay(Camera& overlay);
    bool HasOverlay(const Camera& overlay) const;
    // The live cameras of the list, in order.
    std::vector<Camera*> Overlays() const;
    // The list as kept (entries of destroyed cameras read none), for readers that must not allocate.
    const std::vector<Ref<Camera>>& OverlayList() const { return overlays; }

    void OnEnable() override;
    void OnDisable() override;

    // The part of the screen this camera draws to, in pixels.
    Rect PixelRect() const;
    float Aspect() const;
    Mat4 ViewMatrix() const;        // world to view space
    Mat4 DrawViewMatrix() const;    // the same from the eye moved by drawOffset: what the passes use
    Mat4 ProjectionMatrix() const;  // view space to clip space
    bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // Ray from the camera (from the near plane for orthographic cameras) through a screen point.
    Ray ScreenPointToRay(Vec2 screen) const;
    // Viewport points: 0..1 across the camera's rectangle, z as for screen points.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;

private:
    std::vector<Ref<Camera>> overlays;
};

}  // namespace kest
