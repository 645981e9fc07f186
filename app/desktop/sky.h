#pragma once
#include "engine/render/render_frame.h"

namespace desktop {

// Fair-weather clouds: soft puffs in clusters a few hundred metres up, laid on a grid of tiles
// around the camera so that there is always sky overhead, each tile's cloud the same every time
// it comes back into view. Far clouds sink into the haze with the fog.
void AddClouds(engine::render::RenderFrame& frame);

}  // namespace desktop
