#pragma once

// What the app (or a test fixture) does once for the game after it has built the Runtime and
// registered the engine's components, before it loads the first scene:
//
//   engine::registerEngineComponents(runtime.components());
//   game::prepareGame(runtime);           // game components, settings, link fields
//   runtime.scenes().loadSceneNow("Splash");
//
// Every game folder registers its components through one function in its own header, picked up
// here when the header exists:
//   home/HomeComponents.h          void registerHomeComponents(engine::ComponentRegistry&);
//   dressup/DressupComponents.h    void registerDressupComponents(engine::ComponentRegistry&);
//   photo/PhotoComponents.h        void registerPhotoComponents(engine::ComponentRegistry&);
//   ui/UiComponents.h              void registerUiComponents(engine::ComponentRegistry&);
//   moregames/MoreGamesComponents.h void registerMoreGamesComponents(engine::ComponentRegistry&);

namespace engine {
class ComponentRegistry;
class Runtime;
} // namespace engine

namespace game {

// The start-up, loader and host components (core/ and host/).
void registerCoreComponents(engine::ComponentRegistry& registry);
// Every game component: the above and those of the other game folders.
void registerGameComponents(engine::ComponentRegistry& registry);
// Registers every game component and installs the settings read from the assets folder and the
// user's data folder (errors go to the runtime's log).
void prepareGame(engine::Runtime& runtime);

} // namespace game
