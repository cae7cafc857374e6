#pragma once
// A web server on 127.0.0.1 at a free port, running on its own thread for the length of a test.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace qn::testing {

struct LocalServer {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Routes are added before start().
    void start() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    std::string url(const std::string& path) const { return "http://" + host() + path; }
};

}  // namespace qn::testing
