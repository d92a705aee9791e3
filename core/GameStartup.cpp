/*
 * Prepares a runtime for the game by filling its component registry and then installing the
 * settings. prepareGame() is the entry point: it registers the core types, then those of the other
 * modules, and reads the settings through the runtime's paths and log. The home, dress-up and ui
 * modules take part when their headers are found at compile time.
 */
#include "core/GameStartup.h"

#include "core/BackgroundAspect.h"
#include "core/GameSettings.h"
#include "core/LoadScene.h"
#include "core/LoadingPhoto.h"
#include "core/LoadingScript.h"
#include "core/PlaceholderFlow.h"
#include "core/Splash.h"
#include "core/SplashLoad.h"
#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "host/Adtools_3.h"
#include "host/DugmiciKomunikacija.h"
#include "host/Komunikacija.h"
#include "moregames/MoreGamesComponents.h"
#include "photo/PhotoComponents.h"

#if __has_include("home/HomeComponents.h")
#include "home/HomeComponents.h"
// Set along with the include, so registerGameComponents() calls registerHomeComponents() just when
// its declaration is present; without the header the call would not compile.
#define DRESSUP_HAS_HOME 1
#endif
#if __has_include("dressup/DressupComponents.h")
#include "dressup/DressupComponents.h"
#define DRESSUP_HAS_DRESSUP 1
#endif
#if __has_include("ui/UiComponents.h")
#include "ui/UiComponents.h"
#define DRESSUP_HAS_UI 1
#endif

namespace game {

void registerCoreComponents(engine::ComponentRegistry& registry) {
    registry.add<Splash>();
    registry.add<LoadingScript>();
    registry.add<LoadingPhoto>();
    registry.add<SplashLoad>();
    registry.add<LoadScene>();
    registry.add<BackgroundAspect>();
    registry.add<Adtools_3>();
    registry.add<DugmiciKomunikacija>();
    registry.add<Komunikacija>();
    registry.add<PlaceholderFlow>();
}

void registerGameComponents(engine::ComponentRegistry& registry) {
    registerCoreComponents(registry);
#ifdef DRESSUP_HAS_HOME
    registerHomeComponents(registry);
#endif
#ifdef DRESSUP_HAS_DRESSUP
    registerDressupComponents(registry);
#endif
    registerPhotoComponents(registry);
#ifdef DRESSUP_HAS_UI
    registerUiComponents(registry);
#endif
    registerMoreGamesComponents(registry);
}

void prepareGame(engine::Runtime& runtime) {
    registerGameComponents(runtime.components());
    // Until this line has run, components reading GameSettings::current() see the built-in links.
    GameSettings::install(GameSettings::load(runtime.paths(), &runtime.log()));
}

} // namespace game
