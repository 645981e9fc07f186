/*
 * Declares the locomotive card's texts and price, and the table that holds the cards, to
 * reflection.
 */
#include "game/progress/TrainstatsProfile.h"

#include "engine/content/reflect.h"

RAILDUTY_RECORD(TrainStats, FIELD(Name), FIELD(PowerType), FIELD(Jobtype), FIELD(Builder), FIELD(buildDate),
                FIELD(MaxPower), FIELD(TopSpeed), FIELD(price));
RAILDUTY_DATA_ASSET(TrainstatsProfile, FIELD(_Trainstats));
