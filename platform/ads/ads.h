#pragma once
// Everything a game behaviour needs from the ad network.
#include "platform/ads/ad_network.h"
#include "platform/ads/ad_types.h"
#include "platform/ads/full_screen_ad.h"
