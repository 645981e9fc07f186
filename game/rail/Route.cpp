#include "game/rail/Route.h"

#include "engine/content/reflect.h"
#include "game/rail/Spline.h"

// The samples are worked out at run time and never stored with the scene.
RAILDUTY_RECORD(Route, FIELD(_name), FIELD(_splines));
