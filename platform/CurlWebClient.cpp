/*
 * Hands each web request to a single worker thread and lets the caller poll the outcome through a
 * shared state object. The calling thread checks and escapes the address, queues the state under
 * the mutex and wakes the worker, which alone drives the libcurl handles and reads local files.
 * Body, error and status belong to the worker until the `done` flag is published; from then on
 * nobody writes them, so they are read without a lock. Every outcome, cancellation included, ends
 * in the same finish step, called once per request.
 */
#include "platform/CurlWebClient.h"

#include "engine/FileAddress.h"
#include "engine/FileRead.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

namespace platform {
namespace {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyCleanup>;

// The function-local static runs the initialisation once even when several threads construct
// clients together. A failure is remembered too, so each later call throws again without retrying.
void initCurlOnce() {
    static const bool initialised = [] {
        return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }();
    if (!initialised) {
        throw engine::ServiceError("libcurl could not be initialised");
    }
}

std::string sizeText(std::size_t bytes) {
    return std::to_string(bytes) + " bytes";
}

} // namespace

// Owned jointly by the request object and the worker, so releasing the request in mid-flight
// leaves libcurl's raw pointers to this state valid.
struct CurlWebClient::Transfer {
    std::string url;
    engine::WebOptions options;
    std::string scheme;
    std::filesystem::path file; // a file address's path, read without libcurl
    std::atomic<bool> abandoned{false};
    std::atomic<bool> done{false};
    // Written by the worker until `done`, read by the request afterwards.
    std::vector<std::uint8_t> body;
    std::string error;
    long status = 0;
    // Worker only.
    Easy easy;
    std::string statusLine;
    bool tooLarge = false;
    char curlError[CURL_ERROR_SIZE]{};

    // A handle that was added to the multi set must be removed from it before this runs, since the
    // handle is freed here. The release store comes last: it makes the writes above visible to a
    // thread that sees `done` through an acquire load.
    void finish(std::string failure) {
        error = std::move(failure);
        if (!error.empty()) {
            body.clear(); // never hand on a partial body
        }
        easy.reset();
        done.store(true, std::memory_order_release);
    }
};

class CurlWebClient::Request final : public engine::WebRequest {
public:
    explicit Request(std::shared_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
    // Only sets a flag and does not wake the worker, which notices it at the next body chunk or
    // the next pass of its loop.
    ~Request() override { transfer_->abandoned.store(true, std::memory_order_relaxed); }

    bool isDone() const override { return transfer_->done.load(std::memory_order_acquire); }
    std::string error() const override { return isDone() ? transfer_->error : std::string(); }
    long status() const override { return isDone() ? transfer_->status : 0; }
    const std::vector<std::uint8_t>& bytes() const override {
        // The empty vector is a member so that the returned reference stays valid before
        // completion, while the worker may still be growing the body.
        return isDone() ? transfer_->body : empty_;
    }

private:
    std::shared_ptr<Transfer> transfer_;
    std::vector<std::uint8_t> empty_;
};

namespace {

extern "C" std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<CurlWebClient::Transfer*>(user);
    const std::size_t n = size * count;
    if (t->abandoned.load(std::memory_order_relaxed)) {
        return 0; // nobody wants it any more: end the transfer
    }
    // Returning a count other than `n` makes libcurl abort with a write error; the flag lets
    // failureText name the real cause. With a limit of 1000 and 900 bytes held, a chunk of 200 is
    // refused whole.
    if (t->body.size() + n > t->options.maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

extern "C" std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<CurlWebClient::Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        t->statusLine = std::string(line); // the last response's line wins (after redirects)
        // Another status line means another response has begun, so bytes gathered from an earlier
        // one must not be put in front of its body.
        t->body.clear();
    }
    return n;
}

bool setUp(CurlWebClient::Transfer& t) {
    t.easy.reset(curl_easy_init());
    CURL* e = t.easy.get();
    if (e == nullptr) {
        return false;
    }
    const engine::WebOptions& o = t.options;
    bool ok = true;
    // After the first option that fails, the rest are skipped and setUp reports false. Numeric
    // options are passed as long because curl_easy_setopt is variadic and converts nothing. The
    // lower bounds matter: a redirect limit of -1 would mean unlimited to libcurl, and a total
    // time-out of 0 would mean none.
    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, t.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, std::max(0L, o.maxRedirects));
    set(CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, o.connectTimeoutMs));
    set(CURLOPT_TIMEOUT_MS, std::max(1L, o.totalTimeoutMs));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBytes));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ACCEPT_ENCODING, ""); // the cap applies to the decoded body
    set(CURLOPT_USERAGENT, "dressup/1.0");
    set(CURLOPT_WRITEFUNCTION, onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
    set(CURLOPT_HEADERFUNCTION, onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
    set(CURLOPT_ERRORBUFFER, t.curlError);
    set(CURLOPT_PRIVATE, static_cast<void*>(&t));
    return ok;
}

std::string failureText(CurlWebClient::Transfer& t, CURLcode result) {
    // Tested before the general result, because an abort from onBody arrives as a plain write
    // error.
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return "Response exceeds the size limit of " + sizeText(t.options.maxBytes) + ": " + t.url;
    }
    if (result != CURLE_OK) {
        return t.curlError[0] != '\0' ? std::string(t.curlError) : curl_easy_strerror(result);
    }
    long code = 0;
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
    t.status = t.scheme == "file" ? 0 : code;
    // libcurl counts a 404 as a successful transfer; here it becomes an error such as "HTTP/1.1
    // 404 Not Found". The body is then dropped, but the status stays readable.
    if (t.scheme != "file" && code >= 400) {
        return t.statusLine.empty() ? "HTTP " + std::to_string(code) : t.statusLine;
    }
    return {};
}

void readFile(CurlWebClient::Transfer& t) {
    try {
        const std::string data = engine::readRegularFile(t.file, t.options.maxBytes);
        t.body.assign(data.begin(), data.end());
        t.finish({});
    } catch (const engine::FileReadError& e) {
        t.finish(e.what());
    }
}

} // namespace

std::string_view CurlWebClient::allowedScheme(std::string_view url) {
    for (std::string_view scheme : {"http", "https", "file"}) {
        if (url.size() > scheme.size() + 3 &&
            std::equal(
                scheme.begin(), scheme.end(), url.begin(),
                [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }) &&
            url.substr(scheme.size(), 3) == "://") {
            return scheme;
        }
    }
    return {};
}

std::string CurlWebClient::escapeForCurl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        // A space becomes "%20". '%' itself passes through, so an address that is already escaped
        // is not escaped twice.
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

CurlWebClient::CurlWebClient() {
    initCurlOnce();
    multi_.reset(curl_multi_init());
    if (!multi_) {
        throw engine::ServiceError("libcurl: cannot create a transfer set");
    }
    // Started last, as run() uses the multi handle at once.
    worker_ = std::thread([this] { run(); });
}

CurlWebClient::~CurlWebClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(multi_.get());
    // The worker empties the multi set before it returns, so the handle is cleaned up afterwards
    // with nothing left in it.
    worker_.join();
}

std::shared_ptr<engine::WebRequest> CurlWebClient::get(const std::string& url,
                                                       const engine::WebOptions& options) {
    auto t = std::make_shared<Transfer>();
    t->url = escapeForCurl(url);
    t->options = options;
    t->scheme = std::string(allowedScheme(url));
    if (t->scheme.empty()) {
        t->finish("Unsupported address (only http, https and file): " + url);
        return std::make_shared<Request>(std::move(t));
    }
    if (t->scheme == "file") {
        // Read by the worker itself: only a regular file, opened without waiting, so a FIFO or
        // a device named by a picked picture cannot hold up every later download.
        const auto path = engine::pathOfFileAddress(url);
        if (!path) {
            t->finish("Not a file address this game reads: " + url);
            return std::make_shared<Request>(std::move(t));
        }
        t->file = *path;
    }
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            t->finish("Cancelled");
        } else {
            // Pushes a copy of the pointer; the original goes into the request below.
            pending_.push_back(t);
        }
    }
    curl_multi_wakeup(multi_.get());
    return std::make_shared<Request>(std::move(t));
}

void CurlWebClient::run() {
    CURLM* multi = multi_.get();
    std::vector<std::shared_ptr<Transfer>> active;
    auto drop = [&](std::vector<std::shared_ptr<Transfer>>::iterator it, std::string failure) {
        curl_multi_remove_handle(multi, (*it)->easy.get());
        (*it)->finish(std::move(failure));
        return active.erase(it);
    };
    for (;;) {
        std::vector<std::shared_ptr<Transfer>> incoming;
        bool stop = false;
        {
            std::lock_guard lock(mutex_);
            // Swapping keeps the lock short, so get() never waits for network or file work.
            incoming.swap(pending_);
            stop = stopping_;
        }
        for (auto& t : incoming) {
            if (stop) {
                t->finish("Cancelled");
            } else if (!t->file.empty()) {
                readFile(*t);
            } else if (!setUp(*t) || curl_multi_add_handle(multi, t->easy.get()) != CURLM_OK) {
                t->finish("libcurl: cannot start the request for " + t->url);
            } else {
                active.push_back(std::move(t));
            }
        }
        if (stop) {
            while (!active.empty()) {
                drop(active.begin(), "Cancelled");
            }
            return;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            const auto it = std::find_if(active.begin(), active.end(), [&](const auto& t) {
                return t->easy.get() == msg->easy_handle;
            });
            if (it != active.end()) {
                const CURLcode result = msg->data.result;
                // Needs the easy handle for the response code, so it must come before drop(),
                // which frees the handle. The result was copied out first because removing the
                // handle also invalidates `msg`.
                std::string failure = failureText(**it, result);
                drop(it, std::move(failure));
            }
        }
        for (auto it = active.begin(); it != active.end();) {
            // erase() invalidates `it`, so the walk goes on from the iterator drop() returns.
            it = (*it)->abandoned.load(std::memory_order_relaxed) ? drop(it, "Cancelled") : it + 1;
        }
        // Sleeps until there is socket activity or a wakeup; one sent before the call still
        // counts, so a request queued meanwhile is not missed. The 100 ms cap bounds how long an
        // abandoned, silent transfer lingers.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
}

} // namespace platform
