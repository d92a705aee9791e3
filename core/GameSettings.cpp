/*
 * Holds the game's links and lays settings files over the built-in values. Loading starts from a
 * default object and passes each file's text to apply(), which parses it and checks each address
 * before storing it. A refused value leaves the earlier one in place and does not stop the rest of
 * the file. The loaded object has no effect on readers until install() copies it over the single
 * shared instance that current() returns.
 */
#include "core/GameSettings.h"

#include "engine/FileRead.h"
#include "engine/Log.h"
#include "engine/Paths.h"

#include <utility>
#include <yaml-cpp/yaml.h>

namespace game {

namespace {

// The settings in force; replaced as a whole by install() on the main thread at start.
GameSettings& currentSettings() {
    // Constructed on the first call, which is why current() already gives the built-in values when
    // nothing has been installed.
    static GameSettings settings;
    return settings;
}

// Ties a key under "links" to the field it sets. A pointer to member names the field without
// naming an object, so one static table serves every GameSettings.
struct LinkKey {
    std::string_view name;
    std::string GameSettings::*member;
};

bool hasBlankOrControl(std::string_view text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not negative. As signed values
    // they would compare below 0x20 and be refused.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f)
            return true;
    return false;
}

} // namespace

GameSettings::GameSettings()
    : storePage_("https://store.example.com/app/example.velvetine.dressup"),
      developerPage_("https://store.example.com/developer/velvetine-games"),
      site_("https://www.velvetine-games.example/"),
      socialPage_("https://social.example.com/velvetinegames"),
      privacyPage_("https://www.velvetine-games.example/privacy"),
      shareLink_("https://store.example.com/app/example.velvetine.dressup"),
      ratingLink_("https://store.example.com/app/example.velvetine.dressup/reviews"),
      moreGames1_("https://store.example.com/app/example.velvetine.lanternfable"),
      moreGames2_("https://store.example.com/app/example.velvetine.frostgown"),
      moreGames3_("https://store.example.com/app/example.velvetine.duskmask"),
      catalogueServer_("http://127.0.0.1:8765/moregames/") {}

const std::string& GameSettings::moreGamesLink(int index) const {
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    switch (index) {
    case 1:
        return moreGames1_;
    case 2:
        return moreGames2_;
    case 3:
        return moreGames3_;
    default:
        return none;
    }
}

bool GameSettings::isValidAddress(std::string_view text) {
    if (hasBlankOrControl(text))
        return false;
    for (std::string_view scheme : {"https://", "http://", "market://"}) {
        if (text.size() > scheme.size() && text.substr(0, scheme.size()) == scheme) {
            std::string_view rest = text.substr(scheme.size());
            // A host (or, for market, a path) must follow the scheme.
            return !rest.empty() && rest.front() != '/';
        }
    }
    return false;
}

std::vector<std::string> GameSettings::apply(std::string_view yamlText, std::string_view source,
                                             engine::Log* log) {
    static const LinkKey kLinks[] = {
        {"storePage", &GameSettings::storePage_},
        {"developerPage", &GameSettings::developerPage_},
        {"site", &GameSettings::site_},
        {"socialPage", &GameSettings::socialPage_},
        {"privacyPage", &GameSettings::privacyPage_},
        {"shareLink", &GameSettings::shareLink_},
        {"ratingLink", &GameSettings::ratingLink_},
        {"moreGames1", &GameSettings::moreGames1_},
        {"moreGames2", &GameSettings::moreGames2_},
        {"moreGames3", &GameSettings::moreGames3_},
    };

    std::vector<std::string> errors;
    // Logs the line before moving it into the list, because the move leaves `line` without its
    // text.
    auto error = [&](const std::string& text) {
        std::string line = "settings: " + std::string(source) + ": " + text;
        if (log)
            log->error(line);
        errors.push_back(std::move(line));
    };
    auto warn = [&](const std::string& text) {
        if (log)
            log->warning("settings: " + std::string(source) + ": " + text);
    };
    // Reads one address into `target`; a bad one is reported and the old value stays.
    auto readAddress = [&](const YAML::Node& node, const std::string& key, std::string& target,
                           bool mustEndWithSlash) {
        // A key with nothing after it is a null node, not a scalar, so it is reported here rather
        // than clearing the address.
        if (!node.IsScalar()) {
            error("key '" + key + "' must be a text holding an address; the value " + target +
                  " is kept");
            return;
        }
        const std::string value = node.Scalar();
        if (!isValidAddress(value)) {
            error("key '" + key + "' is not an http, https or market address: '" + value +
                  "'; the value " + target + " is kept");
            return;
        }
        // back() needs at least one character, which the address check above has already ensured.
        if (mustEndWithSlash && value.back() != '/') {
            error("key '" + key + "' must end with '/' (file names are appended to it): '" + value +
                  "'; the value " + target + " is kept");
            return;
        }
        target = value;
    };

    YAML::Node root;
    try {
        // The whole text is parsed before a value is stored, so a syntax error near the end still
        // leaves these settings as they were.
        root = YAML::Load(std::string(yamlText));
    } catch (const YAML::Exception& e) {
        error(std::string("not a readable settings file: ") + e.what());
        return errors;
    }
    // An empty text, or one holding just comments, parses to null and counts as a file that sets
    // nothing.
    if (root.IsNull())
        return errors;
    if (!root.IsMap()) {
        error("the file must hold a mapping of keys");
        return errors;
    }
    for (const auto& entry : root) {
        // The fallback "" stands in for a key that is a list or a mapping, which then ends as an
        // unknown key instead of throwing.
        const std::string key = entry.first.as<std::string>("");
        if (key == "links") {
            if (!entry.second.IsMap()) {
                error("key 'links' must be a mapping of link names to addresses");
                continue;
            }
            for (const auto& link : entry.second) {
                const std::string name = link.first.as<std::string>("");
                const LinkKey* found = nullptr;
                for (const auto& k : kLinks)
                    if (k.name == name)
                        found = &k;
                if (!found) {
                    warn("unknown key 'links." + name + "' is ignored");
                    continue;
                }
                readAddress(link.second, "links." + name, this->*(found->member), false);
            }
        } else if (key == "catalogueServer") {
            readAddress(entry.second, key, catalogueServer_, true);
        } else {
            warn("unknown key '" + key + "' is ignored");
        }
    }
    return errors;
}

std::vector<std::string> GameSettings::applyFile(const std::filesystem::path& file,
                                                 engine::Log* log) {
    std::error_code ec;
    // symlink_status() looks at the link itself, so a link with a missing target still goes on to
    // the reader instead of passing as an absent file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        return {};
    std::string text;
    try {
        text = engine::readRegularFile(file, kMaxFileBytes);
    } catch (const engine::FileReadError& e) {
        std::string line = std::string("settings: ") + e.what() + "; the file is ignored";
        if (log)
            log->error(line);
        return {line};
    }
    return apply(text, file.string(), log);
}

GameSettings GameSettings::load(engine::Paths& paths, engine::Log* log) {
    GameSettings settings;
    // The order gives the data folder the last word, key by key: if its file sets just `site`, the
    // other links stay as the assets file left them. The returned error lists are dropped here, so
    // problems show up in `log` alone.
    settings.applyFile(paths.assetsPath() / "settings.yaml", log);
    settings.applyFile(paths.dataPath() / "settings.yaml", log);
    return settings;
}

const GameSettings& GameSettings::current() {
    return currentSettings();
}

void GameSettings::install(GameSettings settings) {
    // Assigns into the same object, so a reference from current() stays bound to it, but the
    // strings behind it change. Text pointers taken from them earlier must not be kept.
    currentSettings() = std::move(settings);
}

} // namespace game
