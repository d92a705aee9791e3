#pragma once

// The game's configured links, read once at start from the settings file of the assets folder
// ("settings.yaml") and, when present, from a user settings file of the same shape in the data
// folder, whose values win:
//
//   links:
//     storePage: https://...        # the game's page in the store (rating, "Rate", rate-us)
//     developerPage: https://...    # the maker's developer page in the store
//     site: https://...             # the maker's web site
//     socialPage: https://...       # the maker's social page
//     privacyPage: https://...      # the privacy policy
//     shareLink: https://...        # the text shared by the share buttons
//     ratingLink: https://...       # the store page the final screen's rate button opens
//     moreGames1: https://...       # store pages of the three fixed more-games entries
//     moreGames2: https://...
//     moreGames3: https://...
//   catalogueServer: https://.../   # base address of the more-games catalogue; ends with "/"
//
// Every value must be a text holding an http, https or market address. A bad value (another
// scheme, blanks, a list, a missing "/" at the end of catalogueServer) is an error in the log
// that names the file and the key, and the value in force before it is kept. Unknown keys are
// warnings. A file that is no YAML at all is an error; its values are all ignored. Only a
// regular file of at most kMaxFileBytes is read; anything else at that place (a folder, a FIFO,
// a device, a larger file) is an error that says why, and the file is ignored.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Log;
class Paths;
class Runtime;
} // namespace engine

namespace game {

class GameSettings {
public:
    static constexpr std::size_t kMaxFileBytes = 64u << 10;

    // The built-in values (the same as the shipped settings file).
    GameSettings();

    const std::string& storePage() const { return storePage_; }
    const std::string& developerPage() const { return developerPage_; }
    const std::string& site() const { return site_; }
    const std::string& socialPage() const { return socialPage_; }
    const std::string& privacyPage() const { return privacyPage_; }
    const std::string& shareLink() const { return shareLink_; }
    const std::string& ratingLink() const { return ratingLink_; }
    // index 1 to 3; any other index gives "".
    const std::string& moreGamesLink(int index) const;
    const std::string& catalogueServer() const { return catalogueServer_; }

    // Lays the values of a settings text over these ones. `source` names the text in errors.
    // Returns the errors (also written to `log` when given); an empty list means all was well.
    std::vector<std::string> apply(std::string_view yamlText, std::string_view source,
                                   engine::Log* log = nullptr);
    // The same for a file; a missing file changes nothing and is no error.
    std::vector<std::string> applyFile(const std::filesystem::path& file, engine::Log* log);

    // Built-in values, then <assets>/settings.yaml, then <data folder>/settings.yaml.
    static GameSettings load(engine::Paths& paths, engine::Log* log);

    // The settings the components read. Before install(), the built-in values.
    static const GameSettings& current();
    // Makes `settings` current. Called once at start (app/GameStart.cpp, which then hands the
    // links to the controllers that keep them), and by tests.
    static void install(GameSettings settings);

    // True for "http://host...", "https://host..." and "market://..." with no blanks or control
    // characters.
    static bool isValidAddress(std::string_view text);

    bool operator==(const GameSettings&) const = default;

private:
    std::string storePage_, developerPage_, site_, socialPage_, privacyPage_, shareLink_,
        ratingLink_, moreGames1_, moreGames2_, moreGames3_, catalogueServer_;
};

} // namespace game
