/*
 * Lists VISprite and VIName as the content fields of VehicleItem.
 */
#include "game/progress/VehicleItem.h"

#include "engine/content/reflect.h"

RAILDUTY_RECORD(VehicleItem, FIELD(VISprite), FIELD(VIName));
