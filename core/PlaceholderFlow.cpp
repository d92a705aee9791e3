/*
 * Moves between the placeholder scenes by way of "Loading", passing the choice through static
 * fields that outlast this component.
 */
#include "core/PlaceholderFlow.h"

#include "dressup/ButtonManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "home/GlavnaBiranje.h"
#include "host/Adtools_3.h"

namespace game {

void PlaceholderFlow::visit(engine::Visitor& v) {
    v.operation("ChooseCharacter", [this](int i) { ChooseCharacter(i); });
    v.operation("GoHome", [this] { GoHome(); });
}

void PlaceholderFlow::ChooseCharacter(int index) {
    // A rejected index leaves the stored character, the hand-over and the banner untouched, and no
    // load is started.
    if (index < 0 || index > 3) {
        runtime().log().error("ChooseCharacter: no character " + std::to_string(index));
        return;
    }
    ButtonManager::redBrojLika = index;
    GlavnaBiranje::loadingScene = "ScenaPlay";
    Adtools_3::ShowBanner(runtime());
    startRoutine(LoadAfterSecond());
}

// Leaves loadingScene alone: LoadingScript has already put it back to "ScenaMain" if it used up a
// "ScenaPlay" choice.
void PlaceholderFlow::GoHome() {
    startRoutine(LoadAfterSecond());
}

engine::Routine PlaceholderFlow::LoadAfterSecond() {
    co_await engine::waitSeconds(1);
    runtime().scenes().loadScene("Loading");
}

} // namespace game
