// The garage and the vehicle pickers of the shipped mode menu, drawn offscreen and driven by clicks
// and keys as a player drives them. Set RAILDUTY_SCREENSHOT_DIR to keep the pictures.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/desktop/desktop_command.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/menus/GarageManager.h"
#include "game/menus/Turntable.h"
#include "game/menus/Zelk_Dropdown.h"
#include "game/progress/progress.h"
#include "platform/ads/ads.h"
#include "platform/settings/settings.h"
#include "tests/app/front_end_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_test_stores.h"

namespace desktop {
namespace {

using namespace desktop::testing;
using engine::render::Image;

constexpr double kFrame = 1.0 / 60.0;
// Where the garage's view of the vehicle lies, between the statistics card and the price column.
constexpr WindowRect kView{420.0f, 130.0f, 600.0f, 420.0f};

class GarageScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        frontEnd_ = OpenFrontEnd(whyNot);
        if (!frontEnd_) GTEST_SKIP() << whyNot;
        platform::ads::AdNetwork::Reset();
        // The custom route panel checks the connection as it opens.
        platform::Settings settings = platform::Settings::Current();
        settings.links.connectivityAddress = server_.Url();
        platform::Settings::Install(settings);
        const engine::LoadResult loaded = runtime_.sceneManager().LoadSceneFileNow("content/scenes/modes.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        Frames(2);
    }
    void TearDown() override { platform::ads::AdNetwork::Reset(); }

    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) frontEnd_->Frame(runtime_, kFrame, false);
    }
    Image Screenshot(const std::string& name) {
        Image image = CaptureFrames(*frontEnd_, runtime_, 2, kFrame);
        if (const char* dir = std::getenv("RAILDUTY_SCREENSHOT_DIR"))
            engine::render::WritePng(std::string(dir) + "/" + name + ".png", image);
        return image;
    }
    engine::GameObject* Object(const std::string& path) {
        const auto slash = path.find('/');
        engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
        if (root == nullptr || slash == std::string::npos) return root;
        engine::Transform* found = root->transform()->Find(path.substr(slash + 1));
        return found ? found->gameObject() : nullptr;
    }
    // A click in the middle of the object's rect, where the player would put it.
    void Click(const std::string& path) {
        engine::GameObject* object = Object(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_TRUE(object->activeInHierarchy()) << path << " is not on screen";
        PushClick(*frontEnd_, OnScreen(*object->GetComponent<engine::RectPlacement>()).Centre());
        Frames(2);
    }
    void Key(SDL_Keycode key) {
        PushKey(*frontEnd_, key, true);
        PushKey(*frontEnd_, key, false);
        Frames(2);
    }
    // Pixels of the view that change when the vehicle on display is taken away.
    int VehiclePixels(const Image& with, engine::GameObject* model) {
        model->SetActive(false);
        const Image without = CaptureFrames(*frontEnd_, runtime_, 1, 0.0);
        model->SetActive(true);
        int changed = 0;
        for (int y = static_cast<int>(kView.y); y < static_cast<int>(kView.y + kView.height); ++y)
            for (int x = static_cast<int>(kView.x); x < static_cast<int>(kView.x + kView.width); ++x) {
                const Rgb a = PixelAt(with, x, y), b = PixelAt(without, x, y);
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
            }
        return changed;
    }

    test_support::ScopedTestStores stores_;
    test_support::LoopbackServer server_;
    engine::Runtime runtime_{{.contentRoot = "content"}};
    std::unique_ptr<FrontEnd> frontEnd_;
};

TEST_F(GarageScreenTest, EachTabShowsItsVehicleTurningOnTheTurntableWithItsLockState) {
    Click("ModeMenu/ModesAndZones/GarageRoom");
    auto* garage = Object("ModeMenu/Garage")->GetComponent<GarageManager>();
    ASSERT_NE(garage, nullptr);
    ASSERT_EQ(garage->shownTab(), 0);
    Object("ModeMenu/Garage/Stage/Turntable")->GetComponent<Turntable>()->degreesPerSecond = 0.0f;

    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        Click(tab == 0 ? "ModeMenu/Garage/LocomotivesTab" : "ModeMenu/Garage/CoachesTab");
        // The second vehicle of each tab is locked on a fresh install.
        Key(SDLK_RIGHT);
        const auto& models = tab == 0 ? garage->Trainmodels : garage->Coachmodels;
        ASSERT_TRUE(models[1]->activeSelf());
        const Image image = Screenshot(tab == 0 ? "garage_locomotives" : "garage_coaches");
        EXPECT_GT(VehiclePixels(image, models[1].Get()), 6000) << "the vehicle is drawn in the view";
        const auto* lock = (tab == 0 ? garage->L_lockTick_img : garage->C_lockTick_img).Get();
        ASSERT_TRUE(lock->enabled());
        // The padlock is yellow on the screen where its rect lies.
        const WindowRect mark = OnScreen(*lock->GetComponent<engine::RectPlacement>());
        EXPECT_GT(CountIn(image, mark, [](const Rgb& c) { return c.r > 200 && c.g > 150 && c.b < 80; }), 500);
    }

    // Dragging over the view turns the camera around the vehicle.
    auto* camera = Object("ModeMenu/Garage/Stage/GarageCamera");
    const glm::vec3 before = camera->transform()->position();
    PushMouseButton(*frontEnd_, {700, 360}, true);
    PushMouseMotion(*frontEnd_, {820, 360});
    Frames(2);
    PushMouseButton(*frontEnd_, {820, 360}, false);
    Frames(2);
    EXPECT_GT(glm::distance(before, camera->transform()->position()), 3.0f);

    Key(SDLK_ESCAPE);
    EXPECT_FALSE(Object("ModeMenu/Garage")->activeSelf());
    EXPECT_TRUE(Object("ModeMenu/ModesAndZones")->activeSelf());
}

TEST_F(GarageScreenTest, PickersShowPicturesMarkLockedVehiclesAndTakeTheKeysOverThePanel) {
    progress::UnlockVehicle(progress::keys::TrainData, 2);
    Click("ModeMenu/ModesAndZones/Opencustom");
    Screenshot("custom_route_panel");
    Click("ModeMenu/CustomRoutePanel/VehiclePickers/Pickers/LocomotivePicker/Box");
    auto* list = Object("ModeMenu/CustomRoutePanel/VehiclePickers/Pickers/LocomotiveList");
    ASSERT_TRUE(list->activeSelf());
    Screenshot("locomotive_list");
    auto* picker =
        Object("ModeMenu/CustomRoutePanel/VehiclePickers/Pickers/LocomotivePicker")->GetComponent<Zelk_Dropdown>();
    EXPECT_FALSE(picker->ItemLockMarks[2]->activeSelf());
    EXPECT_TRUE(picker->ItemLockMarks[3]->activeSelf());

    // Right twice and Enter choose locomotive 2; the panel's own Enter (start the journey) stays quiet.
    Key(SDLK_RIGHT);
    Key(SDLK_RIGHT);
    Key(SDLK_RETURN);
    EXPECT_EQ(progress::Get(progress::keys::CustomLocomotive), 2);
    EXPECT_FALSE(list->activeSelf());
    EXPECT_FALSE(Object("ModeMenu/MessagePopup")->activeSelf()) << "no \"select the stations\" popup";
    EXPECT_EQ(picker->Containertxt->text, "Ironside");
    Screenshot("custom_route_panel_chosen");

    // A locked one brings up the locked-vehicle popup over the open list.
    Click("ModeMenu/CustomRoutePanel/VehiclePickers/Pickers/LocomotivePicker/Box");
    Click("ModeMenu/CustomRoutePanel/VehiclePickers/Pickers/LocomotiveList/Item3");
    EXPECT_TRUE(Object("ModeMenu/LockedPopup")->activeSelf());
    EXPECT_EQ(progress::Get(progress::keys::CustomLocomotive), 2);
    Screenshot("locked_popup");

    // With the list closed, Enter is the panel's again: no stations chosen, so its popup says so.
    Click("ModeMenu/LockedPopup/Pop2ok");
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(list->activeSelf());
    EXPECT_TRUE(Object("ModeMenu/CustomRoutePanel")->activeSelf()) << "Esc closed the list, not the panel";
    Key(SDLK_RETURN);
    EXPECT_TRUE(Object("ModeMenu/MessagePopup")->activeSelf());
}

}  // namespace
}  // namespace desktop
