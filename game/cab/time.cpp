/*
 * Adds each frame's delta time to a running total, which is turned into text only when asked for.
 */
#include "game/cab/time.h"

#include "engine/core/single_instance.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "game/cab/cab_format.h"

engine::Ref<class time> time::instance;

void time::Awake() { engine::TakeSingleInstance(instance, this); }

void time::Update() { seconds += engine::Time::deltaTime(); }

std::string time::getTime() const { return FormatMinutesSeconds(seconds); }
