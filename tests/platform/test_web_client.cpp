/*
 * Runs the curl web client against a loopback HTTP server and against files in temporary folders.
 * Each test calls get(), keeps the shared request it returns, polls it until it is done, and only
 * then reads its error, body and status. The HTTP tests share one fixture that holds the server
 * and a client, while the address tests make their own client and remove their own folder at the
 * end. The same file addresses also go through the engine's address functions, so that the client
 * and those functions are held to the same reading.
 */
#include "LoopbackHttpServer.h"
#include "engine/FileAddress.h"
#include "engine/FileRead.h"
#include "platform/CurlWebClient.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::WebOptions;
using engine::WebRequest;
using platform::CurlWebClient;

// Waits (bounded) for a request to finish; the bound only guards against a hung test.
void waitFor(const WebRequest& request) {
    // The 20 seconds lie well above the 5 second total that quick() sets, so a stalled request
    // should end with its own error before this wait gives up. A steady clock keeps changes of the
    // system time out of the bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test runs on after it.
    ASSERT_TRUE(request.isDone()) << "request never finished";
}

// Limits for a server on the same machine, short enough that a request nobody answers ends within
// the bound of waitFor().
WebOptions quick() {
    WebOptions o;
    o.connectTimeoutMs = 2000;
    o.totalTimeoutMs = 5000;
    return o;
}

struct HttpCase {
    std::string name;
    std::string path;
    WebOptions options;
    // 0 leaves the status unchecked.
    long status;
    std::string errorPart; // "" for success
    // Compared only when errorPart is empty; a failing case must have no bytes at all.
    std::string body;
};

class WebClientHttp : public testing::Test {
protected:
    // A proxy from the environment must not take the loopback requests.
    static void SetUpTestSuite() { ::setenv("no_proxy", "127.0.0.1,localhost", 1); }

    // Declared before the client and so destroyed after it: requests still open when a test ends
    // lose their client first, while the server is still there.
    LoopbackHttpServer server_;
    CurlWebClient client_;
};

TEST_F(WebClientHttp, AnswersStatusesLimitsAndRedirectsAsExpected) {
    WebOptions small = quick();
    small.maxBytes = 1000;
    WebOptions fewRedirects = quick();
    fewRedirects.maxRedirects = 3;
    // 300 ms instead of 5 seconds, so the case that waits for a timeout costs little time.
    WebOptions impatient = quick();
    impatient.totalTimeoutMs = 300;
    const std::vector<HttpCase> cases = {
        {"success", "/hello", quick(), 200, "", "Hello, world"},
        {"redirect followed", "/redirect", quick(), 200, "", "Hello, world"},
        {"not found", "/missing", quick(), 404, "HTTP/1.1 404 Not Found", ""},
        {"body over the cap, declared", "/big", small, 0, "size limit of 1000 bytes", ""},
        {"body over the cap, chunked", "/big-chunked", small, 0, "size limit of 1000 bytes", ""},
        {"redirect loop", "/loop", fewRedirects, 0, "redirects", ""},
        {"server never answers", "/silent", impatient, 0, "timed out", ""},
        {"redirect to a file address", "/to-file", quick(), 0, "file", ""},
    };
    std::vector<std::shared_ptr<WebRequest>> requests;
    // All are started before the first wait, so they can overlap, and each must keep its own
    // options and answer. The vector holds the handles, since a request released here would count
    // as dropped.
    for (const HttpCase& c : cases) {
        requests.push_back(client_.get(server_.url(c.path), c.options));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const HttpCase& c = cases[i];
        SCOPED_TRACE(c.name);
        waitFor(*requests[i]);
        const WebRequest& r = *requests[i];
        if (c.errorPart.empty()) {
            EXPECT_EQ(r.error(), "");
            EXPECT_EQ(r.text(), c.body);
        } else {
            // Only a part of the message is compared. The 404 case shows that an HTTP error status
            // is reported as an error and still leaves the status readable.
            EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << r.error();
            // A failed request hands out no partial body, even when the chunked one passes its cap
            // only after bytes have arrived.
            EXPECT_TRUE(r.bytes().empty());
        }
        if (c.status != 0) {
            EXPECT_EQ(r.status(), c.status);
        }
    }
}

// These are the two paths that fail under the 1000 byte cap above. Here maxBytes keeps its
// default, which must therefore leave room for kBigBodyBytes, whether the length is declared or
// the body comes in chunks.
TEST_F(WebClientHttp, LargeBodiesWithinTheCapArriveWhole) {
    auto plain = client_.get(server_.url("/big"), quick());
    auto chunked = client_.get(server_.url("/big-chunked"), quick());
    waitFor(*plain);
    waitFor(*chunked);
    EXPECT_EQ(plain->error(), "");
    EXPECT_EQ(plain->bytes().size(), LoopbackHttpServer::kBigBodyBytes);
    EXPECT_EQ(chunked->error(), "");
    EXPECT_EQ(chunked->bytes().size(), LoopbackHttpServer::kBigBodyBytes);
}

TEST_F(WebClientHttp, RequestsReleasedInFlightAndAClientDestroyedEarlyDoNotCrash) {
    for (int i = 0; i < 8; ++i) {
        client_.get(server_.url(i % 2 ? "/silent" : "/big-chunked"), quick()); // dropped at once
    }
    // Declared outside the block so that the request outlives the client that made it.
    std::shared_ptr<WebRequest> held;
    {
        CurlWebClient shortLived;
        held = shortLived.get(server_.url("/silent"), quick());
        shortLived.get(server_.url("/big-chunked"), quick());
    }
    // No waitFor() here: the client's destructor must already have finished the request.
    // "Cancelled" tells this apart from the 5 second timeout.
    ASSERT_TRUE(held->isDone());
    EXPECT_EQ(held->error(), "Cancelled");
    // The long-lived client still works after the drops.
    auto after = client_.get(server_.url("/hello"), quick());
    waitFor(*after);
    EXPECT_EQ(after->text(), "Hello, world");
}

TEST(WebClientAddresses, FileAddressesReadLocalFilesAsTheHostNamesThem) {
    const fs::path dir = fs::temp_directory_path() / ("dressup-web-" + std::to_string(::getpid()));
    fs::create_directories(dir / "My Pictures");
    const fs::path picture = dir / "My Pictures" / "beach day.jpg";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the client reads it.
    std::ofstream(picture, std::ios::binary) << "not really a jpeg";
    CurlWebClient client;
    // An address written by hand, with a raw blank, still finds its file.
    auto found = client.get("file:///" + picture.string(), quick());
    // The path is absolute and brings the third slash itself.
    auto missing = client.get("file://" + (dir / "none.png").string(), quick());
    waitFor(*found);
    waitFor(*missing);
    EXPECT_EQ(found->error(), "");
    EXPECT_EQ(found->text(), "not really a jpeg");
    // A file has no HTTP answer, so the status stays 0 on success as well as on failure.
    EXPECT_EQ(found->status(), 0);
    EXPECT_NE(missing->error(), "");
    EXPECT_EQ(missing->status(), 0);
    fs::remove_all(dir);
}

// Both clients read "file:" addresses by one rule (engine/FileAddress.h), the one libcurl has:
// the browser's, from the page's file system, and the desktop's, read by the client itself.
TEST(WebClientAddresses, FileAddressesNameTheFileTheDesktopClientReads) {
    const fs::path dir = fs::temp_directory_path() / ("dressup-addr-" + std::to_string(::getpid()));
    fs::create_directories(dir / "My Pictures");
    std::ofstream(dir / "My Pictures" / "beach day.jpg", std::ios::binary) << "beach";
    // The file that "x%41.png" must reach, %41 being the escape for "A".
    std::ofstream(dir / "xA.png", std::ios::binary) << "xA";
    const std::string d = dir.string();
    struct Case {
        std::string url;
        std::string path; // "" when the address names no local file
    };
    const std::vector<Case> cases = {
        {"file:///" + d + "/My Pictures/beach day.jpg", d + "/My Pictures/beach day.jpg"},
        {"file://" + d + "/My%20Pictures/beach%20day.jpg", d + "/My Pictures/beach day.jpg"},
        {"FILE://localhost" + d + "/x%41.png", d + "/xA.png"},
        {"file://" + d + "/xA.png?query#part", d + "/xA.png"},
        {"file://elsewhere" + d + "/xA.png", ""},
        {"file:" + d + "/xA.png", ""},
        {"https://example.test" + d + "/xA.png", ""},
    };
    CurlWebClient client;
    for (const Case& c : cases) {
        const auto path = engine::pathOfFileAddress(c.url);
        EXPECT_EQ(path.has_value(), !c.path.empty()) << c.url;
        if (path) {
            // The first address has four slashes, because d begins with one. Comparing canonical
            // forms keeps a doubled slash, or a link in the temporary path, from counting as a
            // difference.
            EXPECT_EQ(fs::weakly_canonical(*path), fs::weakly_canonical(c.path)) << c.url;
            auto read = client.get(c.url, quick());
            waitFor(*read);
            EXPECT_EQ(read->error(), "") << c.url;
            EXPECT_EQ(read->text(), engine::readRegularFile(c.path, 1024)) << c.url;
        }
    }
    EXPECT_FALSE(engine::pathOfFileAddress("file:///a%00b")) << "a NUL byte names no file";
    fs::remove_all(dir);
}

// A picked picture's path reaches that file and no other, whatever its name holds; a path that
// names no regular file is refused at once, and the client goes on serving the next request.
TEST(WebClientAddresses, AFileAddressReadsTheFileItNamesAndOnlyARegularOne) {
    const fs::path dir = fs::temp_directory_path() / ("dressup-web-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sub");
    // Each file holds its own name; "xA.png" is what "x%41.png" read as an escape would open.
    const std::vector<std::string> names = {"beach day.jpg", "a#b.png",     "what?.png",
                                            "x%41.png",      "xA.png",      "ü.png",
                                            "50%.png",       "a?b#c%2F.png"};
    for (const std::string& name : names)
        std::ofstream(dir / name, std::ios::binary) << name;
    // A link is followed: what counts is that its target is a regular file.
    fs::create_symlink(dir / "a#b.png", dir / "link.png");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so the
    // refusal must not depend on such an open.
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Making a device node usually needs privileges, so its case is added only where this
    // succeeded.
    const bool device = ::mknod((dir / "null.png").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;

    CurlWebClient client;
    struct Special {
        fs::path path;
        std::string refusal;
    };
    std::vector<Special> specials = {{fifo, "not a regular file (a FIFO)"},
                                     {dir / "sub", "not a regular file (a folder)"},
                                     {dir / "none.png", "No such file"}};
    if (device)
        specials.push_back({dir / "null.png", "not a regular file (a device)"});
    for (const Special& special : specials) {
        const std::string address = engine::fileAddress(special.path);
        auto refused = client.get(address, quick());
        waitFor(*refused);
        EXPECT_NE(refused->error().find(special.refusal), std::string::npos)
            << address << ": " << refused->error();
        EXPECT_TRUE(refused->bytes().empty()) << address;
    }
    for (const std::string& name : names) {
        const std::string address = engine::fileAddress(dir / name);
        // Left raw, "#" or "?" would end the path early: "a#b.png" would be read back as "a".
        EXPECT_EQ(address.find_first_of("#? "), std::string::npos) << address;
        // The percent sign must be escaped too: "x%41.png" has to travel as "x%2541.png", which
        // decoded once gives the name back instead of "xA.png".
        EXPECT_EQ(engine::pathOfFileAddress(address), dir / name) << address;
        auto found = client.get(address, quick());
        waitFor(*found);
        EXPECT_EQ(found->error(), "") << address;
        EXPECT_EQ(found->text(), name) << address;
    }
    auto linked = client.get(engine::fileAddress(dir / "link.png"), quick());
    waitFor(*linked);
    EXPECT_EQ(linked->text(), "a#b.png");
    // Whatever waits on the FIFO is let go before the folder goes.
    if (const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK); fd >= 0)
        ::close(fd);
    fs::remove_all(dir);
}

TEST(WebClientAddresses, FileAddressesAreReadBackByOneRule) {
    struct Row {
        std::string address;
        std::optional<fs::path> path;
    };
    // In the first row %C3%BC are the two UTF-8 bytes of "ü" and %25 is a percent sign, so
    // decoding works byte by byte.
    const Row rows[] = {
        {"file:///a%20b/%C3%BC%25.png", fs::path("/a b/ü%.png")},
        {"FILE://localhost/x.png", fs::path("/x.png")},
        {"file:///x.png?y", fs::path("/x.png")}, // a query is no part of the path
        {"file:///x.png#y", fs::path("/x.png")}, // nor a fragment
        {"file:///x%00.png", std::nullopt},      // a NUL byte
        {"file:///x%4", fs::path("/x%4")},       // a cut escape is taken as it is
        {"file:///x%zz", fs::path("/x%zz")},     // as is one that is not hexadecimal
        {"file://host/x.png", std::nullopt},
        {"http://host/x.png", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(engine::pathOfFileAddress(row.address), row.path) << row.address;
    // A relative path is not resolved against the working folder; it just gets the leading slash.
    EXPECT_EQ(engine::fileAddress("x"), "file:///x");
}

TEST(WebClientAddresses, OtherSchemesFinishAtOnceWithAnError) {
    CurlWebClient client;
    for (const std::string url :
         {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/", "javascript:alert(1)",
          "", "http:/missing-slash", "file:/etc/hostname", "scp://host/file"}) {
        auto r = client.get(url);
        // Checked without waiting: the refusal must be complete when get() returns.
        // "file:/etc/hostname" is refused for its single slash, although file addresses are
        // served.
        EXPECT_TRUE(r->isDone()) << url;
        EXPECT_NE(r->error().find("Unsupported address"), std::string::npos) << url;
    }
    EXPECT_EQ(CurlWebClient::allowedScheme("HTTPS://Example.test/"), "https");
    // The blank and the bytes of "ü" are escaped, while the existing %20 stays as it is, so an
    // address already escaped is not escaped twice.
    EXPECT_EQ(CurlWebClient::escapeForCurl("file:///a b/ü%20"), "file:///a%20b/%C3%BC%20");
}

} // namespace
