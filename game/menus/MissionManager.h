#pragma once
#include <memory>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "platform/ads/ads.h"

// The mission list: eleven buttons, each storing its mission's slot, train and mode before asking
// for the screen's own rewarded ad; only an earned reward loads the mission's gameplay scene.
class MissionManager final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> internetScreen;  // the check's no-connection notice
    engine::Ref<engine::GameObject> loadingScreen;
    int SceneToLoad = 0;                             // set by the mission buttons
    engine::Ref<engine::GameObject> AdLoadedStatus;  // hidden once an ad is ready; may be empty

    void CouplingTutorial();
    void SalemShunting();
    void EngineChange();
    void RORO();
    void locoReversal();
    void coal();
    void MumbaiShunting();
    void container();
    void Tanker();
    void ParallelRace();
    void EngineFailure();

    void checknetwork();
    void LoadMissionRewardAd();
    void ShowRewardAd();
    void DestroyRewardAd();
    void LogRewardResponseInfo();

    const std::shared_ptr<platform::ads::RewardedAd>& rewardedAd() const { return _rewardedAd; }

protected:
    void Awake() override;

private:
    void StartMission(int scene, int slot, int train);

    std::shared_ptr<platform::ads::RewardedAd> _rewardedAd;
};

RAILDUTY_BEHAVIOUR(MissionManager, FIELD(internetScreen), FIELD(loadingScreen), FIELD(SceneToLoad),
                   FIELD(AdLoadedStatus), OPERATION(CouplingTutorial), OPERATION(SalemShunting),
                   OPERATION(EngineChange), OPERATION(RORO), OPERATION(locoReversal), OPERATION(coal),
                   OPERATION(MumbaiShunting), OPERATION(container), OPERATION(Tanker), OPERATION(ParallelRace),
                   OPERATION(EngineFailure), OPERATION(checknetwork), OPERATION(LoadMissionRewardAd),
                   OPERATION(ShowRewardAd), OPERATION(DestroyRewardAd), OPERATION(LogRewardResponseInfo));
