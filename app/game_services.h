#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The platform services every way of running the game starts the same way: the progress store in
// the data directory and the settings. Returns an error text, empty on success.
struct ServiceOptions {
    std::optional<std::filesystem::path> dataDir;  // --data-dir; else $RAILDUTY_DATA_DIR, else XDG
    std::filesystem::path contentDir = "content";
    // The desktop lets the player close ads; headless runs use the viewer of the settings.
    bool interactiveAds = false;
    std::uint64_t seed = 1;
};

std::string StartServices(const ServiceOptions& options);
void StopServices();
