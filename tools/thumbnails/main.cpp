// railduty-thumbnails: one picture per vehicle template of custom mode (content/templates/
// vehicles/custom/*.json), the vehicle seen from three quarters in front, written as
// content/sprites/vehicles/<template>.png for the vehicle pickers (or into --out).
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/desktop/desktop_command.h"
#include "app/desktop/front_end.h"
#include "engine/content/asset_database.h"
#include "engine/content/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "platform/stores/stores.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 300;  // the pickers show pictures at 3:2
constexpr int kHeight = 200;

// The picture's pixels: the window's middle 3:2 part, averaged down to the thumbnail size.
engine::render::Image Shrink(const engine::render::Image& frame) {
    const int cropHeight = frame.height;
    // A frame wider than 3:2 loses its sides equally. The 1200x800 window is 3:2 already, so all
    // of it is kept.
    const int cropWidth = std::min(frame.width, cropHeight * kWidth / kHeight);
    const int left = (frame.width - cropWidth) / 2;
    engine::render::Image out;
    out.width = kWidth;
    out.height = kHeight;
    out.rgba.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Each box ends where its neighbour begins, as both edges come from the same integer
            // division, so no source pixel is skipped or counted twice. At 1200x800 a box is 4x4
            // pixels: x = 1 reads columns 4 to 7.
            const int x0 = left + x * cropWidth / kWidth, x1 = left + (x + 1) * cropWidth / kWidth;
            const int y0 = y * cropHeight / kHeight, y1 = (y + 1) * cropHeight / kHeight;
            int sum[4] = {0, 0, 0, 0}, count = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++count)
                    for (int c = 0; c < 4; ++c) sum[c] += frame.At(sx, sy)[c];
            std::uint8_t* p = out.rgba.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
            // A frame smaller than the thumbnail can leave a box empty; the divisor of 1 then
            // gives black instead of a division by zero.
            for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(sum[c] / std::max(count, 1));
            // Overrides the averaged alpha, so the picture is opaque whatever the frame held
            // there.
            p[3] = 255;
        }
    return out;
}

// How far the vehicle reaches along its length, from its boxes.
float HalfLength(engine::GameObject& vehicle) {
    // The floor keeps the camera at a distance from a very short vehicle, or from one without
    // meshes. A box centred at z = -4 and 6 long raises the reach to 7.
    float reach = 3.0f;
    for (auto* mesh : vehicle.GetComponentsInChildren<engine::MeshRenderer>())
        reach = std::max(reach, std::abs(mesh->transform()->position().z) + mesh->size.z * 0.5f);
    return reach;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Draw the vehicle pickers' pictures from the vehicle templates");
    fs::path content = "content";
    app.add_option("--content", content, "The content folder")->check(CLI::ExistingDirectory);
    fs::path out;
    app.add_option("--out", out, "Where the pictures go (default: the content folder's sprites/vehicles)");
    // Returns from main on a bad argument or on --help, before any window or folder is made.
    CLI11_PARSE(app, argc, argv);

    // The last argument 0 keeps a value the caller has already set. These must stand before the
    // front end opens, since the libraries read them when they start up.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    desktop::FrontEndOptions options;
    // Four times the thumbnail each way, so every output pixel averages 16 rendered ones.
    options.size = {1200, 800};
    options.hidden = true;
    options.vsync = false;
    options.audioDevice = false;
    options.contentRoot = content;
    auto frontEnd = desktop::FrontEnd::Open(options);
    if (!frontEnd) {
        std::cerr << "railduty-thumbnails: " << frontEnd.error << "\n";
        return 1;
    }
    // The vehicles' behaviours never read the progress, but nothing may touch the player's own.
    std::string folder = (fs::temp_directory_path() / "railduty-thumbnails-XXXXXX").string();
    // mkdtemp writes the real name over the X's in `folder`, so the path may be taken from it only
    // after this call.
    if (::mkdtemp(folder.data()) == nullptr) {
        std::cerr << "railduty-thumbnails: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path stores = folder;
    // The stores are pointed at the temporary folder before the runtime exists, so nothing it does
    // can reach the player's files first.
    platform::Stores::Open(stores);
    engine::Runtime runtime({.contentRoot = content});

    // Past the front end's first-seconds key hint, which must not end up in the pictures.
    frontEnd.object->Frame(runtime, 11.0, false);

    std::vector<fs::path> templates;
    for (const auto& entry : fs::directory_iterator(content / "templates/vehicles/custom"))
        if (entry.path().extension() == ".json") templates.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of work and messages the same from
    // run to run.
    std::sort(templates.begin(), templates.end());
    if (out.empty()) out = content / "sprites/vehicles";
    fs::create_directories(out);
    int failures = 0;
    for (const fs::path& file : templates) {
        engine::LoadResult loaded;
        // The asset name is relative to the content root the runtime was given, with forward
        // slashes on every platform.
        const std::string asset = fs::relative(file, content).generic_string();
        engine::GameObject* original = runtime.assets().LoadTemplate(asset, loaded);
        if (original == nullptr) {
            std::cerr << asset << ": " << loaded.error << "\n";
            ++failures;
            // Nothing has been placed in the scene yet, so one bad template can be skipped without
            // cleaning up, and the others still get their pictures.
            continue;
        }
        engine::GameObject* vehicle = engine::Instantiate(original);
        // The reach sets the camera distance below, so long and short vehicles fill a similar part
        // of the picture.
        const float half = HalfLength(*vehicle);
        auto* eye = engine::GameObject::Create("Eye");
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->fieldOfView = 30.0f;
        const glm::vec3 target(0.0f, 2.4f, 0.0f);
        // Normalised so that the factor below is a true distance in metres: a half length of 3
        // puts the eye 10.5 m from the target, one of 10 puts it 28 m away.
        const glm::vec3 direction = glm::normalize(glm::vec3(0.9f, 0.35f, 1.0f));
        eye->transform()->SetPosition(target + direction * (half * 2.5f + 3.0f));
        eye->transform()->LookAt(target);
        const engine::render::Image frame = desktop::CaptureFrames(*frontEnd.object, runtime, 2, 1.0 / 60.0);
        // The picture takes the template's file name with its extension swapped, which is how a
        // picture is matched to its vehicle.
        const fs::path png = out / file.filename().replace_extension(".png");
        if (const auto written = engine::render::WritePng(png.string(), Shrink(frame)); !written) {
            std::cerr << png << ": " << written.message << "\n";
            ++failures;
        }
        // Both go at once, not at the end of a frame, so the next picture shows neither this
        // vehicle nor a second camera.
        engine::DestroyImmediate(vehicle);
        engine::DestroyImmediate(eye);
    }
    platform::Stores::Close();
    // Removed only after the stores are closed, so they no longer use the folder.
    fs::remove_all(stores);
    // A template counts as at most one failure, for loading or for writing, so the difference is
    // the number of pictures written.
    std::cout << fmt::format("railduty-thumbnails: {} pictures in {}\n", templates.size() - failures, out.string());
    return failures == 0 ? 0 : 1;
}
