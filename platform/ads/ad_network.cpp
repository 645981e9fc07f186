/*
 * Simulates an ad network driven by frame ticks. Loads, shows and inspector visits are queued, and
 * their handlers run later from Tick, which finishes start-up, answers loads, advances what is on
 * screen and then opens requested shows. Requests are stamped with the number of the next Tick, so
 * none is answered inside the call that made it. One Network object holds the queues and the
 * single screen slot, and the AdNetwork functions at the end forward to it.
 */
#include "platform/ads/ad_network.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/core/log.h"
#include "platform/ads/network.h"

namespace platform::ads {
namespace detail {
namespace {

// Latencies and durations are summed from float frame times; without a little slack 30 frames of
// 1/60 s could fall short of half a second.
constexpr double kTimeSlack = 1e-6;

// NaN, infinity and negative values all become 0: such a latency means no wait, and such a frame
// time makes no time pass.
double NonNegative(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
}

NetworkConfig Sanitized(NetworkConfig config) {
    // Tested before clamping, because NaN would come out of std::clamp unchanged. So -0.2 becomes
    // 0, 1.5 becomes 1, and NaN or infinity becomes 0.
    config.fill = std::isfinite(config.fill) ? std::clamp(config.fill, 0.0, 1.0) : 0.0;
    config.loadLatencySeconds = static_cast<float>(NonNegative(config.loadLatencySeconds));
    config.initializeLatencySeconds = static_cast<float>(NonNegative(config.initializeLatencySeconds));
    config.adDurationSeconds = static_cast<float>(NonNegative(config.adDurationSeconds));
    config.viewerCloseAfterSeconds = static_cast<float>(NonNegative(config.viewerCloseAfterSeconds));
    return config;
}

// Ad unit ids come from settings files; anything outside this alphabet is a malformed request
// rather than something to pass on into response texts and logs.
bool WellFormedUnitId(const std::string& id) {
    if (id.empty() || id.size() > 256) return false;
    // Plain comparisons do not depend on the locale. One byte outside the set, such as a space or
    // part of a UTF-8 letter, fails the whole id.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == '/' || c == ':';
    });
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a code is added.
AdError Error(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::InvalidRequest: return {code, "Invalid request: the ad unit id is empty or malformed."};
        case AdErrorCode::NetworkError: return {code, "Network error."};
        case AdErrorCode::NoFill: return {code, "No fill."};
        case AdErrorCode::AdAlreadyUsed: return {code, "The ad has already been shown; load a new one."};
        case AdErrorCode::ScreenBusy: return {code, "Another ad is already on screen."};
        case AdErrorCode::PresentationFailed: return {code, "The ad could not be presented."};
        case AdErrorCode::NotInitialized: return {code, "The ad network has not been initialized."};
        case AdErrorCode::NotATestDevice: return {code, "The ad inspector opens on test devices only."};
    }
    return {code, "Unknown error."};
}

// Restores the flag even when a handler throws out of Tick.
class TickScope {
public:
    explicit TickScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~TickScope() { flag_ = false; }
    // A copy would clear the flag when destroyed, while the Tick it stands for was still running.
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

Network& Network::Get() {
    static Network network;
    return network;
}

Network::Network() { Reset({}); }

void Network::Reset(NetworkConfig config) {
    config_ = Sanitized(std::move(config));
    // MakeAd stamps each ad with this number, which tells ads from before a reset apart; Show and
    // OpenAd turn stale ones away.
    ++generation_;
    random_.seed(config_.seed);
    script_ = config_.scriptedLoads;
    scriptPosition_ = 0;
    requestConfiguration_ = {};
    pauseWhileShown_ = false;
    eventsOnMainThread_ = false;
    initialized_ = false;
    initializing_ = false;
    initializationCallbacks_.clear();
    loads_.clear();
    presentations_.clear();
    screen_.reset();
    // tick_ and lastPresentationId_ are left running. If a handler calls Reset, a new presentation
    // therefore cannot get the id that a step still in progress is checking.
    lastResponseId_ = 0;
}

// Unlike Reset, this leaves the random sequence, start-up, the screen and waiting loads alone; the
// script restarts from its first entry. Waiting loads keep the latency and outcome they were given
// when requested.
void Network::Configure(NetworkConfig config) {
    config_ = Sanitized(std::move(config));
    script_ = config_.scriptedLoads;
    scriptPosition_ = 0;
}

void Network::Trace(const std::string& line) const {
    if (config_.trace) engine::Debug::Log("ads: " + line);
}

// A handler run on the worker must not let an exception escape: leaving a thread's function that
// way calls std::terminate, whereas the direct call passes it on to the caller of Tick.
void Network::Deliver(const std::function<void()>& handler) {
    if (eventsOnMainThread_) {
        handler();
        return;
    }
    // Off the caller's thread, as a network would deliver, but Tick waits for it so that no two
    // handlers ever run at once and nothing outlives the frame.
    std::thread worker(handler);
    // Joining also makes the handler's writes visible here, so the calling step can check the
    // state it changed without a lock.
    worker.join();
}

bool Network::IsTestDevice() const {
    const auto listed = [this](std::string_view id) {
        const auto& ids = requestConfiguration_.testDeviceIds;
        return !id.empty() && std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    // Being a simulator is not enough: kSimulatorDeviceId must itself be in the configured list.
    return listed(config_.deviceId) || (config_.simulator && listed(kSimulatorDeviceId));
}

// --- start-up ---

void Network::Initialize(InitializationCallback onCompleted) {
    // Calls made while start-up is running join it: they share its countdown and are answered
    // together, in the order they came.
    if (!initializing_) {
        initializing_ = true;
        initializationFirstTick_ = tick_ + 1;
        // Once initialized, a further call has no latency to wait for, but its answer still comes
        // from the next Tick.
        initializationSecondsLeft_ = initialized_ ? 0.0 : config_.initializeLatencySeconds;
    }
    initializationCallbacks_.push_back(std::move(onCompleted));
}

void Network::CompleteInitialization(double dt) {
    if (!initializing_ || initializationFirstTick_ > tick_) return;
    initializationSecondsLeft_ -= dt;
    // The first Tick's frame already counts: 0.5 s at 1/60 s a frame is over on the 30th Tick,
    // even if rounding leaves a tiny remainder.
    if (initializationSecondsLeft_ > kTimeSlack) return;

    // Cleared before the callbacks run, so that one calling Initialize again starts a new round
    // instead of joining the finished one.
    initializing_ = false;
    initialized_ = true;
    std::optional<InitializationStatus> status;
    // Without this setting the callbacks still run, but receive an empty optional.
    if (config_.reportInitializationStatus) {
        std::map<std::string, AdapterStatus> adapters;
        for (const auto& adapter : config_.adapters) adapters[adapter.name] = {adapter.state, adapter.description};
        status.emplace(std::move(adapters));
    }
    Trace("initialized");
    // Taken out of the member first, as a callback may add to that list while this one is being
    // walked.
    auto callbacks = std::move(initializationCallbacks_);
    initializationCallbacks_.clear();
    for (auto& callback : callbacks)
        if (callback) Deliver([&] { callback(status); });
}

// --- loads ---

LoadOutcome Network::NextOutcome() {
    // The script goes first, and draws begin once it is used up. A scripted outcome takes no
    // random number, so it does not shift later draws.
    if (scriptPosition_ < script_.size()) return script_[scriptPosition_++];
    // 53 random bits to a double in [0, 1): exact across standard libraries, unlike the
    // distributions, so a seed gives the same run everywhere.
    const double draw = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    // The draw can be 0 but not 1, so a fill of 0 never fills and a fill of 1 always does.
    return draw < config_.fill ? LoadOutcome::Fill : LoadOutcome::NoFill;
}

std::string Network::FillingAdapter() const {
    // The first Ready adapter in configured order wins; an empty result makes Load answer with no
    // fill.
    for (const auto& adapter : config_.adapters)
        if (adapter.state == AdapterState::Ready) return adapter.name;
    return {};
}

// The outcome and the test-device mark are settled here and only told after the latency, so later
// changes to the script, the fill or the device list do not touch a load that is already waiting.
void Network::Load(AdKind kind, std::string adUnitId, LoadDelivery deliver) {
    PendingLoad load{kind, std::move(adUnitId), tick_ + 1,         config_.loadLatencySeconds, std::nullopt, false,
                     {},   IsTestDevice(),      std::move(deliver)};
    // A malformed id takes no outcome, so the script and the random sequence stay where they are.
    if (!WellFormedUnitId(load.adUnitId)) {
        load.error = Error(AdErrorCode::InvalidRequest);
    } else {
        switch (NextOutcome()) {
            case LoadOutcome::Fill:
                load.adapterName = FillingAdapter();
                load.filled = !load.adapterName.empty();
                if (!load.filled) load.error = Error(AdErrorCode::NoFill);
                break;
            case LoadOutcome::NoFill: load.error = Error(AdErrorCode::NoFill); break;
            case LoadOutcome::NetworkError: load.error = Error(AdErrorCode::NetworkError); break;
            // Neither an ad nor an error: the receiver gets null for the one and an empty optional
            // for the other.
            case LoadOutcome::Empty: break;
        }
    }
    Trace(fmt::format("load {} '{}' requested", load.kind, load.adUnitId));
    loads_.push_back(std::move(load));
}

std::shared_ptr<FullScreenAd> Network::MakeAd(const PendingLoad& load) {
    // Numbers follow the order of answers, not of requests, and only filled loads take one: the
    // first after a reset is resp-000001.
    AdSeed seed{load.adUnitId,
                {fmt::format("resp-{:06}", ++lastResponseId_), load.adUnitId, load.adapterName, load.testAd},
                config_.paid,
                config_.reward,
                generation_};
    if (load.kind == AdKind::Interstitial) return std::make_shared<InterstitialAd>(ConstructionKey{}, std::move(seed));
    // Whatever is not Interstitial becomes a rewarded ad, so a new kind needs its own branch
    // before this.
    return std::make_shared<RewardedAd>(ConstructionKey{}, std::move(seed));
}

void Network::CompleteLoads(double dt) {
    // Due loads leave loads_ before any handler runs, since a handler that asks for another load
    // changes that vector.
    std::vector<PendingLoad> due;
    for (auto it = loads_.begin(); it != loads_.end();) {
        if (it->firstTick <= tick_) it->secondsLeft -= dt;
        if (it->firstTick <= tick_ && it->secondsLeft <= kTimeSlack) {
            due.push_back(std::move(*it));
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& load : due) {
        std::shared_ptr<FullScreenAd> ad = load.filled ? MakeAd(load) : nullptr;
        Trace(fmt::format("load {} '{}' answered: {}", load.kind, load.adUnitId,
                          ad           ? "ad"
                          : load.error ? load.error->message
                                       : "nothing"));
        // The loop drops its own reference afterwards, so the receiver has to keep the pointer if
        // it wants the ad.
        if (load.deliver) Deliver([&] { load.deliver(ad, load.error); });
    }
}

// --- shows and the inspector ---

void Network::Show(const std::shared_ptr<FullScreenAd>& ad, RewardCallback onReward) {
    if (ad->destroyed_ || ad->Stale()) {
        Trace(fmt::format("show of a destroyed {} ad ignored", ad->kind_));
        return;
    }
    PendingPresentation request{tick_ + 1, ad, std::move(onReward), nullptr, std::nullopt};
    // Not reported on the spot: the failure travels with the request and is raised by OpenAd in a
    // later Tick.
    if (ad->used_) request.failure = Error(AdErrorCode::AdAlreadyUsed);
    // Marked on request rather than on opening, so a second Show is refused even while the first
    // still waits. A show that then fails has used the ad up as well.
    ad->used_ = true;
    presentations_.push_back(std::move(request));
}

void Network::OpenAdInspector(InspectorCallback onClosed) {
    // The null ad is what marks an inspector request in OpenRequested. Its conditions are checked
    // on opening, against the state at that time.
    presentations_.push_back({tick_ + 1, nullptr, nullptr, std::move(onClosed), std::nullopt});
}

void Network::Destroyed(const FullScreenAd& ad) {
    if (screen_ && screen_->ad.get() == &ad) {
        Trace(fmt::format("{} ad destroyed while on screen", ad.kind_));
        // Frees the screen without raising OnClosed; a reward not yet earned is lost.
        screen_.reset();
    }
    // Its pending shows are skipped when their turn comes: erasing them here could pull the
    // request out from under a Tick that is delivering it.
}

void Network::OpenRequested() {
    // Requests open in the order they were made. If two are due together, the second fails as busy
    // unless the first has failed or left the screen by then.
    std::vector<PendingPresentation> due;
    for (auto it = presentations_.begin(); it != presentations_.end();) {
        if (it->firstTick <= tick_) {
            due.push_back(std::move(*it));
            it = presentations_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& request : due) {
        if (request.ad)
            OpenAd(request);
        else
            OpenInspector(request);
    }
}

void Network::OpenAd(PendingPresentation& request) {
    const auto ad = request.ad;
    // Checked again because the ad may have been destroyed, or the network reset, since Show; no
    // event is raised then.
    if (ad->destroyed_ || ad->Stale()) return;

    // The first cause found is the one reported: already used, then a busy screen, then the
    // configured failure.
    std::optional<AdError> failure = request.failure;
    if (!failure && screen_) failure = Error(AdErrorCode::ScreenBusy);
    if (!failure && config_.viewer == ViewerAction::FailToShow) failure = Error(AdErrorCode::PresentationFailed);
    if (failure) {
        Trace(fmt::format("{} ad failed to open: {}", ad->kind_, failure->message));
        Deliver([&] { ad->OnFailedToOpen.Raise(*failure); });
        return;
    }

    Presentation shown{++lastPresentationId_,
                       tick_,
                       ad->kind_ == AdKind::Rewarded ? ScreenContent::Rewarded : ScreenContent::Interstitial,
                       ad,
                       std::move(request.onReward),
                       nullptr};
    shown.durationSeconds = config_.adDurationSeconds;
    shown.testAd = ad->seed_.response.testAd;
    // Each presentation has its own id, so StillOnScreen can tell this one from another that a
    // handler may have caused to replace it.
    const auto id = shown.id;
    screen_ = std::move(shown);
    Trace(fmt::format("{} ad '{}' opened", ad->kind_, ad->AdUnitId()));

    // A handler may destroy the ad or close it; each step checks it is still up.
    Deliver([&] { ad->OnOpened.Raise(); });
    if (!StillOnScreen(id)) return;
    Deliver([&] { ad->OnImpressionRecorded.Raise(); });
    if (!StillOnScreen(id)) return;
    const AdValue paid = ad->seed_.paid;
    Deliver([&] { ad->OnPaid.Raise(paid); });
    if (!StillOnScreen(id)) return;
    if (config_.viewerClicks) Deliver([&] { ad->OnClicked.Raise(); });
}

void Network::OpenInspector(PendingPresentation& request) {
    std::optional<AdError> failure;
    if (!initialized_)
        failure = Error(AdErrorCode::NotInitialized);
    else if (!IsTestDevice())
        failure = Error(AdErrorCode::NotATestDevice);
    else if (screen_)
        failure = Error(AdErrorCode::ScreenBusy);
    if (failure) {
        Trace("inspector failed to open: " + failure->message);
        // The closed callback serves both outcomes: it gets an error here, and an empty optional
        // from CloseScreen after a normal visit.
        if (request.onInspectorClosed) Deliver([&] { request.onInspectorClosed(failure); });
        return;
    }
    Presentation shown{
        ++lastPresentationId_, tick_, ScreenContent::Inspector, nullptr, nullptr, std::move(request.onInspectorClosed)};
    // The inspector has no countdown, so Screen reports 0 seconds left for it from the start.
    shown.countdownOver = true;
    shown.testAd = true;
    screen_ = std::move(shown);
    Trace("inspector opened");
}

// The caller must know that something is on screen, as screen_ is dereferenced without a check.
void Network::CloseScreen() {
    // Off the screen before the handlers run, so that a closed handler can show the next ad.
    Presentation closed = std::move(*screen_);
    screen_.reset();
    if (closed.content == ScreenContent::Inspector) {
        Trace("inspector closed");
        if (closed.onInspectorClosed) Deliver([&] { closed.onInspectorClosed(std::nullopt); });
        return;
    }
    Trace(fmt::format("{} ad '{}' closed{}", closed.ad->kind_, closed.ad->AdUnitId(),
                      closed.rewardEarned ? " after the reward" : ""));
    if (!closed.ad->destroyed_) Deliver([&] { closed.ad->OnClosed.Raise(); });
}

void Network::AdvanceScreen(double dt) {
    // What opened in this Tick starts counting in the next one.
    if (!screen_ || screen_->openedTick >= tick_) return;
    const auto id = screen_->id;

    if (screen_->content == ScreenContent::Inspector) {
        // Nothing to look at headless: the inspector closes on its first frame up.
        if (screen_->closeRequested || config_.viewer != ViewerAction::Interactive) CloseScreen();
        return;
    }

    // A copy of the pointer: a handler that destroys the ad also empties screen_, and the ad must
    // outlive the event it is raising.
    const auto ad = screen_->ad;
    // The screen is checked before each click, as a click handler may take the ad down. Clicks
    // that a handler asks for are served in this same loop.
    while (StillOnScreen(id) && screen_->clickRequests > 0) {
        --screen_->clickRequests;
        Deliver([&] { ad->OnClicked.Raise(); });
    }
    if (!StillOnScreen(id)) return;
    // A close request comes before this frame's time is added, so a rewarded ad closed during its
    // countdown earns nothing, even if this frame would have completed it.
    if (screen_->closeRequested) {
        CloseScreen();
        return;
    }
    if (screen_->countdownOver) return;  // interactive: waiting for the close button

    screen_->elapsedSeconds += dt;
    const bool over = screen_->elapsedSeconds + kTimeSlack >= screen_->durationSeconds;
    // A 30 s ad with a close after 5 s goes at 5 s; a 3 s ad goes at 3 s. Either way it closes
    // before the reward step below.
    if (config_.viewer == ViewerAction::CloseBeforeReward &&
        (over || screen_->elapsedSeconds + kTimeSlack >= config_.viewerCloseAfterSeconds)) {
        CloseScreen();
        return;
    }
    if (!over) return;

    // Set before the reward is given: an interactive ad stays up afterwards, and this flag keeps
    // later Ticks from rewarding it again.
    screen_->countdownOver = true;
    if (ad->kind_ == AdKind::Rewarded) {
        screen_->rewardEarned = true;
        // Copied because the handler may destroy the ad, which empties screen_ and the callback
        // stored in it.
        const auto onReward = screen_->onReward;
        const Reward reward = ad->seed_.reward;
        if (onReward) Deliver([&] { onReward(reward); });
        if (!StillOnScreen(id)) return;
    }
    if (config_.viewer != ViewerAction::Interactive) CloseScreen();
}

std::optional<OnScreen> Network::Screen() const {
    if (!screen_) return std::nullopt;
    OnScreen view;
    view.content = screen_->content;
    if (screen_->ad) view.adUnitId = screen_->ad->AdUnitId();
    view.durationSeconds = static_cast<float>(screen_->durationSeconds);
    view.secondsLeft = static_cast<float>(std::max(0.0, screen_->durationSeconds - screen_->elapsedSeconds));
    // The slack can end the countdown with a tiny remainder, which is shown as exactly 0.
    if (screen_->countdownOver) view.secondsLeft = 0.0f;
    view.countdownOver = screen_->countdownOver;
    view.rewardEarned = screen_->rewardEarned;
    view.testAd = screen_->testAd;
    return view;
}

bool Network::CloseShownAd() {
    if (!screen_) return false;
    // Only a request: the next Tick that advances this screen closes it, so true means asked, not
    // closed.
    screen_->closeRequested = true;
    return true;
}

bool Network::ClickShownAd() {
    // The inspector has no ad, so there is nothing to click on it.
    if (!screen_ || !screen_->ad) return false;
    ++screen_->clickRequests;
    return true;
}

void Network::Tick(float unscaledDeltaSeconds) {
    // A handler that pumps the network would deliver events inside events.
    if (inTick_) return;
    TickScope scope(inTick_);
    // Raised first: requests made before this call carry this number and are now due, while those
    // made by handlers during it carry the next.
    ++tick_;
    const double dt = NonNegative(unscaledDeltaSeconds);
    CompleteInitialization(dt);
    CompleteLoads(dt);
    // Runs before OpenRequested, so an ad that closes now frees the screen for a show already
    // waiting. A show asked for by its closed handler waits for the next Tick.
    AdvanceScreen(dt);
    OpenRequested();
}

}  // namespace detail

using detail::Network;

void AdNetwork::Initialize(InitializationCallback onCompleted) { Network::Get().Initialize(std::move(onCompleted)); }
bool AdNetwork::IsInitialized() { return Network::Get().IsInitialized(); }
void AdNetwork::SetRequestConfiguration(RequestConfiguration configuration) {
    Network::Get().SetRequestConfiguration(std::move(configuration));
}
RequestConfiguration AdNetwork::GetRequestConfiguration() { return Network::Get().GetRequestConfiguration(); }
void AdNetwork::SetPauseAppWhileAdShown(bool pause) { Network::Get().SetPauseAppWhileAdShown(pause); }
bool AdNetwork::IsAppPausedByAd() { return Network::Get().IsAppPausedByAd(); }
void AdNetwork::SetRaiseEventsOnMainThread(bool onMainThread) {
    Network::Get().SetRaiseEventsOnMainThread(onMainThread);
}
bool AdNetwork::RaisesEventsOnMainThread() { return Network::Get().RaisesEventsOnMainThread(); }
void AdNetwork::OpenAdInspector(InspectorCallback onClosed) { Network::Get().OpenAdInspector(std::move(onClosed)); }
void AdNetwork::Tick(float unscaledDeltaSeconds) { Network::Get().Tick(unscaledDeltaSeconds); }
std::optional<OnScreen> AdNetwork::Screen() { return Network::Get().Screen(); }
bool AdNetwork::CloseShownAd() { return Network::Get().CloseShownAd(); }
bool AdNetwork::ClickShownAd() { return Network::Get().ClickShownAd(); }
bool AdNetwork::IsTestDevice() { return Network::Get().IsTestDevice(); }
int AdNetwork::PendingLoads() { return Network::Get().PendingLoads(); }
void AdNetwork::Reset(NetworkConfig config) { Network::Get().Reset(std::move(config)); }
void AdNetwork::Configure(NetworkConfig config) { Network::Get().Configure(std::move(config)); }
NetworkConfig AdNetwork::Config() { return Network::Get().Config(); }

}  // namespace platform::ads
