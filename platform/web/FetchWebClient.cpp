#include "platform/web/FetchWebClient.h"

#include "engine/FileRead.h"
#include "platform/FileAddress.h"

#include <cstring>
#include <emscripten/fetch.h>

namespace platform {

namespace {

class FetchRequest : public engine::WebRequest {
public:
    bool isDone() const override { return done_; }
    std::string error() const override { return error_; }
    long status() const override { return status_; }
    const std::vector<std::uint8_t>& bytes() const override { return bytes_; }

    void fail(std::string why) {
        error_ = std::move(why);
        done_ = true;
    }
    void succeed(std::string_view data) {
        bytes_.assign(data.begin(), data.end());
        done_ = true;
    }

    // The fetch's callbacks run on the main thread between frames; the request stays alive
    // through the fetch's userData until one of them has run.
    static void succeeded(emscripten_fetch_t* fetch) { finish(fetch, true); }
    static void failed(emscripten_fetch_t* fetch) { finish(fetch, false); }

    std::shared_ptr<FetchRequest> self; // held while the fetch runs
    std::size_t maxBytes = 0;

private:
    static void finish(emscripten_fetch_t* fetch, bool ok) {
        auto* request = static_cast<FetchRequest*>(fetch->userData);
        std::shared_ptr<FetchRequest> keep = std::move(request->self);
        request->status_ = fetch->status;
        if (ok && fetch->status >= 200 && fetch->status < 300) {
            if (fetch->numBytes > request->maxBytes) {
                request->error_ =
                    "Response larger than " + std::to_string(request->maxBytes) + " bytes";
            } else {
                const auto* data = reinterpret_cast<const std::uint8_t*>(fetch->data);
                request->bytes_.assign(data, data + fetch->numBytes);
            }
        } else if (fetch->status == 0) {
            request->error_ = "Request failed or timed out (" + std::string(fetch->url) + ")";
        } else {
            request->error_ = "HTTP " + std::to_string(fetch->status);
        }
        request->done_ = true;
        emscripten_fetch_close(fetch);
    }

    bool done_ = false;
    std::string error_;
    long status_ = 0;
    std::vector<std::uint8_t> bytes_;
};

bool webAddress(const std::string& url) {
    const auto scheme = url.find(':');
    if (scheme == std::string::npos) {
        return url.rfind("//", 0) != 0; // relative to the page (not protocol-relative)
    }
    std::string s = url.substr(0, scheme);
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s == "http" || s == "https";
}

} // namespace

std::shared_ptr<engine::WebRequest> FetchWebClient::get(const std::string& url,
                                                        const engine::WebOptions& options) {
    auto request = std::make_shared<FetchRequest>();
    if (const auto file = FileAddress::path(url)) {
        // A local file (the picked picture) is in the page's own file system.
        try {
            request->succeed(engine::readRegularFile(*file, options.maxBytes));
        } catch (const engine::FileReadError& e) {
            request->fail(e.what());
        }
        return request;
    }
    if (!webAddress(url)) {
        request->fail("Only http, https and local file addresses are read in the browser: " + url);
        return request;
    }
    if (url.find('\0') != std::string::npos || url.find_first_of("\r\n") != std::string::npos) {
        request->fail("Bad address");
        return request;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(options.totalTimeoutMs);
    attr.onsuccess = &FetchRequest::succeeded;
    attr.onerror = &FetchRequest::failed;
    attr.userData = request.get();
    request->maxBytes = options.maxBytes;
    request->self = request;
    if (!emscripten_fetch(&attr, url.c_str())) {
        request->self.reset();
        request->fail("The browser refused the request");
    }
    return request;
}

} // namespace platform
