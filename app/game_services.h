#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The platform services every way of running the game starts the same way: the progress store in
// the data directory and the settings. Returns an error text, empty on success.
// The shipped content: $RAILDUTY_CONTENT_DIR, else ./content, else the content/ of the source
// tree the game was built from (so build/app/railduty works from any directory). The runtime is
// given it as RuntimeOptions::contentRoot.
std::filesystem::path FindContentDir();

struct ServiceOptions {
    std::optional<std::filesystem::path> dataDir;  // --data-dir; else $RAILDUTY_DATA_DIR, else XDG
    std::filesystem::path contentDir = FindContentDir();
    // The desktop lets the player close ads; headless runs use the viewer of the settings.
    bool interactiveAds = false;
    std::uint64_t seed = 1;
};

std::string StartServices(const ServiceOptions& options);
void StopServices();

// Starts the services for as long as it lives; stops them (restoring the screen sleep setting,
// ending web requests, closing the store) when it goes.
class ServicesSession {
public:
    explicit ServicesSession(const ServiceOptions& options) : error_(StartServices(options)) {}
    ~ServicesSession() {
        if (error_.empty()) StopServices();
    }
    ServicesSession(const ServicesSession&) = delete;
    ServicesSession& operator=(const ServicesSession&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
};
