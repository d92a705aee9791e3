#pragma once

// Web requests through the browser's fetch: http and https addresses (relative ones against
// the page), within the options' time limit; the answer is read as a stream and the request
// stops as soon as the decoded body passes the size limit (an endless answer or a compression
// bomb never fills the page's memory). The browser follows redirects and applies its own rules
// (a server of another origin must allow the request: a refused one fails like no connection). A
// "file:" address (engine/FileAddress.h, as on the desktop) is read from the page's own file
// system, a regular file within the size limit. Anything else finishes at once with an error.

#include "engine/Services.h"

namespace platform {

class FetchWebClient : public engine::WebClient {
public:
    std::shared_ptr<engine::WebRequest> get(const std::string& url,
                                            const engine::WebOptions& options = {}) override;
};

} // namespace platform
