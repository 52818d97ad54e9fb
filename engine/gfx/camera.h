#pragma once
// A view into the scene. Cameras draw in ascending depth; each clears as its
// clear flags say (sky, solid colour, depth only, nothing) and draws the
// renderers whose layer is in its culling mask. The first-person weapon view is
// a second camera ("Weapon Camera", depth above the main one, clear flags
// Depth) that draws only the weapon layer over the world.
//
// Screen points are pixels with the origin at the bottom-left of the screen
// (Screen::size()); viewport points run from 0 to 1 over the camera's rect.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/frustum.h"
#include "engine/gfx/ray.h"

namespace eng {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
    VS_COMPONENT(Camera)
  public:
    Camera() = default;
    Camera(const Camera&) = default;

    float fieldOfView = 60.0f;  // vertical, degrees (kept within [1, 179])
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;
    uint32_t cullingMask = 0xffffffffu;  // bit per layer
    Rect rect{0, 0, 1, 1};               // normalised viewport

    // The first enabled camera tagged "MainCamera" (null when there is none).
    static Camera* main();
    // Enabled cameras in the order they were enabled.
    static std::vector<Camera*> allCameras();
    // Enabled cameras sorted by depth (stable), the order they draw in.
    static std::vector<Camera*> drawOrder();

    // The camera's part of the screen in pixels.
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    float aspect() const;

    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
    Frustum frustum() const { return Frustum::fromMatrix(viewProjectionMatrix()); }
    bool seesLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

    // A ray from the near plane through a screen point.
    Ray screenPointToRay(Vector2 screenPx) const;
    Ray viewportPointToRay(Vector2 viewport) const;
    // x, y in screen pixels; z = distance in front of the camera along its forward axis.
    Vector3 worldToScreenPoint(const Vector3& world) const;
    Vector3 worldToViewportPoint(const Vector3& world) const;
    // The world point at screen (x, y) and distance z in front of the camera.
    Vector3 screenToWorldPoint(const Vector3& screen) const;
    Vector3 viewportToWorldPoint(const Vector3& viewport) const;

    void onEnable() override;
    void onDisable() override;
    void inspect(Inspector& in) override;

  private:
    float fov() const;
    Vector2 screenToViewport(Vector2 px) const;
};

}  // namespace eng
