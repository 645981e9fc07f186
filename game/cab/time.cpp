#include "game/cab/time.h"

#include "engine/content/reflect.h"
#include "engine/core/time.h"
#include "engine/runtime/runtime.h"
#include "game/cab/cab_format.h"

engine::Ref<class time> time::instance;

void time::Awake() {
    if (instance) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
}

void time::Update() { seconds += engine::Time::deltaTime(); }

std::string time::getTime() const { return FormatMinutesSeconds(seconds); }

// Registered by hand: the usual macro spells the type bare, which here names the C function.
RAILDUTY_DESCRIBE_(class time)
static const bool railduty_registered_time =
    ::engine::RegisterType<class time>("time", ::engine::TypeInfo::Kind::Component);
