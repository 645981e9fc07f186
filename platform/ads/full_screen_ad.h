#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_event.h"
#include "platform/ads/ad_types.h"

namespace platform::ads {

using RewardCallback = std::function<void(const Reward& reward)>;

namespace detail {
class Network;

// Only the network makes ads; the key keeps their constructors out of everyone else's reach while
// std::make_shared can still call them.
class ConstructionKey {
    friend class Network;
    ConstructionKey() = default;
};

// What the network hands a new ad at the end of its load.
struct AdSeed {
    std::string adUnitId;
    ResponseInfo response;
    AdValue paid;
    Reward reward;
    std::uint64_t generation = 0;  // which network made it (AdNetwork::Reset starts a new one)
};
}  // namespace detail

// An interstitial or rewarded ad once loaded. It shows once; after that CanShowAd() is false and
// the next ad must be loaded. Its events are raised from within AdNetwork::Tick:
//   opened, impression recorded, paid, [clicked...], [the reward], closed
// or, when it cannot be put on screen, failed-to-open alone.
// Destroy() ends it at once: it leaves the screen without a closed event, raises nothing more,
// and drops its handlers (and what they hold).
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdEvent<const AdValue&> OnPaid;
    AdEvent<> OnImpressionRecorded;
    AdEvent<> OnClicked;
    AdEvent<> OnOpened;                      // full-screen content opened
    AdEvent<> OnClosed;                      // full-screen content closed
    AdEvent<const AdError&> OnFailedToOpen;  // full-screen content failed to open

    AdKind Kind() const { return kind_; }
    const std::string& AdUnitId() const { return seed_.adUnitId; }

    // True from the load until the first Show, unless destroyed.
    bool CanShowAd() const;
    bool IsDestroyed() const { return destroyed_; }
    void Destroy();

    // None once destroyed.
    std::optional<ResponseInfo> GetResponseInfo() const;

protected:
    FullScreenAd(AdKind kind, detail::AdSeed seed) : kind_(kind), seed_(std::move(seed)) {}
    void RequestShow(RewardCallback onReward);
    const detail::AdSeed& Seed() const { return seed_; }

private:
    friend class detail::Network;

    bool Stale() const;

    AdKind kind_;
    detail::AdSeed seed_;
    bool used_ = false;
    bool destroyed_ = false;
};

class InterstitialAd final : public FullScreenAd {
public:
    // Exactly one of ad and error is set, or neither when the network answers with nothing.
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error)>;

    // Answers from a later AdNetwork::Tick, after the configured latency.
    static void Load(std::string adUnitId, const AdRequest& request, LoadCallback onLoaded);

    // An ad that cannot show raises OnFailedToOpen instead; a destroyed one does nothing.
    void Show();

    InterstitialAd(detail::ConstructionKey, detail::AdSeed seed)
        : FullScreenAd(AdKind::Interstitial, std::move(seed)) {}
};

class RewardedAd final : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error)>;

    static void Load(std::string adUnitId, const AdRequest& request, LoadCallback onLoaded);

    void Show();
    // onUserEarnedReward runs when the countdown ends, before the closed event; never when the
    // ad is closed or destroyed before that.
    void Show(RewardCallback onUserEarnedReward);

    // What watching this ad grants.
    const Reward& GetRewardItem() const;

    RewardedAd(detail::ConstructionKey, detail::AdSeed seed) : FullScreenAd(AdKind::Rewarded, std::move(seed)) {}
};

}  // namespace platform::ads
