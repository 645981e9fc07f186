/*
 * Requests rewarded ads on behalf of different owners and logs how each request ends. The answer
 * is tested for a living owner, then an error, then a missing ad; only after that is the ad wired
 * and moved into onLoaded, which can therefore use both without testing them. Ads already held go
 * through LogResponse instead.
 */
#include "game/ads/rewarded_load.h"

#include <fmt/format.h>

#include "engine/core/log.h"

using namespace platform::ads;

namespace adservice {

void WireLoggedEvents(FullScreenAd& ad) {
    // The kind is read once at wiring, so the handler does not capture the ad itself. The amount
    // is logged unconverted: 1500000 means 1.5 units of the currency.
    ad.OnPaid += [kind = ad.Kind()](const AdValue& value) {
        // The value in millionths of the currency.
        engine::Debug::Log(fmt::format("{} ad paid {} {}.", kind, value.valueMicros, value.currencyCode));
    };
    ad.OnImpressionRecorded += [] {};
    ad.OnClicked += [] {};
    ad.OnOpened += [] {};
    ad.OnClosed += [] {};
    ad.OnFailedToOpen += [](const AdError&) {};
}

void LogResponse(const FullScreenAd* ad) {
    if (!ad) return;
    if (const auto info = ad->GetResponseInfo()) engine::Debug::Log(info->ToString());
}

void LoadRewardedAd(const std::string& adUnitId, engine::Ref<engine::Object> owner, RewardedLoaded onLoaded) {
    engine::Debug::Log("Loading rewarded ad.");
    RewardedAd::Load(
        adUnitId, AdRequest{},
        [owner, onLoaded = std::move(onLoaded)](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
            if (!owner) {
                if (ad) ad->Destroy();
                return;
            }
            if (error) {
                engine::Debug::LogError("Rewarded ad failed to load an ad with error : " + error->ToString());
                return;
            }
            if (!ad) {
                engine::Debug::LogError("Unexpected error: Rewarded load event fired with null ad and null error.");
                return;
            }
            const auto info = ad->GetResponseInfo();
            engine::Debug::Log("Rewarded ad loaded with response : " + (info ? info->ToString() : std::string()));
            // Wired before the hand-over, so handlers that the owner adds in onLoaded come after
            // these.
            WireLoggedEvents(*ad);
            onLoaded(std::move(ad));
        });
}

}  // namespace adservice
