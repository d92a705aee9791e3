/*
 * Fetches web addresses with the browser's fetch and lets the caller poll a request object for the
 * outcome. get() settles local files and refused addresses at once, returning a request that is
 * already done. Other addresses go to JavaScript, which gathers the body piece by piece and
 * reports once through dressup_web_fetch_done(), where the bytes are copied into the request.
 * Meanwhile the request owns itself, so it outlives a caller that loses interest.
 */
#include "platform/web/FetchWebClient.h"

#include "engine/FileAddress.h"
#include "engine/FileRead.h"

#include <algorithm>
#include <cstring>
#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
// Starts a GET of `url` with the browser's fetch and reads the answer as a stream: it stops at
// `maxBytes` of the decoded body (a larger answer, endless or a compression bomb, never fills
// the page's memory) and at `timeoutMs` in all. Calls dressup_web_fetch_done(request, status,
// bytes, size, error) once; the bytes are the page's to free after that call.
EM_JS(void, web_fetch_start, (void* request, const char* urlText, double maxBytes, double timeoutMs), {
    const url = UTF8ToString(urlText);
    const controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    let finished = false, timedOut = false;
    const finish = (status, parts, size, why) => {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        let data = 0;
        if (parts && size > 0) {
            // The pieces are joined in the program's own heap, where C++ can read them: pieces of
            // 3 and 5 bytes land at data and data + 3. The block is freed right after the
            // callback, so the receiver has to copy it.
            data = _malloc(size);
            let at = data;
            for (const part of parts) { HEAPU8.set(part, at); at += part.length; }
        }
        const text = why || "";
        const length = lengthBytesUTF8(text) + 1, p = _malloc(length);
        stringToUTF8(text, p, length);
        Module._dressup_web_fetch_done(request, status, data, size, p);
        _free(p);
        if (data) _free(data);
    };
    const timer = setTimeout(() => {
        timedOut = true;
        if (controller) controller.abort();
        finish(0, null, 0, 'Request timed out after ' + Math.round(timeoutMs) + ' ms (' + url + ')');
    }, timeoutMs);
    fetch(url, { signal: controller ? controller.signal : undefined, credentials: 'omit' }).then((response) => {
        if (!response.ok) {
            // Aborting stops the transfer of a body nobody will read. A rejection this causes
            // arrives later, when finish() ignores it.
            if (controller) controller.abort();
            finish(response.status, null, 0, 'HTTP ' + response.status);
            return;
        }
        const declared = Number(response.headers.get('Content-Length'));
        if (!response.headers.get('Content-Encoding') && declared > maxBytes) {
            // Refuses early, before any of the body is read. Content-Length counts compressed
            // bytes when an encoding is set, so it is trusted only without one; a missing header
            // counts as 0 and leaves the decision to the running total below.
            if (controller) controller.abort();
            finish(response.status, null, 0, 'Response larger than ' + maxBytes + ' bytes');
            return;
        }
        const reader = response.body.getReader(), parts = [];
        let size = 0;
        const next = () => reader.read().then((chunk) => {
            if (finished) return;
            if (chunk.done) { finish(response.status, parts, size, ""); return; }
            size += chunk.value.length;
            if (size > maxBytes) {
                // Checked before the piece is kept: with a limit of 100, pieces of 60 and 50 bytes
                // are refused at 110, while exactly 100 passes. The empty catch keeps a failed
                // cancel from surfacing as an unhandled rejection.
                reader.cancel().catch(() => {});
                if (controller) controller.abort();
                finish(response.status, null, 0, 'Response larger than ' + maxBytes + ' bytes');
                return;
            }
            parts.push(chunk.value);
            return next();
        });
        return next();
    }).catch((e) => {
        if (!timedOut) finish(0, null, 0, 'Request failed (' + url + '): ' + (e && e.message ? e.message : String(e)));
    });
});
// clang-format on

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
    // For local files: status() stays 0, as no HTTP answer exists.
    void succeed(std::string_view data) {
        bytes_.assign(data.begin(), data.end());
        done_ = true;
    }
    // The fetch's answer, on the main thread between frames.
    void finish(long status, const std::uint8_t* data, std::size_t size, std::string why) {
        status_ = status;
        error_ = std::move(why);
        // An empty body arrives as a null pointer and leaves bytes_ empty, which is still a
        // success.
        if (error_.empty() && data) {
            bytes_.assign(data, data + size);
        }
        done_ = true;
    }

    std::shared_ptr<FetchRequest> self; // held while the fetch runs

private:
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
    if (const auto file = engine::pathOfFileAddress(url)) {
        // A local file (the picked picture) is in the page's own file system.
        try {
            request->succeed(engine::readRegularFile(*file, options.maxBytes));
        } catch (const engine::FileReadError& e) {
            // Read errors become a failed request, so callers handle files and downloads alike.
            request->fail(e.what());
        }
        return request;
    }
    if (!webAddress(url)) {
        request->fail("Only http, https and local file addresses are read in the browser: " + url);
        return request;
    }
    // c_str() would end at a null character and browsers strip line breaks from addresses, so the
    // address fetched would differ from the one given.
    if (url.find('\0') != std::string::npos || url.find_first_of("\r\n") != std::string::npos) {
        request->fail("Bad address");
        return request;
    }
    // JavaScript holds only a raw pointer, so this reference must exist before the fetch starts;
    // otherwise a caller dropping its pointer would leave the callback with a destroyed object.
    request->self = request;
    // A total timeout of 0 or less becomes 1 ms, not an unlimited wait.
    web_fetch_start(request.get(), url.c_str(), static_cast<double>(options.maxBytes),
                    static_cast<double>(std::max(1L, options.totalTimeoutMs)));
    return request;
}

} // namespace platform

// Only JavaScript calls this, so without EMSCRIPTEN_KEEPALIVE the linker could drop it as unused.
extern "C" EMSCRIPTEN_KEEPALIVE void dressup_web_fetch_done(void* request, int status,
                                                            const std::uint8_t* data, int size,
                                                            const char* why) {
    auto* r = static_cast<platform::FetchRequest*>(request);
    // Moving the self-reference out breaks the ownership cycle, and the local copy keeps the
    // request alive until finish() has returned.
    std::shared_ptr<platform::FetchRequest> keep = std::move(r->self);
    r->finish(status, data, static_cast<std::size_t>(std::max(0, size)), why ? why : "");
}
