#pragma once

// Walks over the objects a frame shows: the active scene's roots in order, then the objects kept
// across scene changes, each subtree depth first, parent before children (tree order). Renderers,
// physics, audio and the camera lookup all go through here, so they agree on one order.

#include <functional>

namespace engine {

class GameObject;
class Runtime;
class Scene;

// `visit` returns false to stop the whole walk; the walk then returns false too. Inactive
// objects and their subtrees are skipped unless `includeInactive`.
bool walkObjects(const Scene& scene, const std::function<bool(GameObject&)>& visit,
                 bool includeInactive = false);
bool walkLiveObjects(Runtime& runtime, const std::function<bool(GameObject&)>& visit,
                     bool includeInactive = false);

} // namespace engine
