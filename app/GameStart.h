#pragma once

// What the program (or a test fixture, or a benchmark) does once for the game after it has
// built the Runtime and registered the engine's components, before it loads the first scene:
//
//   engine::registerEngineComponents(runtime.components());
//   game::prepareGame(runtime);           // game components, settings, links
//   runtime.scenes().loadSceneNow("Splash");
//
// This is the one place that knows every game folder: each folder registers its components in
// its own <Name>Components.h/.cpp, and registerGameComponents calls them all. A new component is
// added to its folder's registration; a new folder adds its call here.

namespace engine {
class ComponentRegistry;
class Runtime;
} // namespace engine

namespace game {

// Every game component, folder by folder.
void registerGameComponents(engine::ComponentRegistry& registry);
// Registers every game component, installs the settings read from the assets folder and the
// user's data folder (errors go to the runtime's log) and hands the configured links to the
// controllers that keep them.
void prepareGame(engine::Runtime& runtime);

} // namespace game
