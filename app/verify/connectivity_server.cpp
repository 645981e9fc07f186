/*
 * Runs a small HTTP server on its own thread for checks that must cross a real socket. The
 * constructor registers the handlers, binds and waits for the thread to listen; the destructor
 * releases silent requests, stops the server and joins the thread. Handlers and destructor share a
 * flag guarded by a mutex.
 */
#include "app/verify/connectivity_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace verify {

struct ConnectivityServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = -1;
    std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
};

ConnectivityServer::ConnectivityServer() : impl_(std::make_unique<Impl>()) {
    impl_->server.Get(
        "/", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
    // The raw pointer stays valid because the destructor joins the server thread before the state
    // is freed.
    impl_->server.Get("/silent", [impl = impl_.get()](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(impl->mutex);
        // The predicate keeps a spurious wake-up from answering early.
        impl->stopping.wait(lock, [impl] { return impl->stopped; });
        response.set_content("late", "text/plain");
    });
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) return;
    impl_->thread = std::thread([server = &impl_->server] { server->listen_after_bind(); });
    // Callers may use the address as soon as construction ends, so wait for listening, at most 5
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!impl_->server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ConnectivityServer::~ConnectivityServer() {
    {
        // Setting the flag under the mutex prevents a handler from missing the wake-up between its
        // test and its wait.
        std::lock_guard lock(impl_->mutex);
        impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

bool ConnectivityServer::running() const { return impl_->port > 0 && impl_->server.is_running(); }

std::string ConnectivityServer::Url() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

std::string ConnectivityServer::SilentUrl() const { return Url() + "silent"; }

std::string ConnectivityServer::UnreachableUrl() {
    // A port the system hands out and takes back at once is free, and nothing listens on it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to choose a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd >= 0) {
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
    }
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
}

}  // namespace verify
