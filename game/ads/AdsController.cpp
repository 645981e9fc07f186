#include "game/ads/AdsController.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/runtime/runtime.h"
#include "game/ads/ad_network_ticker.h"
#include "game/ads/rewarded_load.h"
#include "game/ads/rewarded_placement.h"
#include "platform/os/screen.h"
#include "platform/settings/settings.h"

using namespace platform::ads;

engine::Ref<AdsController> AdsController::instance;
bool AdsController::_isInitialized = false;

namespace {

const platform::Settings::Ads& AdSettings() { return platform::Settings::Current().ads; }

// The placement is looked up when custom mode is due, not when the ad was shown: the menu that
// asked may be gone by the time the reward comes.
void OpenCustomMode() {
    if (IRewardedPlacement* placement = IRewardedPlacement::instance.Get()) placement->CustomModeEvent().Invoke();
}

}  // namespace

void AdsController::Awake() {
    platform::Screen::SetSleepTimeout(platform::SleepTimeout::NeverSleep);
    if (!engine::TakeSingleInstance(instance, this)) return;
    engine::DontDestroyOnLoad(gameObject());
    adservice::EnsureAdNetworkTicking();
}

void AdsController::Start() {
    // A second copy is only destroyed at the end of its first frame; its Start still comes.
    if (instance.Get() != this || _isInitialized) return;

    AdNetwork::SetPauseAppWhileAdShown(true);
    AdNetwork::SetRaiseEventsOnMainThread(true);
    AdNetwork::SetRequestConfiguration({{std::string(kSimulatorDeviceId), AdSettings().testDeviceId}});

    engine::Debug::Log(fmt::format("{} Initializing.", AdNetwork::kProductName));
    AdNetwork::Initialize([](std::optional<InitializationStatus> status) {
        if (!status) return;
        for (const auto& [name, adapter] : status->AdapterStatusMap())
            engine::Debug::Log(fmt::format("Adapter {0} is {1}", name, adapter.initializationState));
        _isInitialized = true;
    });
}

void AdsController::OnDestroy() {
    // The single instance lives until the game quits; its end gives the desktop its setting back.
    if (instance.Get() == this) platform::Screen::SetSleepTimeout(platform::SleepTimeout::SystemSetting);
}

// --- interstitial ---

void AdsController::LoadAd() {
    if (_interstitialAd) DestroyAd();
    engine::Ref<AdsController> self(this);
    InterstitialAd::Load(AdSettings().interstitialUnitId, AdRequest{},
                         [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                             if (!ad || error) return;
                             if (!self) {
                                 ad->Destroy();
                                 return;
                             }
                             // Two loads in flight answer twice: the later answer replaces
                             // the held ad, which must not be left alive unheld.
                             if (self->_interstitialAd) self->_interstitialAd->Destroy();
                             self->_interstitialAd = std::move(ad);
                             // A closed or failed interstitial waits for the next load.
                             adservice::WireLoggedEvents(*self->_interstitialAd);
                         });
}

void AdsController::ShowAd() {
    if (_interstitialAd && _interstitialAd->CanShowAd()) _interstitialAd->Show();
}

void AdsController::DestroyAd() {
    if (!_interstitialAd) return;
    _interstitialAd->Destroy();
    _interstitialAd.reset();
}

void AdsController::LogResponseInfo() { adservice::LogResponse(_interstitialAd.get()); }

// --- rewarded ---

void AdsController::LoadRewardAd() {
    if (_rewardedAd) DestroyRewardAd();
    engine::Ref<AdsController> self(this);
    adservice::LoadRewardedAd(AdSettings().rewardedUnitId, self, [self](std::shared_ptr<RewardedAd> ad) {
        // A later answer replaces the held ad: the replaced one is destroyed, not dropped.
        if (self->_rewardedAd) self->DestroyRewardAd();
        self->_rewardedAd = std::move(ad);
    });
}

void AdsController::ShowRewardAd() {
    // A second press while the ad is on screen would find it used and open custom mode at once,
    // and the reward would open it again.
    if (_rewardedOnScreen) return;
    if (!_rewardedAd || !_rewardedAd->CanShowAd()) {
        OpenCustomMode();
        return;
    }
    _rewardedOnScreen = true;
    engine::Ref<AdsController> self(this);
    auto offScreen = [self] {
        if (self) self->_rewardedOnScreen = false;
    };
    _rewardedAd->OnClosed += offScreen;
    _rewardedAd->OnFailedToOpen += [offScreen](const AdError&) { offScreen(); };
    _rewardedAd->Show([](const Reward&) { OpenCustomMode(); });
}

void AdsController::DestroyRewardAd() {
    _rewardedOnScreen = false;  // a destroyed ad leaves the screen without a closed event
    if (!_rewardedAd) return;
    _rewardedAd->Destroy();
    _rewardedAd.reset();
}

void AdsController::LogRewardResponseInfo() { adservice::LogResponse(_rewardedAd.get()); }

// --- inspector ---

void AdsController::OpenAdInspector() {
    engine::Debug::Log("Opening ad Inspector.");
    AdNetwork::OpenAdInspector([](std::optional<AdError> error) {
        if (error) engine::Debug::Log("Ad Inspector failed to open with error: " + error->ToString());
    });
}
