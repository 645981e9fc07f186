/*
 * Lets a test meet an answer, a stall or a refused connection without any outside network. The
 * server runs on its own thread for as long as the object lives: the constructor returns once it
 * is running, and the destructor frees held requests before it stops the server and joins the
 * thread.
 */
#pragma once
// A real HTTP server on a loopback port for tests of the connectivity check: "/" answers 200,
// "/hang" never answers until the server stops. ClosedPortUrl() names a port where nothing listens.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // The lock is given up while waiting, so several held requests and the destructor can
            // all get at the flag. After 60 s the request is answered even without a release.
            released_.wait_for(lock, std::chrono::seconds(60), [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            // Set under the lock and before stop(), or the join could wait for a held request to
            // run out its 60 s.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    // The handlers and the thread keep a pointer to this object, so it must not be copied.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Needs no server object. Binding to port 0 gets a free port from the system, getsockname
    // reads its number, and closing the socket leaves nobody listening there.
    static std::string ClosedPortUrl() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

}  // namespace test_support
