#pragma once
#include <memory>
#include <string>

namespace verify {

// The connectivity address of a headless walk through the menus: a real HTTP server on a loopback
// port that answers a GET of "/" with 200, so that the menus' checks go over the network as they do
// for a player, without leaving the machine. "/silent" takes the request and never answers (until
// the server stops), like a network that swallows it.
class ConnectivityServer {
public:
    ConnectivityServer();
    ~ConnectivityServer();
    ConnectivityServer(const ConnectivityServer&) = delete;
    ConnectivityServer& operator=(const ConnectivityServer&) = delete;

    bool running() const;
    std::string Url() const;
    std::string SilentUrl() const;

    // An address on a loopback port where nothing listens: a check of it fails at once, as with
    // the network down.
    static std::string UnreachableUrl();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace verify
