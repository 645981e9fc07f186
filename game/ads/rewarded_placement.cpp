/*
 * Defines the one placement reference that RewardedAD sets and AdsController reads.
 */
#include "game/ads/rewarded_placement.h"

engine::Ref<IRewardedPlacement> IRewardedPlacement::instance;
