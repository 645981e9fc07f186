#pragma once
#include <memory>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "platform/ads/ads.h"

// The game's ad service: starts the ad network, and keeps one interstitial (shown before levels and
// after a failure) and one rewarded ad (in front of custom mode) for the whole game. Menus and
// gameplay reach it through `instance`; it sits in the first scene and outlives scene changes.
// The ad unit ids and the test device id are read from the settings at each use.
class AdsController final : public engine::Behaviour {
    RAILDUTY_REFLECT(AdsController);

public:
    static engine::Ref<AdsController> instance;
    // The network has reported the end of its start-up; it is not started a second time.
    static bool _isInitialized;

    void LoadAd();  // replaces the held interstitial
    void ShowAd();  // shows the held interstitial if the network says it can
    void DestroyAd();
    void LogResponseInfo();

    void LoadRewardAd();  // replaces the held rewarded ad
    // Opens custom mode through the rewarded placement: at once when no ad can be shown, else
    // when the viewer earns the reward.
    void ShowRewardAd();
    void DestroyRewardAd();
    void LogRewardResponseInfo();

    void OpenAdInspector();

    // What is held now (the debug inspector, tests).
    const std::shared_ptr<platform::ads::InterstitialAd>& interstitialAd() const { return _interstitialAd; }
    const std::shared_ptr<platform::ads::RewardedAd>& rewardedAd() const { return _rewardedAd; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<platform::ads::InterstitialAd> _interstitialAd;
    std::shared_ptr<platform::ads::RewardedAd> _rewardedAd;
    bool _rewardedOnScreen = false;  // from ShowRewardAd until the ad closes, fails or is destroyed
};

RAILDUTY_BEHAVIOUR(AdsController, OPERATION(LoadAd), OPERATION(ShowAd), OPERATION(DestroyAd),
                   OPERATION(LogResponseInfo), OPERATION(LoadRewardAd), OPERATION(ShowRewardAd),
                   OPERATION(DestroyRewardAd), OPERATION(LogRewardResponseInfo), OPERATION(OpenAdInspector));
