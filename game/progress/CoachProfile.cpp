/*
 * Names coachTemplates as the coach set's reflected field.
 */
#include "game/progress/CoachProfile.h"

#include "engine/content/reflect.h"

RAILDUTY_DATA_ASSET(CoachProfile, FIELD(coachTemplates));
