/*
 * Converts points between pixels, view fractions and world units, and picks a run's main camera.
 * Viewport fractions are the middle step: the screen conversions only scale by the screen's size
 * and chain with the world conversions, which apply the object's position, its turn and
 * orthographicSize. Enabling or disabling a camera edits a list held by the runtime, and main()
 * searches that list.
 */
#include "engine/Camera.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

namespace {

// Turns v counterclockwise about the origin. The exact test for 0 returns an unturned camera's
// points unchanged and saves the sine and cosine.
Vec2 rotate(Vec2 v, float degrees) {
    if (degrees == 0)
        return v;
    const float r = degrees * kDegToRad;
    const float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

} // namespace

void Camera::visit(Visitor& v) {
    v.field("orthographicSize", orthographicSize);
    v.field("aspectOverride", aspectOverride);
    v.field("nearClipPlane", nearClipPlane);
    v.field("farClipPlane", farClipPlane);
    v.field("backgroundColor", backgroundColor);
    v.field("isMain", isMain);
    v.field("depth", depth);
}

namespace {
// The cameras of a run that are active and enabled, in the order they became so. A camera joins
// in onEnable and leaves in onDisable, which the runtime also runs before destroying one.
struct ActiveCameras {
    std::vector<Camera*> cameras;
};
} // namespace

void Camera::onEnable() {
    auto& list = runtime().extension<ActiveCameras>().cameras;
    // The search keeps a camera from being listed twice if it is enabled again while still in the
    // list.
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void Camera::onDisable() {
    auto& list = runtime().extension<ActiveCameras>().cameras;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Leaves the list here as well; removing a camera that is no longer in it changes nothing.
void Camera::onDestroy() {
    onDisable();
}

Camera* Camera::main(Runtime& runtime) {
    Camera* best = nullptr;
    // The comparison is strict, so a later camera of equal depth does not replace an earlier one:
    // depths 2, 0, 0 give the second camera.
    for (Camera* c : runtime.extension<ActiveCameras>().cameras)
        if (!c->isDestroyed() && c->isMain && c->isActiveAndEnabled() &&
            (!best || c->depth < best->depth))
            best = c;
    return best;
}

float Camera::screenWidth() const {
    return static_cast<float>(runtime().screen().width);
}
float Camera::screenHeight() const {
    return static_cast<float>(runtime().screen().height);
}

float Camera::aspect() const {
    if (aspectOverride > 0)
        return aspectOverride;
    return runtime().screen().aspect();
}

Rect Camera::worldView() const {
    const Vec3 p = gameObject().position();
    const float h = orthographicSize * 2, w = h * aspect();
    return {p.x - w / 2, p.y - h / 2, w, h};
}

// Maps 0..1 to -1..1, scales by the half extents and turns the offset with the camera. With
// orthographicSize 5 and aspect 0.5, viewport (1, 0.5) is the offset (2.5, 0) before the turn.
Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
    const Vec3 p = gameObject().position();
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    const Vec2 offset = rotate({(viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH},
                               gameObject().rotationZ());
    return {p.x + offset.x, p.y + offset.y, p.z + viewport.z};
}

// The inverse of viewportToWorldPoint: the turn is undone first, because the half extents are
// measured along the camera's own axes. A view without width or height gives its middle, 0.5,
// instead of dividing by zero.
Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    const Vec3 p = gameObject().position();
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    const Vec2 local = rotate({world.x - p.x, world.y - p.y}, -gameObject().rotationZ());
    return {halfW != 0 ? (local.x / halfW + 1) / 2 : 0.5f,
            halfH != 0 ? (local.y / halfH + 1) / 2 : 0.5f, world.z - p.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 screen) const {
    const float w = screenWidth(), h = screenHeight();
    return {w > 0 ? screen.x / w : 0, h > 0 ? screen.y / h : 0, screen.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 viewport) const {
    return {viewport.x * screenWidth(), viewport.y * screenHeight(), viewport.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    return {screenToWorldPoint({screen.x, screen.y, nearClipPlane}), {0, 0, 1}};
}

} // namespace engine
