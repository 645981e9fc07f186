/*
 * Runs an undelayed connectivity check, then shows the controller's interstitial if a controller
 * exists.
 */
#include "game/ads/internetCheker.h"

#include "game/ads/AdsController.h"
#include "game/ads/connectivity_check.h"

void internetCheker::Play() {
    connectivity::Start(*this, internetScreen, [] {
        if (AdsController* ads = AdsController::instance.Get()) ads->ShowAd();
    });
}
