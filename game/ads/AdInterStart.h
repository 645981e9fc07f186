#pragma once
#include <memory>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "platform/ads/ads.h"

// The start-up interstitial: loads an interstitial of its own (unit id from the settings) as soon
// as its scene starts, and shows it when a control or configured event asks.
class AdInterStart final : public engine::Behaviour {
public:
    void LoadAd();
    void ShowAd();
    void DestroyAd();
    void LogResponseInfo();

    const std::shared_ptr<platform::ads::InterstitialAd>& interstitialAd() const { return _interstitialAd; }

protected:
    void Awake() override;
    void Start() override;

private:
    std::shared_ptr<platform::ads::InterstitialAd> _interstitialAd;
};

RAILDUTY_BEHAVIOUR(AdInterStart, OPERATION(LoadAd), OPERATION(ShowAd), OPERATION(DestroyAd),
                   OPERATION(LogResponseInfo));
