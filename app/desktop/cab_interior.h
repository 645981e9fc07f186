#pragma once
#include "engine/render/render_frame.h"

namespace engine {
class Camera;
}

class DemoUI_v3;

namespace desktop {

// What the cab's instruments show, read from the driving display and its locomotive.
struct CabReadings {
    float speed = 0.0f;      // the readout's number
    float dialTop = 100.0f;  // the speedometer's highest mark
    float throttle = 0.0f;   // 0..1
    float brake = 0.0f;      // 0..1
    int aspect = -1;         // 0 red, 1 yellow, 2 green lamp lit; -1 none
    bool wipers = false;
    bool cabLight = false;

    static CabReadings From(const DemoUI_v3* display, const engine::Camera& camera);
};

// The inside of a locomotive's cab around a cab camera: the front wall under the windscreen, the
// windscreen's frame and pillars, side walls with their windows, the ceiling and its lamp, and the
// desk with the speedometer, the throttle and brake handles and the signal repeater. Built in the
// camera's frame, so it fits every locomotive the rig rides on and never hides the line ahead.
bool IsCabView(const engine::Camera& camera);
void AddCabInterior(const glm::mat4& cameraWorld, const CabReadings& readings, double seconds,
                    engine::render::RenderFrame& frame);

}  // namespace desktop
