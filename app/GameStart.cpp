/*
 * Sets up the game on a Runtime the caller has already built, in one pass: component registration
 * fans out to the folders, then the loaded settings become the current ones that later steps read.
 */
#include "app/GameStart.h"

#include "core/CoreComponents.h"
#include "core/GameSettings.h"
#include "dressup/DressupComponents.h"
#include "engine/Runtime.h"
#include "home/GlavnaBiranje.h"
#include "home/HomeComponents.h"
#include "host/HostComponents.h"
#include "moregames/MoreGamesComponents.h"
#include "photo/PhotoComponents.h"
#include "ui/UiComponents.h"

namespace game {

void registerGameComponents(engine::ComponentRegistry& registry) {
    registerCoreComponents(registry);
    registerHostComponents(registry);
    registerHomeComponents(registry);
    registerDressupComponents(registry);
    registerPhotoComponents(registry);
    registerUiComponents(registry);
    registerMoreGamesComponents(registry);
}

void prepareGame(engine::Runtime& runtime) {
    registerGameComponents(runtime.components());
    GameSettings::install(GameSettings::load(runtime.paths(), &runtime.log()));
    // Has to follow install: the links come from current(), so run earlier it would miss the
    // settings just loaded.
    GlavnaBiranje::takeLinks(GameSettings::current());
}

} // namespace game
