#pragma once
#include <memory>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/ads/rewarded_placement.h"
#include "platform/ads/ads.h"

// The menus' rewarded placement: a gem ad of its own behind the collect button, and the two
// configured events that the ad service and the custom route menu run (`CustomMode` opens the
// custom route scene, `RewardGems` hands out gems). It also prepares the ad service's rewarded ad
// in front of custom mode once a connectivity check has succeeded.
class RewardedAD final : public engine::Behaviour, public IRewardedPlacement {
public:
    static engine::Ref<RewardedAD> instance;

    engine::ConfiguredEvent CustomMode;
    engine::ConfiguredEvent RewardGems;
    engine::Ref<engine::GameObject> internetScreen;  // the check's no-connection notice
    engine::Ref<engine::GameObject> AdLoadedStatus;  // shown while no gem ad is ready; may be empty
    engine::Ref<engine::Button> collectBtn;          // clickable only while a gem ad is loaded

    void loadCustomMenuAd();
    void OpenCustomMode();
    void GiveGems();

    void LoadGemRewardAd();
    void ShowGemRewardAd();
    void DestroyRewardAd();
    void LogRewardResponseInfo();

    const engine::ConfiguredEvent& CustomModeEvent() const override { return CustomMode; }
    const std::shared_ptr<platform::ads::RewardedAd>& rewardedAd() const { return _rewardedAd; }

protected:
    void Awake() override;

private:
    // The indicator and the button mirror whether a gem ad is ready.
    void ShowAdReady(bool ready);

    std::shared_ptr<platform::ads::RewardedAd> _rewardedAd;
};

RAILDUTY_BEHAVIOUR(RewardedAD, FIELD(CustomMode), FIELD(RewardGems), FIELD(internetScreen), FIELD(AdLoadedStatus),
                   FIELD(collectBtn), OPERATION(loadCustomMenuAd), OPERATION(OpenCustomMode), OPERATION(GiveGems),
                   OPERATION(LoadGemRewardAd), OPERATION(ShowGemRewardAd), OPERATION(DestroyRewardAd),
                   OPERATION(LogRewardResponseInfo));
