// The web page's game: platform::WebApp with the game's components. main() only starts it; the
// browser then runs its frames, so the app lives for the page's whole life.

#include "app/GameStart.h"
#include "core/GameSettings.h"
#include "engine/Runtime.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebHost.h"

int main() {
    static platform::WebApp app([](engine::Runtime& runtime) {
        game::prepareGame(runtime);
        if (auto* host = dynamic_cast<platform::WebHost*>(runtime.platform().host.get())) {
            host->setLinks(game::GameSettings::current().socialPage(),
                           game::GameSettings::current().developerPage());
        }
    });
    app.start();
    return 0;
}
