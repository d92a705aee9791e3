#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the web client's tests. It answers a fixed set of
// paths (see the .cpp) and the replies a test sets for its own paths, and stops, closing every
// connection, when destroyed.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requestsServed() const { return served_; }

    // What a path set by the test answers: its status and body, after a delay (a slow server;
    // the wait ends early when the server stops).
    struct Reply {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    // Sets (or replaces) the reply of `path`; safe while requests are served.
    void setReply(const std::string& path, Reply reply);
    void removeReply(const std::string& path);
    // How many requests for `path` arrived.
    int requestsFor(const std::string& path) const;

    static constexpr std::size_t kBigBodyBytes = 1u << 20;

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> served_{0};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> counts_;
    std::condition_variable stopped_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
