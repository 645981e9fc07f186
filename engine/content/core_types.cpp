// The runtime's own content types and operations: content can wire buttons and step lists to
// these as well as to the game's behaviours.
#include "engine/content/reflect.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

// Transform is built with every object; content sets it through position/rotation/scale.
RAILDUTY_BEHAVIOUR(engine::Transform);
RAILDUTY_REGISTER_(engine::GameObject, ::engine::TypeInfo::Kind::GameObject, OPERATION(SetActive));
