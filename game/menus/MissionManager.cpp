/*
 * Turns a mission button into stored progress and a rewarded ad, and loads the gameplay scene from
 * that ad's reward callback. A handler passes scene, slot and train to StartMission, which keeps
 * the scene in SceneToLoad and writes the rest to progress. The ad has to be fetched beforehand
 * through checknetwork or LoadMissionRewardAd, because ShowRewardAd does not request one itself.
 */
#include "game/menus/MissionManager.h"

#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "game/ads/ad_network_ticker.h"
#include "game/ads/connectivity_check.h"
#include "game/ads/rewarded_load.h"
#include "game/progress/progress.h"
#include "platform/settings/settings.h"

namespace {
constexpr int kMissionMode = 2;
}  // namespace

void MissionManager::Awake() { adservice::EnsureAdNetworkTicking(); }

// Scene, mission slot of that scene, train profile of the mission.
void MissionManager::CouplingTutorial() { StartMission(4, 0, 0); }
void MissionManager::SalemShunting() { StartMission(3, 1, 1); }
void MissionManager::EngineChange() { StartMission(3, 0, 0); }
void MissionManager::RORO() { StartMission(3, 2, 2); }
void MissionManager::locoReversal() { StartMission(4, 2, 0); }
void MissionManager::coal() { StartMission(3, 4, 4); }
void MissionManager::MumbaiShunting() { StartMission(4, 1, 0); }
void MissionManager::container() { StartMission(3, 3, 3); }
void MissionManager::Tanker() { StartMission(4, 3, 1); }
void MissionManager::ParallelRace() { StartMission(5, 0, 0); }
void MissionManager::EngineFailure() { StartMission(5, 1, 1); }

// The slot and train are indices that MissionMode reads back in its own Start. SalemShunting, for
// example, passes (3, 1, 1): scene 3 opens with levels[1] and TrainsSets[1].
void MissionManager::StartMission(int scene, int slot, int train) {
    // Kept in a member because the scene is loaded later, when the reward callback reads it.
    SceneToLoad = scene;
    // Stored before the ad is asked for, so they stay even when no ad is shown.
    progress::Set(progress::keys::GameMode, kMissionMode);
    progress::Set(progress::keys::Level, slot);
    progress::Set(progress::keys::Train, train);
    ShowRewardAd();
}

void MissionManager::checknetwork() {
    engine::Ref<MissionManager> self(this);
    connectivity::Start(
        *this, internetScreen,
        [self] {
            if (self) self->LoadMissionRewardAd();
        },
        connectivity::kAdPreparationDelaySeconds);
}

void MissionManager::LoadMissionRewardAd() {
    // An ad from an earlier load is destroyed first, so the manager holds one at a time.
    if (_rewardedAd) DestroyRewardAd();
    engine::Ref<MissionManager> self(this);
    adservice::LoadRewardedAd(platform::Settings::Current().ads.missionRewardedUnitId, self,
                              [self](std::shared_ptr<platform::ads::RewardedAd> ad) {
                                  self->_rewardedAd = std::move(ad);
                                  if (self->AdLoadedStatus) self->AdLoadedStatus->SetActive(false);
                              });
}

void MissionManager::ShowRewardAd() {
    // An ad can be held and still not be showable, so both conditions are tested.
    if (_rewardedAd && _rewardedAd->CanShowAd()) {
        engine::Ref<MissionManager> self(this);
        _rewardedAd->Show([self](const platform::ads::Reward&) {
            // The menu may be gone by the time the reward arrives; then no scene is loaded.
            if (!self) return;
            if (self->loadingScreen) self->loadingScreen->SetActive(true);
            engine::SceneManagement::LoadSceneAsync(self->SceneToLoad);
        });
    } else {
        engine::Debug::LogError("Rewarded ad is not ready yet.");
    }
    // Reached on both branches: the status object stays up until the next successful load hides
    // it.
    if (AdLoadedStatus) AdLoadedStatus->SetActive(true);
}

void MissionManager::DestroyRewardAd() {
    if (!_rewardedAd) return;
    // Destroy is called explicitly because rewardedAd() lets others hold a share, so reset() alone
    // might not end the ad.
    _rewardedAd->Destroy();
    _rewardedAd.reset();
}

void MissionManager::LogRewardResponseInfo() { adservice::LogResponse(_rewardedAd.get()); }
