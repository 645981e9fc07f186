/*
 * Declares the train asset's locomotive and wagon template fields to reflection.
 */
#include "game/progress/TrainProfile.h"

#include "engine/content/reflect.h"

RAILDUTY_DATA_ASSET(TrainProfile, FIELD(locomotiveTemplate), FIELD(wagonsTemplates));
