/*
 * Lists the result-text fields for the reflection system.
 */
#include "game/progress/CarrierWinDB.h"

#include "engine/content/reflect.h"

RAILDUTY_RECORD(CarrierwinStats, FIELD(Trip), FIELD(Distance));
RAILDUTY_DATA_ASSET(CarrierWinDB, FIELD(_carrierwinstats));
