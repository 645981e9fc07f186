#pragma once
#include <string>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

// The stopwatch of a gameplay scene: game time since the scene was created, read by the result
// card. Paused time does not count.
//
// Content names the class `time`, which the C library also uses for a function: outside this
// class write `class time` where a type is expected (`AddComponent<class time>()`, the
// registration below); `time::instance` needs no help.
class time final : public engine::Behaviour {
    RAILDUTY_REFLECT(time);

public:
    static engine::Ref<time> instance;

    std::string getTime() const;  // "mm:ss"
    float Seconds() const { return seconds; }

protected:
    void Awake() override;
    void Update() override;

private:
    float seconds = 0.0f;
};

RAILDUTY_BEHAVIOUR(class time);
