#pragma once

// The home scene's controller. Its behaviour (carousel, choice, home buttons, dialogs and links)
// lives here too; for now this file holds the process-wide fields that other scenes read and
// write across scene changes.

#include <optional>
#include <string>

namespace game {

class GlavnaBiranje {
public:
    // The hand-over to the loading scene: "ScenaPlay" once a character has been chosen, put back
    // to "ScenaMain" by the loading scene that used it. No text at process start.
    static std::optional<std::string> loadingScene;
    // Set whenever the more-games panel is opened (home, play or final screen); never cleared.
    static bool jednomKliknutoMoreGames;

    // The configured links, set once when the process starts (GameSettings::install) and not
    // rewritten: the game's store page, the maker's developer page in the store, the maker's web
    // site, social page and privacy-policy page.
    static std::string linkRateUs;
    static std::string linkMoreGames;
    static std::string linkSite;
    static std::string linkFB;
    static std::string linkPP;
};

} // namespace game
