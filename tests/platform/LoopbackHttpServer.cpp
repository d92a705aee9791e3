/*
 * Accepts connections on a loopback port and answers one request on each, using a thread per
 * connection. The accepting thread hands each socket to serve, which reads the request head,
 * counts the path and sends a reply set by the test or else a built-in one. The mutex guards the
 * replies, the counts and the list of threads, while the stop flag and the total are atomic.
 * Destruction raises the flag, wakes delayed replies and joins the threads before the listening
 * socket is closed.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// send may take only part of the data, so the loop continues from the offset reached. MSG_NOSIGNAL
// turns a closed connection into an error return, where SIGPIPE would end the test program.
void sendAll(int fd, const std::string& data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the client went away
        }
        off += static_cast<std::size_t>(n);
    }
}

// Each line in headers must bring its own line end, because the next "\r\n" is the blank line that
// starts the body. An empty string is fine.
std::string response(const std::string& status, const std::string& headers,
                     const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           headers + "\r\n" + body;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so servers can run side by side. getsockname then
    // tells which one it was.
    addr.sin_port = 0;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        throw std::runtime_error("loopback server: cannot listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last because it uses listenFd_ at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // Setting the flag under the mutex keeps a waiting reply from missing the wake-up between
        // testing the flag and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // The acceptor has to end first, since it adds to connections_ and the loop below must see the
    // final list.
    acceptor_.join();
    for (std::thread& t : connections_) {
        t.join();
    }
    ::close(listenFd_);
}

void LoopbackHttpServer::setReply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

void LoopbackHttpServer::removeReply(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The path then falls back to its built-in answer, or to 404 if it has none.
    replies_.erase(path);
}

int LoopbackHttpServer::requestsFor(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms limit makes the loop look at stopping_ again even when nobody connects.
        if (::poll(&p, 1, 20) <= 0) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        std::lock_guard lock(mutex_);
        // A thread per connection keeps a delayed or silent reply from holding up others. Finished
        // threads stay in the list until the destructor joins them, and the socket is closed here
        // however serve returns.
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// Paths:
//   /hello            200 with a short body
//   /missing          404 Not Found
//   /big              200 with a 1 MiB body and its Content-Length
//   /big-chunked      200 with a 1 MiB body in chunks, no Content-Length
//   /redirect         302 to /hello
//   /loop             302 to itself, for ever
//   /to-file          302 to a file address
//   /silent           reads the request and never answers
void LoopbackHttpServer::serve(int fd) {
    std::string request;
    char buffer[4096];
    // The head may arrive in several pieces, so reading goes on until its closing blank line. A
    // request body is not interpreted.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (stopping_ || ::poll(&p, 1, 20) < 0) {
            return;
        }
        if ((p.revents & POLLIN) == 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // For "GET /hello HTTP/1.1" start is 4 and the path is the text up to the next space. Escapes
    // and any query stay in it.
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    ++served_;
    std::optional<Reply> reply;
    {
        std::lock_guard lock(mutex_);
        ++counts_[path];
        // A reply set by the test wins over a built-in path. It is copied so that sending needs no
        // lock and setReply may replace it meanwhile.
        if (auto it = replies_.find(path); it != replies_.end())
            reply = it->second;
    }
    if (reply) {
        if (reply->delayMs > 0) {
            std::unique_lock lock(mutex_);
            // The wait releases the mutex, so other requests proceed. It returns true only when
            // the server is stopping, and then nothing is sent.
            if (stopped_.wait_for(lock, std::chrono::milliseconds(reply->delayMs),
                                  [this] { return stopping_.load(); }))
                return;
        }
        const std::string status =
            std::to_string(reply->status) + (reply->status < 400 ? " OK" : " Error");
        sendAll(fd, response(status, "Content-Type: application/octet-stream\r\n", reply->body));
        return;
    }
    if (path == "/hello") {
        sendAll(fd, response("200 OK", "Content-Type: text/plain\r\n", "Hello, world"));
    } else if (path == "/big") {
        sendAll(fd, response("200 OK", "", std::string(kBigBodyBytes, 'x')));
    } else if (path == "/big-chunked") {
        sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n");
        const std::string piece(16384, 'y');
        char size[16];
        // The chunk size is written in hexadecimal: 16384 becomes 4000. The 1048576 bytes make 64
        // such chunks, and the zero-length chunk afterwards ends the body.
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        for (std::size_t sent = 0; sent < kBigBodyBytes && !stopping_; sent += piece.size()) {
            sendAll(fd, size + piece + "\r\n");
        }
        sendAll(fd, "0\r\n\r\n");
    } else if (path == "/redirect") {
        sendAll(fd, response("302 Found", "Location: /hello\r\n", ""));
    } else if (path == "/loop") {
        sendAll(fd, response("302 Found", "Location: /loop\r\n", ""));
    } else if (path == "/to-file") {
        sendAll(fd, response("302 Found", "Location: file:///etc/hostname\r\n", ""));
    } else if (path == "/silent") {
        // The connection stays open without an answer until the client gives up or the server
        // stops; the destructor's notification ends this wait.
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [this] { return stopping_.load(); });
    } else {
        sendAll(fd, response("404 Not Found", "Content-Type: text/plain\r\n", "no such page"));
    }
}
