#pragma once

// Scene files (YAML). One file per scene:
//
//   sortingLayers: [Default, Pozadina, Likovi]   # optional: draw order of layers, first first
//   templates:                     # optional: reusable object trees, by name
//     Banner:
//       components: [{type: UIImage, color: [1, 1, 1, 1]}]
//   objects:                       # the root objects, in order
//     - name: Main Camera
//       position: [0, 0, -10]      # local position (x, y[, z])
//       rotation: [0, 0, 30]       # local Euler angles in degrees (or one number: about z)
//       scale: [1, 1, 1]           # (or one number for all three)
//       active: true
//       components:
//         - type: Camera           # a registered component type
//           enabled: true
//           orthographicSize: 6.4  # the fields the component declares in visit()
//           target: Canvas/Panel   # references: an object path below the scene's roots
//       children:
//         - name: Row
//           template: Banner       # build the template here; this node's name, placement,
//                                  # active flag, components (same type: fields set over the
//                                  # template's) and children (appended) are laid over it
//
// Unknown keys, unknown component types or fields, wrong value shapes and missing objects in
// references fail with SceneError: "<file>:<line>: <what is wrong>". So do files that would
// expand past the loader's limits: more than 200,000 values with every alias counted where it is
// used, or more than 50,000 objects made by one build with its templates laid out. Only a
// regular file of at most 8 MiB is read.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class Component;
class GameObject;
class Runtime;
class Scene;
struct SceneData;

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneLoader {
public:
    // Reads and checks the file's shape; safe on any thread (no runtime state is touched).
    static std::shared_ptr<const SceneData> parseFile(const std::string& path);
    static std::shared_ptr<const SceneData> parseText(std::string_view text,
                                                      const std::string& fileName);
    // Builds the objects of parsed data into a new scene (main thread), not yet activated.
    static std::unique_ptr<Scene> build(Runtime& runtime, const std::string& sceneName,
                                        const std::shared_ptr<const SceneData>& data);

    // Sets one component's fields from YAML text of a mapping ("speed: 2\ntarget: A/B"), with
    // references resolved in `scene` (tests, tools).
    static void applyFields(Component& component, std::string_view yaml, Scene& scene);
    // The fields of a component as YAML text (references as object paths, resources as paths).
    static std::string dumpFields(Component& component);
};

} // namespace engine
