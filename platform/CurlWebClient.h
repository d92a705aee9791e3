#pragma once

#include "engine/Services.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

// Web requests through libcurl's multi interface, driven by one worker thread per client.
// Only http, https and file addresses are fetched (redirects only to http and https); every
// limit is set explicitly per request from engine::WebOptions: connect and total time-outs, the
// number of redirects and the body size (checked against Content-Length and again while the
// body arrives, so bodies without a declared length are capped too). Requests may be released
// while in flight; the transfer is then dropped. Destroying the client cancels what is left,
// and requests still held by someone report "Cancelled".
class CurlWebClient final : public engine::WebClient {
public:
    CurlWebClient();
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    std::shared_ptr<engine::WebRequest> get(const std::string& url,
                                            const engine::WebOptions& options = {}) override;

    // "http", "https" or "file" when the address uses one of those schemes, else "".
    static std::string_view allowedScheme(std::string_view url);
    // The address with spaces, control bytes and non-ASCII bytes percent-encoded, as libcurl
    // refuses them raw (file paths handed over by the host and catalogue names contain them).
    static std::string escapeForCurl(std::string_view url);

    struct Transfer; // one request's state, shared by the worker and the request object

private:
    class Request;

    void run();

    struct MultiCleanup {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };

    std::unique_ptr<CURLM, MultiCleanup> multi_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> pending_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace platform
