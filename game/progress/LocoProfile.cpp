/*
 * Exposes the locomotive profile's single template field to reflection.
 */
#include "game/progress/LocoProfile.h"

#include "engine/content/reflect.h"

RAILDUTY_DATA_ASSET(LocoProfile, FIELD(locomotiveTemplate));
