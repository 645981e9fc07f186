/*
 * Moves a displayed cash number a little closer to its target each frame.
 */
#include "game/cab/counter.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "game/cab/cab_format.h"
#include "game/progress/progress.h"

void counter::OnEnable() { scorelock = true; }

void counter::Update() {
    if (!scorelock) return;
    const float target = static_cast<float>(progress::kWinCash);
    // Clamped so a long frame cannot overshoot: 0.6 s at speed 2 gives 1.2, held at 1.
    const float share = std::clamp(scorespeed * engine::Time::deltaTime(), 0.0f, 1.0f);
    displayscore = displayscore + (target - displayscore) * share;
    if (engine::Text* text = cashtxt.Get()) text->text = FormatWhole(displayscore);
}
