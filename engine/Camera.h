#pragma once

// The orthographic camera. Its object's world position is the centre of the view; it looks along
// +z (objects with a larger z are farther away) and may turn about z. The view is
// 2 * orthographicSize world units high and aspect() times that wide.
//
// Screen points are pixels with the origin at the bottom-left corner (as Input reports them);
// their z is the distance in front of the camera. Viewport points are fractions 0..1 of the view
// from the bottom-left corner. The screen's size comes from the runtime (Runtime::screen()).

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{};
    Vec3 direction{0, 0, 1}; // unit length
    Vec3 at(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    DRESSUP_COMPONENT(Camera)

    float orthographicSize = 5; // half the view's height in world units
    float aspectOverride = 0;   // > 0: this width/height instead of the screen's
    float nearClipPlane = 0.3f; // rays start this far in front of the camera
    float farClipPlane = 1000;  // nothing farther is drawn
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    bool isMain = true; // candidate for Camera::main
    int depth = 0;      // among several main cameras the lowest depth wins

    void visit(Visitor& v) override;

    // The active, enabled camera marked isMain with the lowest depth (of equals, the one that
    // became active first); nullptr when there is none. Cheap: the run keeps a list of its
    // active cameras.
    static Camera* main(Runtime& runtime);

    float aspect() const;
    float screenWidth() const;
    float screenHeight() const;
    // The view in world units (ignoring the camera's turn).
    Rect worldView() const;

    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    Vec3 viewportToScreenPoint(Vec3 viewport) const;
    // A ray from the near plane through the screen point, along the camera's view direction.
    Ray screenPointToRay(Vec2 screen) const;

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

} // namespace engine
