#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "platform/ads/ads.h"

// The rewarded-ad load that the ad service, the gem placement and the mission menu share: one
// request for `adUnitId` with the same three outcome lines. `onLoaded` gets the ad, its paid event
// already logged, only when one came and `owner` is still there; an ad that arrives after its
// owner is gone is destroyed.
namespace adservice {

using RewardedLoaded = std::function<void(std::shared_ptr<platform::ads::RewardedAd> ad)>;
void LoadRewardedAd(const std::string& adUnitId, engine::Ref<engine::Object> owner, RewardedLoaded onLoaded);

// Logs what an ad earned ("Rewarded ad paid 1500 USD.") and gives each other event a handler that
// does nothing; owners add their own handlers after it.
void WireLoggedEvents(platform::ads::FullScreenAd& ad);

// The held ad's response information as one log line; nothing without an ad or an answer.
void LogResponse(const platform::ads::FullScreenAd* ad);

}  // namespace adservice
