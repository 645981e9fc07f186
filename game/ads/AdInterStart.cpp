/*
 * Holds one interstitial for its scene: Start requests it, a later callback stores it, and ShowAd
 * presents it if the network says it can. Awake arranges the network's frame tick before Start
 * sends the request, as the network has no other clock. DestroyAd also empties the pointer, so a
 * ShowAd after it logs the not-ready error instead of touching a destroyed ad.
 */
#include "game/ads/AdInterStart.h"

#include "engine/core/log.h"
#include "game/ads/ad_network_ticker.h"
#include "game/ads/rewarded_load.h"
#include "platform/settings/settings.h"

using namespace platform::ads;

void AdInterStart::Awake() { adservice::EnsureAdNetworkTicking(); }

void AdInterStart::Start() { LoadAd(); }

void AdInterStart::LoadAd() {
    if (_interstitialAd) DestroyAd();
    engine::Debug::Log("Loading interstitial ad.");
    // The answer may come after this object is gone, so the callback holds a Ref, which then tests
    // as empty, rather than a bare `this`.
    engine::Ref<AdInterStart> self(this);
    InterstitialAd::Load(
        platform::Settings::Current().ads.startupInterstitialUnitId, AdRequest{},
        [self](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
            // Nobody is left to hold a late ad, so it is destroyed here; a late error is dropped
            // without a log line.
            if (!self) {
                if (ad) ad->Destroy();
                return;
            }
            if (error) {
                engine::Debug::LogError("Interstitial ad failed to load an ad with error : " + error->ToString());
                return;
            }
            if (!ad) {
                engine::Debug::LogError("Unexpected error: Interstitial load event fired with null ad and null error.");
                return;
            }
            const auto info = ad->GetResponseInfo();
            engine::Debug::Log("Interstitial ad loaded with response : " + (info ? info->ToString() : std::string()));
            // Its six events are wired and do nothing.
            ad->OnPaid += [](const AdValue&) {};
            ad->OnImpressionRecorded += [] {};
            ad->OnClicked += [] {};
            ad->OnOpened += [] {};
            ad->OnClosed += [] {};
            ad->OnFailedToOpen += [](const AdError&) {};
            self->_interstitialAd = std::move(ad);
        });
}

void AdInterStart::ShowAd() {
    if (_interstitialAd && _interstitialAd->CanShowAd())
        _interstitialAd->Show();
    else
        engine::Debug::LogError("Interstitial ad is not ready yet.");
}

void AdInterStart::DestroyAd() {
    if (!_interstitialAd) return;
    engine::Debug::Log("Destroying interstitial ad.");
    _interstitialAd->Destroy();
    _interstitialAd.reset();
}

void AdInterStart::LogResponseInfo() { adservice::LogResponse(_interstitialAd.get()); }
