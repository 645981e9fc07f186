// Pictures of a career level as a player sees it: from each camera of the cab's camera buttons,
// standing at the start station and again out on the open line. Each must be a drawn picture: many
// colours, none covering most of it. With RAILDUTY_PICTURES set to a folder the pictures are kept
// there at half size (the README's come from here).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/desktop/desktop_command.h"
#include "app/game_services.h"
#include "app/verify/cab_controls.h"
#include "app/verify/run_support.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DemoUI_v3.h"
#include "game/progress/progress.h"
#include "game/progress/progress_keys.h"
#include "game/rail/ILocomotive.h"
#include "tests/app/front_end_support.h"

namespace desktop::testing {
namespace {

using engine::render::Image;

constexpr double kFrame = 1.0 / 60.0;

// How a picture is made up: its distinct colours (at 5 bits a channel, so that shading noise does
// not count) and the share of the most common one.
struct ColourCensus {
    int colours = 0;
    double commonestShare = 0.0;
};

ColourCensus Census(const Image& image) {
    std::map<int, int> counts;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            ++counts[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
        }
    }
    ColourCensus census;
    census.colours = static_cast<int>(counts.size());
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    census.commonestShare = static_cast<double>(most) / std::max(1, image.width * image.height);
    return census;
}

// Every second pixel of every second row: small enough for the docs.
Image HalfSize(const Image& image) {
    Image half;
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.rgba.resize(static_cast<std::size_t>(half.width) * half.height * 4);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += image.At(2 * x + dx, 2 * y + dy)[c];
                half.rgba[(static_cast<std::size_t>(y) * half.width + x) * 4 + c] = static_cast<std::uint8_t>(sum / 4);
            }
        }
    }
    return half;
}

struct View {
    const char* name;
    int camera;  // the number the cab's camera button passes
};

// The cab's camera buttons: orbit, cab, side, back (the last coach's) and doors (a middle coach's).
constexpr View kViews[] = {{"orbit", 0}, {"cab", 3}, {"side", 4}, {"back", 6}, {"doors", 9}};

class WorldPictures : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        frontEnd_ = OpenFrontEnd(whyNot);
        if (!frontEnd_) GTEST_SKIP() << whyNot;
        engine::Random::InitState(7);
        ServiceOptions services;
        services.dataDir = data_.path();
        services.seed = 7;
        session_ = std::make_unique<ServicesSession>(services);
        ASSERT_TRUE(session_->ok()) << session_->error();
        runtime_ = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.contentRoot = "content"});
        ASSERT_TRUE(runtime_->sceneManager().LoadTable().ok());
    }

    void TearDown() override {
        runtime_.reset();
        session_.reset();
    }

    // What the level selection hands over, then the zone's scene until the train stands ready.
    void OpenCareerLevel(int zone, int level) {
        progress::Set(progress::keys::GameMode, 0);
        progress::Set(progress::keys::Zone, zone);
        progress::Set(progress::keys::Level, level);
        const auto load = engine::SceneManagement::LoadSceneAsync(3 + zone);
        ASSERT_TRUE(verify::WaitFor(*runtime_, kFrame, 60.0, [&] { return load->isDone(); }));
        ASSERT_TRUE(load->error.empty()) << load->error;
        ASSERT_TRUE(verify::RunUntil(*runtime_, kFrame, 2.0, [] {
            const DemoUI_v3* display = DemoUI_v3::instance.Get();
            return display != nullptr && display->Locomotive() != nullptr;
        }));
        display_ = DemoUI_v3::instance.Get();
        CabControls cab(*display_);
        ASSERT_TRUE(verify::WaitFor(*runtime_, kFrame, 60.0, [&] { return !cab.LoadingPanelShown(); }));
        // The segments' scenery arrives from worker threads.
        verify::WaitFor(*runtime_, kFrame, 2.0, [] { return false; });
    }

    // A custom journey (trip 0 of the zone) with the picker's locomotive and coach set.
    void OpenCustomJourney(int zone, int locomotive, int coach) {
        progress::Set(progress::keys::GameMode, 1);
        progress::Set(progress::keys::Zone, zone);
        progress::Set(progress::keys::CustomLocomotive, locomotive);
        progress::Set(progress::keys::CustomCoach, coach);
        progress::Set(progress::keys::CustomIndex, 0);
        progress::Save(progress::keys::RouteSequence, std::vector<int>{0});
        const auto load = engine::SceneManagement::LoadSceneAsync(3 + zone);
        ASSERT_TRUE(verify::WaitFor(*runtime_, kFrame, 60.0, [&] { return load->isDone(); }));
        ASSERT_TRUE(load->error.empty()) << load->error;
        ASSERT_TRUE(verify::RunUntil(*runtime_, kFrame, 2.0, [] {
            const DemoUI_v3* display = DemoUI_v3::instance.Get();
            return display != nullptr && display->Locomotive() != nullptr;
        }));
        display_ = DemoUI_v3::instance.Get();
        verify::WaitFor(*runtime_, kFrame, 1.0, [] { return false; });
    }

    // Out of the station: engine on, brake off, throttle open until the train has gone `metres`.
    void DriveOut(double metres) {
        CabControls cab(*display_);
        const ILocomotive* locomotive = cab.Locomotive();
        const glm::vec3 start = locomotive->GetSceneObject()->transform()->position();
        if (!locomotive->EnginesOn()) cab.Press("ToggleEngine");
        cab.SetBrake(0.0f);
        cab.SetThrottle(1.0f);
        ASSERT_TRUE(verify::RunUntil(*runtime_, kFrame, 120.0, [&] {
            return glm::distance(locomotive->GetSceneObject()->transform()->position(), start) > metres;
        }));
        cab.SetThrottle(0.3f);
        // Wipers, the cab light and the marker lights on, to show them working.
        cab.Press("ToggleWipers");
        cab.Press("ToggleInternalLights");
        display_->Toggle_ML_white();
    }

    Image Picture(int camera) {
        display_->CamChange(camera);
        return CaptureFrames(*frontEnd_, *runtime_, 3, kFrame);
    }

    void Keep(const Image& image, const std::string& name) {
        const char* folder = std::getenv("RAILDUTY_PICTURES");
        if (folder == nullptr || *folder == '\0') return;
        const engine::render::Status written =
            engine::render::WritePng((fs::path(folder) / (name + ".png")).string(), HalfSize(image));
        EXPECT_TRUE(written.ok) << written.message;
    }

    void CheckEveryView(const std::string& where) {
        for (const View& view : kViews) {
            SCOPED_TRACE(where + " " + view.name);
            const Image image = Picture(view.camera);
            ASSERT_EQ(image.width, 1280);
            const ColourCensus census = Census(image);
            EXPECT_GT(census.colours, 400);
            EXPECT_LT(census.commonestShare, view.camera == 3 ? 0.3 : 0.5);
            Keep(image, where + "_" + view.name);
        }
    }

    TempDir data_;
    std::unique_ptr<FrontEnd> frontEnd_;
    std::unique_ptr<ServicesSession> session_;
    std::unique_ptr<engine::Runtime> runtime_;
    DemoUI_v3* display_ = nullptr;
};

TEST_F(WorldPictures, EveryCameraShowsADrawnPictureAtTheStationAndOnTheLine) {
    OpenCareerLevel(0, 2);
    // The pantograph up, as the cab's button raises it (its camera shows it, then the view returns).
    display_->TogglePantograph();
    verify::RunUntil(*runtime_, kFrame, 6.0, [] { return false; });
    CheckEveryView("station");
    DriveOut(450.0);
    CheckEveryView("line");
}

// Whether a point lies inside any mesh of the object's tree (meshes are boxes, or fit in one).
bool InsideAMesh(const engine::GameObject& object, const glm::vec3& point) {
    if (!object.activeInHierarchy()) return false;
    const engine::Transform* t = object.transform();
    for (const engine::MeshRenderer* mesh : object.GetComponents<engine::MeshRenderer>()) {
        const glm::vec3 local = glm::inverse(t->rotation()) * (point - t->position()) - mesh->offset;
        const glm::vec3 half = 0.5f * glm::abs(mesh->size) + glm::vec3(0.1f);
        if (std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z) return true;
    }
    for (const auto& child : object.children())
        if (InsideAMesh(*child, point)) return true;
    return false;
}

TEST_F(WorldPictures, CamerasStandClearOfTheTrain) {
    OpenCareerLevel(0, 2);
    const ILocomotive* locomotive = display_->Locomotive();
    std::vector<const engine::GameObject*> vehicles{locomotive->GetSceneObject()};
    for (const engine::GameObject* wagon : locomotive->ConnectedWagons()) vehicles.push_back(wagon);
    ASSERT_GT(vehicles.size(), 1u);
    auto clear = [&](const std::string& what) {
        const glm::vec3 eye = engine::Camera::Active()->transform()->position();
        for (const engine::GameObject* vehicle : vehicles)
            EXPECT_FALSE(InsideAMesh(*vehicle, eye)) << what << " inside " << vehicle->name;
        return eye;
    };
    for (const View& view : kViews) {
        if (view.camera == 3) continue;  // the cab view is inside its cab by design
        display_->CamChange(view.camera);
        verify::RunUntil(*runtime_, kFrame, 0.05, [] { return false; });
        clear(view.name);
    }
    // The side view takes the locomotive in whole, both ends of its frame in the picture.
    display_->CamChange(4);
    verify::RunUntil(*runtime_, kFrame, 0.05, [] { return false; });
    const engine::Transform* frame = locomotive->GetSceneObject()->transform()->Find("Frame");
    ASSERT_NE(frame, nullptr);
    const float half = 0.5f * frame->gameObject()->GetComponent<engine::MeshRenderer>()->size.z;
    const engine::Camera* side = engine::Camera::Active();
    engine::render::Camera view;
    view.position = side->transform()->position();
    view.rotation = side->transform()->rotation();
    view.verticalFov = side->fieldOfView;
    for (float end : {-half, half}) {
        const auto pixel = engine::render::ProjectToPixel(
            view, {1280, 720}, frame->position() + frame->rotation() * glm::vec3(0.0f, 0.0f, end));
        ASSERT_TRUE(pixel.has_value());
        EXPECT_GT(pixel->x, 0.0f);
        EXPECT_LT(pixel->x, 1280.0f);
    }

    // Dragged as low as it goes, all the way round the locomotive and along the train.
    display_->CamChange(0);
    auto* orbit = engine::Camera::Active()->GetComponent<engine::OrbitCamera>();
    ASSERT_NE(orbit, nullptr);
    orbit->Orbit(0.0f, -90.0f);
    for (int step = 0; step < 24; ++step) {
        orbit->Orbit(15.0f, 0.0f);
        verify::RunUntil(*runtime_, kFrame, 0.05, [] { return false; });
        clear("orbit at " + std::to_string(static_cast<int>(orbit->yawDegrees)) + " degrees");
    }
}

// Each custom-mode locomotive has a cab of its own length: the cab camera must stand at its
// windscreen, inside the cab interior, with the line ahead in view.
TEST_F(WorldPictures, EveryCustomLocomotiveHasACabViewOfTheLineAhead) {
    constexpr int kLocomotives = 9;
    for (int locomotive = 0; locomotive < kLocomotives; ++locomotive) {
        SCOPED_TRACE("locomotive " + std::to_string(locomotive));
        // The steam engine always runs with the heritage saloons.
        OpenCustomJourney(0, locomotive, locomotive == 7 ? 11 : 0);
        const Image image = Picture(3);
        const ColourCensus census = Census(image);
        EXPECT_GT(census.colours, 400);
        EXPECT_LT(census.commonestShare, 0.3);
        // Sky through the upper middle of the windscreen: the view is not walled in by the body.
        const Rgb sky = PixelAt(image, 500, 220);
        EXPECT_GT(sky.b, sky.r) << sky.r << " " << sky.g << " " << sky.b;
        if (locomotive == 0) Keep(image, "custom_cab_0");
        if (locomotive == 7) Keep(Picture(4), "custom_side_7");
    }
}

}  // namespace
}  // namespace desktop::testing
