/*
 * Declares the single object that holds pending loads, pending presentations and whatever is on
 * screen. Requests are queued with the tick from which they count, and Tick moves start-up, loads
 * and the screen forward. The ad classes reach it through Get, and hand themselves over as shared
 * pointers so that a queued or shown ad stays alive. The generation number ties each ad to the
 * network state that made it.
 */
#pragma once
// The network's state behind AdNetwork and the ad classes. Not for use outside platform/ads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/ad_network.h"
#include "platform/ads/full_screen_ad.h"

namespace platform::ads::detail {

using LoadDelivery = std::function<void(std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error)>;

class Network {
public:
    static Network& Get();

    void Reset(NetworkConfig config);
    void Configure(NetworkConfig config);
    const NetworkConfig& Config() const { return config_; }
    std::uint64_t Generation() const { return generation_; }

    void Initialize(InitializationCallback onCompleted);
    bool IsInitialized() const { return initialized_; }
    void SetRequestConfiguration(RequestConfiguration configuration) {
        requestConfiguration_ = std::move(configuration);
    }
    const RequestConfiguration& GetRequestConfiguration() const { return requestConfiguration_; }
    void SetPauseAppWhileAdShown(bool pause) { pauseWhileShown_ = pause; }
    // Both parts are needed: with the option off the app is not held even under an ad. The
    // inspector counts too, since it also occupies screen_.
    bool IsAppPausedByAd() const { return pauseWhileShown_ && screen_.has_value(); }
    void SetRaiseEventsOnMainThread(bool onMainThread) { eventsOnMainThread_ = onMainThread; }
    bool RaisesEventsOnMainThread() const { return eventsOnMainThread_; }
    bool IsTestDevice() const;

    void Load(AdKind kind, std::string adUnitId, LoadDelivery deliver);
    void Show(const std::shared_ptr<FullScreenAd>& ad, RewardCallback onReward);
    void Destroyed(const FullScreenAd& ad);
    void OpenAdInspector(InspectorCallback onClosed);

    void Tick(float unscaledDeltaSeconds);
    std::optional<OnScreen> Screen() const;
    bool CloseShownAd();
    bool ClickShownAd();
    int PendingLoads() const { return static_cast<int>(loads_.size()); }

private:
    Network();

    struct PendingLoad {
        AdKind kind;
        std::string adUnitId;
        // Number of the earliest tick that may work on this load, so that one requested inside a
        // handler waits for the next Tick.
        std::uint64_t firstTick;
        double secondsLeft;
        std::optional<AdError> error;  // decided at the request, so the draws follow call order
        bool filled = false;
        std::string adapterName;
        bool testAd = false;
        LoadDelivery deliver;
    };

    // A show or an inspector request, waiting for the next Tick.
    struct PendingPresentation {
        std::uint64_t firstTick;
        std::shared_ptr<FullScreenAd> ad;  // none: the inspector
        RewardCallback onReward;
        InspectorCallback onInspectorClosed;
        // Kept with the request so that the failure is reported from Tick, not from inside the
        // call that asked.
        std::optional<AdError> failure;  // already known to fail when asked
    };

    struct Presentation {
        // Tells this presentation from a later one, even if both show the same kind of content.
        std::uint64_t id;
        std::uint64_t openedTick;
        ScreenContent content;
        std::shared_ptr<FullScreenAd> ad;  // the network keeps a shown ad alive until it closes
        RewardCallback onReward;
        InspectorCallback onInspectorClosed;
        double durationSeconds = 0.0;
        double elapsedSeconds = 0.0;
        bool countdownOver = false;
        bool rewardEarned = false;
        bool testAd = false;
        bool closeRequested = false;
        // A count, not a flag, so that several clicks between two ticks are not merged into one.
        int clickRequests = 0;
    };

    // Takes a callable without arguments, so every kind of event can go through the same choice of
    // thread; callers bind the arguments first.
    void Deliver(const std::function<void()>& handler);
    void Trace(const std::string& line) const;
    // Handlers can destroy the ad or reset the network, so code that goes on after one must ask
    // again. If presentation 4 has given way to 5, the answer for 4 is false; an empty screen_
    // also gives false.
    bool StillOnScreen(std::uint64_t presentationId) const { return screen_ && screen_->id == presentationId; }

    void CompleteInitialization(double dt);
    void CompleteLoads(double dt);
    void AdvanceScreen(double dt);
    void OpenRequested();
    void OpenAd(PendingPresentation& request);
    void OpenInspector(PendingPresentation& request);
    void CloseScreen();

    std::shared_ptr<FullScreenAd> MakeAd(const PendingLoad& load);
    LoadOutcome NextOutcome();
    std::string FillingAdapter() const;

    NetworkConfig config_;
    // Starts at 1 while a default AdSeed holds 0, so a seed whose generation was never filled in
    // counts as stale.
    std::uint64_t generation_ = 1;
    std::mt19937_64 random_;
    std::vector<LoadOutcome> script_;
    std::size_t scriptPosition_ = 0;

    RequestConfiguration requestConfiguration_;
    bool pauseWhileShown_ = false;
    bool eventsOnMainThread_ = false;

    bool initialized_ = false;
    bool initializing_ = false;
    std::uint64_t initializationFirstTick_ = 0;
    double initializationSecondsLeft_ = 0.0;
    // A list, because several callers may ask before start-up is over.
    std::vector<InitializationCallback> initializationCallbacks_;

    std::vector<PendingLoad> loads_;
    std::vector<PendingPresentation> presentations_;
    // Empty when nothing covers the app; an ad and the inspector can't be up together, as they
    // share this one slot.
    std::optional<Presentation> screen_;

    std::uint64_t tick_ = 0;
    std::uint64_t lastPresentationId_ = 0;
    std::uint64_t lastResponseId_ = 0;
    bool inTick_ = false;
};

}  // namespace platform::ads::detail
