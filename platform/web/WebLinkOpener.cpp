#include "platform/web/WebLinkOpener.h"

#include "platform/LinkRules.h"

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
    // A browser has no store to hand store addresses to; the rest follow the desktop's rules.
    return !isStoreLink(url) && !linkRefusal(url);
}

bool WebLinkOpener::open(const std::string& url) {
    if (!allowed(url)) {
        if (log_) {
            log_("Links: not opening '" + printableLink(url) +
                 "' (only http and https addresses, and mail with a subject and a body)");
        }
        return false;
    }
    // noopener makes window.open answer null even when the tab opened; a blocked pop-up is
    // only visible to the player.
    web_open_tab(url.c_str());
    return true;
}

} // namespace platform
