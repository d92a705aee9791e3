// dressup: the desktop game. Everything happens in platform::DesktopApp; this file only joins
// the game's components to it.

#include "engine/Runtime.h"
#include "platform/DesktopApp.h"
#include "platform/DesktopHost.h"
#include "platform/InstallLayout.h"

#include <iostream>
#include <string>
#include <vector>

#if DRESSUP_HAVE_GAME
#include "app/GameStart.h"
#include "core/GameSettings.h"
#include "engine/Paths.h"
#include "photo/ZadnjiEkran.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Installed, the assets are in <prefix>/share/dressup beside <prefix>/bin; in the build folder,
    // the build's own.
    const auto assets = platform::InstallLayout::defaultAssets(
        platform::InstallLayout::runningExecutable(), DRESSUP_DEFAULT_ASSET_DIR);
    platform::DesktopApp app(assets, [](engine::Runtime& runtime) {
#if DRESSUP_HAVE_GAME
        game::prepareGame(runtime);
        // The desktop host opens the game's social and developer pages, read with the settings.
        if (auto* desktop = dynamic_cast<platform::DesktopHost*>(runtime.platform().host.get())) {
            desktop->setLinks(game::GameSettings::current().socialPage(),
                              game::GameSettings::current().developerPage());
            // It saves and sets as wallpaper the final screen's photos only.
            desktop->setPhotoFolder(runtime.paths().persistentDataPath().string() +
                                    game::ZadnjiEkran::kFolderName);
        }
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
