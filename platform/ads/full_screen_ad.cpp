/*
 * Connects the ad objects that a game holds to the single network, which does the loading and
 * showing. Load wraps the caller's typed callback in one that takes the base class, and Show
 * passes the ad itself on together with an optional reward callback. An ad belongs to the network
 * generation that made it and becomes unusable when that number changes.
 */
#include "platform/ads/full_screen_ad.h"

#include "platform/ads/network.h"

namespace platform::ads {

// An ad made in generation 1 is stale as soon as the network reports 2.
bool FullScreenAd::Stale() const { return seed_.generation != detail::Network::Get().Generation(); }

bool FullScreenAd::CanShowAd() const { return !used_ && !destroyed_ && !Stale(); }

void FullScreenAd::Destroy() {
    if (destroyed_) return;
    // Set before the handlers go, because dropping one may destroy an owner that calls Destroy
    // again; that second call then returns at once.
    destroyed_ = true;
    // Handlers often hold their owner; dropping them here lets the owner go even while the game
    // still holds the ad.
    OnPaid.Clear();
    OnImpressionRecorded.Clear();
    OnClicked.Clear();
    OnOpened.Clear();
    OnClosed.Clear();
    OnFailedToOpen.Clear();
    if (!Stale()) detail::Network::Get().Destroyed(*this);
}

std::optional<ResponseInfo> FullScreenAd::GetResponseInfo() const {
    if (destroyed_) return std::nullopt;
    return seed_.response;
}

void FullScreenAd::RequestShow(RewardCallback onReward) {
    // shared_from_this needs the ad to be owned by a shared_ptr already, which is why ads are not
    // built on the stack.
    detail::Network::Get().Show(shared_from_this(), std::move(onReward));
}

void InterstitialAd::Load(std::string adUnitId, const AdRequest& /*request*/, LoadCallback onLoaded) {
    detail::Network::Get().Load(
        AdKind::Interstitial, std::move(adUnitId),
        [onLoaded = std::move(onLoaded)](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            // The cast is unchecked and relies on the network making an InterstitialAd for this
            // kind; a null ad stays null.
            if (onLoaded) onLoaded(std::static_pointer_cast<InterstitialAd>(std::move(ad)), std::move(error));
        });
}

void InterstitialAd::Show() { RequestShow(nullptr); }

void RewardedAd::Load(std::string adUnitId, const AdRequest& /*request*/, LoadCallback onLoaded) {
    detail::Network::Get().Load(
        AdKind::Rewarded, std::move(adUnitId),
        [onLoaded = std::move(onLoaded)](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            if (onLoaded) onLoaded(std::static_pointer_cast<RewardedAd>(std::move(ad)), std::move(error));
        });
}

void RewardedAd::Show() { RequestShow(nullptr); }
void RewardedAd::Show(RewardCallback onUserEarnedReward) { RequestShow(std::move(onUserEarnedReward)); }

const Reward& RewardedAd::GetRewardItem() const { return Seed().reward; }

}  // namespace platform::ads
