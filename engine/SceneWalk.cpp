#include "engine/SceneWalk.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace engine {

namespace {

bool walkTree(GameObject& object, const std::function<bool(GameObject&)>& visit,
              bool includeInactive) {
    if (object.isDestroyed() || (!includeInactive && !object.activeInHierarchy()))
        return true;
    if (!visit(object))
        return false;
    // Index-based: a visit may add children; it must not remove them (removal is deferred to
    // the end of the frame by the runtime).
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (!walkTree(*object.child(i), visit, includeInactive))
            return false;
    return true;
}

} // namespace

bool walkObjects(const Scene& scene, const std::function<bool(GameObject&)>& visit,
                 bool includeInactive) {
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (!walkTree(*scene.root(i), visit, includeInactive))
            return false;
    return true;
}

bool walkLiveObjects(Runtime& runtime, const std::function<bool(GameObject&)>& visit,
                     bool includeInactive) {
    if (Scene* active = runtime.scenes().activeScene())
        if (!walkObjects(*active, visit, includeInactive))
            return false;
    return walkObjects(runtime.scenes().survivors(), visit, includeInactive);
}

} // namespace engine
