#include "platform/web/WebLinkOpener.h"

#include <algorithm>
#include <cctype>
#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
EM_JS(int, web_open_tab, (const char* urlText), {
    const w = window.open(UTF8ToString(urlText), '_blank', 'noopener,noreferrer');
    return w === null ? 0 : 1;
});
// clang-format on

} // namespace

bool WebLinkOpener::allowed(const std::string& url) {
    if (std::any_of(url.begin(), url.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        return false;
    }
    const auto colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool WebLinkOpener::open(const std::string& url) {
    if (!allowed(url)) {
        if (log_) {
            log_("Links: not opening '" + url + "' (only http, https and mailto addresses)");
        }
        return false;
    }
    // noopener makes window.open answer null even when the tab opened; a blocked pop-up is
    // only visible to the player.
    web_open_tab(url.c_str());
    return true;
}

} // namespace platform
