/*
 * Keeps enabled cameras registered with the current GfxWorld and converts points between world,
 * viewport and screen pixels. Screen conversions go through the viewport ones, using pixelRect()
 * for the camera's share of the screen. The matrices, rays and point conversions are computed on
 * demand from the transform and the public fields, so a field change takes effect on the next
 * call.
 */
#include "engine/gfx/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/gfx/gfx_world.h"
#include "engine/gfx/screen.h"

namespace eng {

Camera* Camera::main() {
    GfxWorld* w = GfxWorld::current();
    // Without a current world there is no camera, so callers must handle null.
    if (!w) return nullptr;
    for (Camera* c : w->cameras())
        if (c->gameObject() && c->gameObject()->compareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    GfxWorld* w = GfxWorld::current();
    return w ? w->cameras() : std::vector<Camera*>{};
}

std::vector<Camera*> Camera::drawOrder() {
    std::vector<Camera*> out = allCameras();
    // Stable, so cameras of equal depth keep the order they were enabled in.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

// Both edges are clamped, not the size, so a rect partly off the screen is cut: x -0.5 with width
// 1 gives 0 to 0.5, half the screen width.
Rect Camera::pixelRect() const {
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    float x0 = mathf::clamp01(rect.x), y0 = mathf::clamp01(rect.y);
    float x1 = mathf::clamp01(rect.x + rect.width), y1 = mathf::clamp01(rect.y + rect.height);
    return {x0 * sw, y0 * sh, std::max(x1 - x0, 0.0f) * sw, std::max(y1 - y0, 0.0f) * sh};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rect reports 1, which keeps zero out of the divisions by aspect().
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

float Camera::fov() const {
    return mathf::clamp(fieldOfView, 1.0f, 179.0f);
}

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Built with unit scale, so a scaled parent doesn't stretch the view.
    return Matrix4::trs(t.position(), t.rotation(), Vector3::one()).inverse();
}

Matrix4 Camera::projectionMatrix() const {
    // Near stays above zero and far beyond near, since the projection divides by their difference.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return Matrix4::ortho(-w, w, -h, h, n, f);
    }
    return Matrix4::perspective(fov(), aspect(), n, f);
}

Vector2 Camera::screenToViewport(Vector2 px) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (px.x - r.x) / r.width : 0.0f, r.height > 0 ? (px.y - r.y) / r.height : 0.0f};
}

Ray Camera::screenPointToRay(Vector2 screenPx) const {
    return viewportPointToRay(screenToViewport(screenPx));
}

// Viewport 0 to 1 becomes -1 to 1 about the centre, so (0.5, 0.5) looks straight ahead.
// Orthographic rays are parallel and differ only in origin; perspective rays fan out from the
// camera's position.
Ray Camera::viewportPointToRay(Vector2 vp) const {
    const Transform& t = transform();
    Quaternion rot = t.rotation();
    float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
    float n = std::max(nearClipPlane, 1e-4f);
    if (orthographic) {
        Vector3 local{nx * orthographicSize * aspect(), ny * orthographicSize, n};
        return {t.position() + rot * local, rot * Vector3::forward()};
    }
    float th = std::tan(fov() * mathf::kDeg2Rad * 0.5f);
    Vector3 dirLocal{nx * th * aspect(), ny * th, 1.0f};
    Vector3 dir = rot * dirLocal;
    // dirLocal has z = 1, so it reaches the near plane at n times itself.
    return {t.position() + dir * n, dir};
}

Vector3 Camera::worldToViewportPoint(const Vector3& world) const {
    Vector3 c = worldToCameraMatrix().multiplyPoint(world);
    if (orthographic) {
        float w = orthographicSize * aspect();
        return {(c.x / w + 1) * 0.5f, (c.y / orthographicSize + 1) * 0.5f, c.z};
    }
    float th = std::tan(fov() * mathf::kDeg2Rad * 0.5f);
    // Keeps the divisor away from zero but preserves its sign. The returned z is the unmodified
    // depth: a negative one means the point is behind the camera, where x and y come out mirrored.
    float z = std::fabs(c.z) < 1e-6f ? (c.z < 0 ? -1e-6f : 1e-6f) : c.z;
    float nx = c.x / (z * th * aspect()), ny = c.y / (z * th);
    return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, c.z};
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    Vector3 v = worldToViewportPoint(world);
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

// The inverse of worldToViewportPoint. With a 90 degree field of view and aspect 1, (1, 0.5, 10)
// gives the local point (10, 0, 10): the half-width equals the distance.
Vector3 Camera::viewportToWorldPoint(const Vector3& vp) const {
    const Transform& t = transform();
    float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, vp.z};
    } else {
        float th = std::tan(fov() * mathf::kDeg2Rad * 0.5f);
        local = {nx * th * aspect() * vp.z, ny * th * vp.z, vp.z};
    }
    return t.position() + t.rotation() * local;
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
    // Only x and y are converted; z is already a distance in world units.
    Vector2 vp = screenToViewport({screen.x, screen.y});
    return viewportToWorldPoint({vp.x, vp.y, screen.z});
}

void Camera::onEnable() {
    if (GfxWorld* w = GfxWorld::current()) w->add(this);
}

void Camera::onDisable() {
    if (GfxWorld* w = GfxWorld::current()) w->remove(this);
}

void Camera::inspect(Inspector& in) {
    in("fieldOfView", fieldOfView);
    in("nearClipPlane", nearClipPlane);
    in("farClipPlane", farClipPlane);
    in("orthographic", orthographic);
    in("orthographicSize", orthographicSize);
    in("depth", depth);
    in("cullingMask", cullingMask);
    in("backgroundColor", backgroundColor);
    in.property(
        "clearFlags", [&] { return static_cast<int>(clearFlags); },
        [&](int f) { clearFlags = static_cast<CameraClearFlags>(std::clamp(f, 0, 3)); });
}

}  // namespace eng
