#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/ad_types.h"
#include "platform/ads/network_config.h"

namespace platform::ads {

using InitializationCallback = std::function<void(std::optional<InitializationStatus> status)>;
using InspectorCallback = std::function<void(std::optional<AdError> error)>;

enum class ScreenContent { Interstitial, Rewarded, Inspector };

// What covers the app right now, for a front end to draw.
struct OnScreen {
    ScreenContent content = ScreenContent::Interstitial;
    std::string adUnitId;  // empty for the inspector
    float durationSeconds = 0.0f;
    float secondsLeft = 0.0f;  // the countdown; 0 once it is over
    bool countdownOver = false;
    bool rewardEarned = false;  // rewarded ads only
    bool testAd = false;        // draw a "test ad" mark
};

// The local ad network, one per process. All of it is used on the main thread. It reads no clock:
// the runtime calls Tick once a frame with unscaled time, and every answer (start-up, loads, the
// events of shown ads, the inspector) is delivered from inside Tick. Anything asked for, even from
// inside a handler, is first looked at in the next Tick.
class AdNetwork {
public:
    // Log lines name the network by this, e.g. "Railduty Ads Initializing.".
    static constexpr std::string_view kProductName = "Railduty Ads";

    // Completes after initializeLatencySeconds with the adapters of the configuration (or without
    // a status, when so configured). Asking again once started completes again, at the next Tick.
    static void Initialize(InitializationCallback onCompleted);
    static bool IsInitialized();

    static void SetRequestConfiguration(RequestConfiguration configuration);
    static RequestConfiguration GetRequestConfiguration();

    // While an ad or the inspector covers the app, IsAppPausedByAd() tells the runtime to hold the
    // game (its audio and scaled time).
    static void SetPauseAppWhileAdShown(bool pause);
    static bool IsAppPausedByAd();

    // Off (the default), every handler runs on a short-lived network thread while Tick waits for
    // it; on, handlers run directly on the thread that calls Tick.
    static void SetRaiseEventsOnMainThread(bool onMainThread);
    static bool RaisesEventsOnMainThread();

    // The diagnostic screen. Opens on a started network and a test device only; onClosed gets an
    // error when it could not open, none when it was closed.
    static void OpenAdInspector(InspectorCallback onClosed);

    // --- the runtime's side ---
    static void Tick(float unscaledDeltaSeconds);
    static std::optional<OnScreen> Screen();
    // The viewer's buttons. Acted on in the next Tick; false when nothing is on screen.
    // Closing before the countdown is over forfeits the reward.
    static bool CloseShownAd();
    static bool ClickShownAd();
    static bool IsTestDevice();
    static int PendingLoads();

    // --- set-up ---
    // A new network: everything asked for so far is dropped, ads made before become inert, the
    // options are back to their defaults and the fill draws restart from config.seed.
    static void Reset(NetworkConfig config = {});
    // Changes the behaviour from the next load or show on; keeps what is pending.
    static void Configure(NetworkConfig config);
    static NetworkConfig Config();
};

}  // namespace platform::ads
