/*
 * Keeps a gem ad behind the collect button and runs the reward event when the viewer earns it.
 * LoadGemRewardAd requests an ad, its answer enables the button, and ShowGemRewardAd shows the ad
 * and disables the button; closing or failing to open starts the next load. A load that fails
 * never reaches the callback here, so the button stays as it was until LoadGemRewardAd is called
 * again.
 */
#include "game/ads/RewardedAD.h"

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "game/ads/AdsController.h"
#include "game/ads/ad_network_ticker.h"
#include "game/ads/connectivity_check.h"
#include "game/ads/rewarded_load.h"
#include "platform/settings/settings.h"

engine::Ref<RewardedAD> RewardedAD::instance;

void RewardedAD::Awake() {
    if (!engine::TakeSingleInstance(instance, this)) return;
    // Only the copy that became the single instance gets here, so a duplicate cannot replace the
    // placement the ad service uses.
    IRewardedPlacement::instance = this;
    adservice::EnsureAdNetworkTicking();
}

void RewardedAD::loadCustomMenuAd() {
    connectivity::Start(
        *this, internetScreen,
        [] {
            // Looked up after the check and its delay, so a controller that has gone by then is
            // skipped.
            if (AdsController* ads = AdsController::instance.Get()) ads->LoadRewardAd();
        },
        connectivity::kAdPreparationDelaySeconds);
}

void RewardedAD::OpenCustomMode() { CustomMode.Invoke(); }

void RewardedAD::GiveGems() { RewardGems.Invoke(); }

void RewardedAD::ShowAdReady(bool ready) {
    if (AdLoadedStatus) AdLoadedStatus->SetActive(!ready);
    if (collectBtn) collectBtn->interactable = ready;
}

void RewardedAD::LoadGemRewardAd() {
    // Dropping the held ad also turns the button off while the new one loads; with none held, the
    // button is left alone.
    if (_rewardedAd) DestroyRewardAd();
    engine::Ref<RewardedAD> self(this);
    adservice::LoadRewardedAd(platform::Settings::Current().ads.gemRewardedUnitId, self,
                              [self](std::shared_ptr<platform::ads::RewardedAd> ad) {
                                  // A fresh gem ad after every viewing, rewarded or not.
                                  ad->OnClosed += [self] {
                                      if (self) self->LoadGemRewardAd();
                                  };
                                  // An ad that cannot open is used up as well; without a new one the
                                  // collect button would stay dead for the rest of the visit.
                                  ad->OnFailedToOpen += [self](const platform::ads::AdError&) {
                                      if (self) self->LoadGemRewardAd();
                                  };
                                  self->_rewardedAd = std::move(ad);
                                  self->ShowAdReady(true);
                              });
}

void RewardedAD::ShowGemRewardAd() {
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        engine::Ref<RewardedAD> self(this);
        _rewardedAd->Show([self](const platform::ads::Reward&) {
            if (self) self->GiveGems();
        });
    } else {
        engine::Debug::LogError("Rewarded ad is not ready yet.");
    }
    // Turned off whether or not the ad could be shown; only a successful load turns it on again.
    ShowAdReady(false);
}

void RewardedAD::DestroyRewardAd() {
    if (_rewardedAd) {
        _rewardedAd->Destroy();
        _rewardedAd.reset();
    }
    ShowAdReady(false);
}

void RewardedAD::LogRewardResponseInfo() { adservice::LogResponse(_rewardedAd.get()); }
