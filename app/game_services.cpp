/*
 * Finds the content folder, and starts and stops the platform services around a run of the game.
 * StartServices opens the stores, then installs the settings and derives the content file limit
 * and the ad network's set-up from them. It returns an empty string on success and the settings
 * error otherwise.
 */
#include "app/game_services.h"

#include <cstdlib>

#include "engine/core/bounded_file.h"
#include "engine/core/log.h"
#include "platform/ads/ad_network.h"
#include "platform/assets/asset_loader.h"
#include "platform/os/screen.h"
#include "platform/settings/settings.h"
#include "platform/stores/stores.h"
#include "platform/web/web_request.h"

std::filesystem::path FindContentDir() {
    namespace fs = std::filesystem;
    // A non-empty variable wins outright, without a check that the folder exists.
    if (const char* dir = std::getenv("RAILDUTY_CONTENT_DIR"); dir && *dir) return dir;
    fs::path found = "content";
    std::error_code error;
    // The fallback replaces "content" only if it is itself a folder; with neither present, the
    // relative "content" is returned. The error_code overloads report failure as false instead of
    // throwing.
    if (!fs::is_directory(found, error) && fs::is_directory(RAILDUTY_SOURCE_CONTENT_DIR, error))
        found = RAILDUTY_SOURCE_CONTENT_DIR;
    return found;
}

std::string StartServices(const ServiceOptions& options) {
    // A store that cannot be opened says so once and leaves an in-memory store in use: play goes
    // on without saving rather than stopping.
    if (options.dataDir)
        platform::Stores::Open(*options.dataDir);
    else
        platform::Stores::OpenDefault();
    platform::SettingsResult settings = platform::LoadDefaultSettings(options.contentDir);
    if (!settings.ok()) return settings.message;
    platform::Settings::Install(*settings.settings);
    // Read, changed and written back, so that the other limits keep their values.
    engine::ContentLimits limits = engine::GetContentLimits();
    limits.maxFileBytes = static_cast<std::uintmax_t>(settings.settings->limits.contentFileBytes);
    engine::SetContentLimits(limits);

    const auto& network = settings.settings->adNetwork;
    platform::ads::NetworkConfig ads;
    ads.fill = network.fill;
    ads.seed = options.seed;
    ads.loadLatencySeconds = static_cast<float>(network.loadLatencySeconds);
    ads.adDurationSeconds = static_cast<float>(network.adDurationSeconds);
    ads.deviceId = settings.settings->ads.testDeviceId;
    switch (network.viewerAction) {
        case platform::AdViewerAction::Watch: ads.viewer = platform::ads::ViewerAction::WatchToEnd; break;
        case platform::AdViewerAction::CloseEarly: ads.viewer = platform::ads::ViewerAction::CloseBeforeReward; break;
        case platform::AdViewerAction::FailToShow: ads.viewer = platform::ads::ViewerAction::FailToShow; break;
    }
    // Comes after the switch so that it overrides the viewer action from the settings.
    if (options.interactiveAds) ads.viewer = platform::ads::ViewerAction::Interactive;
    platform::ads::AdNetwork::Reset(ads);
    return {};
}

// The stores close last, after web requests are aborted and the asset workers joined.
void StopServices() {
    platform::Screen::RestoreOnQuit();
    platform::WebRequest::AbortAll();
    platform::Assets::JoinWorkers();
    platform::Stores::Close();
}
