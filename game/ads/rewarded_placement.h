#pragma once
#include "engine/content/configured_event.h"
#include "engine/core/object.h"

// What the ad service needs from the menus' rewarded placement: the configured event that opens
// custom mode. The placement puts itself in `instance` when it becomes the single instance; with
// none there, or once its object is gone, the ad service has nothing to run.
class IRewardedPlacement {
public:
    static engine::Ref<IRewardedPlacement> instance;

    virtual ~IRewardedPlacement() = default;

    // Opens the custom route scene; wired in the menu scene.
    virtual const engine::ConfiguredEvent& CustomModeEvent() const = 0;
};
