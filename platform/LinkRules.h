#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Which addresses the game hands to the system's handler (the desktop's xdg-open, the browser's
// new tab): http and https with a host, mail addresses with a recipient and at most a subject
// and a body, and store addresses of a game's page ("market:details?id=PACKAGE"). Why `url`
// must not be opened, or nullopt when it may.
std::optional<std::string> linkRefusal(std::string_view url);

// Whether `url` is a store address ("market:", in any case).
bool isStoreLink(std::string_view url);

// The address as it can go into a log line: control bytes shown as \xNN, cut after 300 bytes.
std::string printableLink(std::string_view url);

} // namespace platform
