#pragma once

// Web requests through the browser's fetch (emscripten's Fetch API): http and https addresses
// (relative ones against the page), within the options' time and size limits; the browser
// follows redirects and applies its own rules (a server of another origin must allow the
// request). A "file:" address (FileAddress's rule, as on the desktop) is read from the page's
// own file system, a regular file within the size limit. Anything else finishes at once with an
// error.

#include "engine/Services.h"

namespace platform {

class FetchWebClient : public engine::WebClient {
public:
    std::shared_ptr<engine::WebRequest> get(const std::string& url,
                                            const engine::WebOptions& options = {}) override;
};

} // namespace platform
