// dressup: the desktop game. Everything happens in platform::DesktopApp; this file only joins
// the game's components to it.

#include "platform/DesktopApp.h"

#include <iostream>
#include <string>
#include <vector>

#if DRESSUP_HAVE_GAME
#include "core/GameStartup.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    platform::DesktopApp app(DRESSUP_DEFAULT_ASSET_DIR, [](engine::Runtime& runtime) {
#if DRESSUP_HAVE_GAME
        game::prepareGame(runtime);
#else
        (void)runtime;
#endif
    });
    try {
        return app.main(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "dressup: " << e.what() << "\n";
        return 2;
    }
}
