/*
 * Declares the coach card's fields and the table holding them to reflection.
 */
#include "game/progress/CoachStatsProfile.h"

#include "engine/content/reflect.h"

RAILDUTY_RECORD(CoachStats, FIELD(Name), FIELD(CoachDescription), FIELD(price));
RAILDUTY_DATA_ASSET(CoachStatsProfile, FIELD(_Coachstats));
