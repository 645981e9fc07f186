#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_types.h"

namespace platform::ads {

// What the viewer does with a shown ad.
enum class ViewerAction {
    WatchToEnd,         // the countdown runs out: reward (rewarded ads), then closed
    CloseBeforeReward,  // closed after viewerCloseAfterSeconds, before the countdown ends: no reward
    FailToShow,         // the ad never opens: failed-to-open
    Interactive,        // a front end acts: CloseShownAd / ClickShownAd; the ad stays up after the
                        // countdown (reward earned) until it is closed
};

// How one load ends, when scripted instead of drawn against the fill rate.
enum class LoadOutcome {
    Fill,          // an ad
    NoFill,        // an error: no fill
    NetworkError,  // an error: network
    Empty,         // neither an ad nor an error
};

struct AdapterSetting {
    std::string name;
    AdapterState state = AdapterState::Ready;
    std::string description;
};

// How the local network behaves. Every outcome a game can meet is reachable from here, so tests
// and headless runs script them; the desktop front end uses ViewerAction::Interactive.
struct NetworkConfig {
    double fill = 1.0;                       // share of loads that succeed, 0..1
    std::uint64_t seed = 1;                  // the fill draws: same seed, same sequence of outcomes
    std::vector<LoadOutcome> scriptedLoads;  // consumed first, one per load, before any draw

    float loadLatencySeconds = 0.5f;  // from the request to its completion
    float initializeLatencySeconds = 0.0f;
    float adDurationSeconds = 5.0f;  // the countdown of a shown ad

    ViewerAction viewer = ViewerAction::WatchToEnd;
    float viewerCloseAfterSeconds = 1.0f;  // CloseBeforeReward: when the viewer closes the ad
    bool viewerClicks = false;             // headless viewer clicks every ad as soon as it opens

    std::string deviceId;    // this device's id, for the test-device list
    bool simulator = false;  // this device counts as the simulator

    // Start-up reports these adapters; loads are served by the first Ready one, and with none
    // Ready every load ends in no fill.
    std::vector<AdapterSetting> adapters = {{"HouseAdapter", AdapterState::Ready, "Serves the game's own house ads."}};
    bool reportInitializationStatus = true;  // false: start-up completes without a status

    AdValue paid = {1500, "USD", AdValuePrecision::Estimated};  // per impression
    Reward reward = {"reward", 1.0};

    bool trace = false;  // log what the network does to the engine's log ("ads: ...")
};

std::string_view ToString(ViewerAction action);
std::string_view ToString(LoadOutcome outcome);
// The names a settings file uses: "watch", "close-early", "fail-to-show", "interactive".
std::optional<ViewerAction> ParseViewerAction(std::string_view text);
// "fill", "no-fill", "network-error", "empty".
std::optional<LoadOutcome> ParseLoadOutcome(std::string_view text);

}  // namespace platform::ads
