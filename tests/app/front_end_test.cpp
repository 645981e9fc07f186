// The desktop front end drawn and driven for real: a fixture scene on SDL's offscreen driver, its
// picture read back, and synthesised mouse and keyboard events routed to the scene's controls.
#include <optional>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "app/desktop/desktop_command.h"
#include "app/desktop/overlays.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/media/media.h"
#include "engine/render/render_frame.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_network_ticker.h"
#include "platform/ads/full_screen_ad.h"
#include "tests/app/front_end_support.h"
#include "tests/app/test_behaviours.h"

namespace desktop {
namespace {

using namespace desktop::testing;
using engine::render::Image;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kFixture = "tests/fixtures/app/front_end_scene.json";

template <class T>
T* Find(const char* objectName) {
    engine::GameObject* object = engine::GameObject::Find(objectName);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        frontEnd_ = OpenFrontEnd(whyNot);
        if (!frontEnd_) GTEST_SKIP() << whyNot;
    }

    void LoadFixture() {
        const engine::LoadResult loaded = runtime_.sceneManager().LoadSceneFileNow(kFixture);
        ASSERT_TRUE(loaded.ok()) << loaded.error;
    }

    Image Screenshot(int frames = 3) { return CaptureFrames(*frontEnd_, runtime_, frames, kFrame); }
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) frontEnd_->Frame(runtime_, kFrame, false);
    }

    std::optional<glm::vec2> Project(const glm::vec3& world) {
        engine::Camera* camera = engine::Camera::Active();
        engine::render::Camera view;
        view.position = camera->transform()->position();
        view.rotation = camera->transform()->rotation();
        view.verticalFov = camera->fieldOfView;
        return engine::render::ProjectToPixel(view, {1280, 720}, world);
    }

    engine::Runtime runtime_;
    std::unique_ptr<FrontEnd> frontEnd_;
};

TEST_F(FrontEndTest, ScreenshotShowsTheTrainTheTrackAndTheLeverWhereTheyAre) {
    LoadFixture();
    const Image image = Screenshot();
    ASSERT_EQ(image.width, 1280);
    ASSERT_EQ(image.height, 720);

    // The locomotive's face toward the camera, well inside its outline.
    const auto loco = Project({3.0f, 1.5f, 11.5f});
    ASSERT_TRUE(loco);
    EXPECT_GT(CountIn(image, {loco->x - 8, loco->y - 8, 16, 16}, IsLocoRed), 200) << loco->x << "," << loco->y;

    // Rails and sleepers along the piece, near and far.
    for (float z : {8.0f, 20.0f}) {
        const auto railLeft = Project({-2.5f - 0.75f, 0.32f, z});
        const auto railRight = Project({-2.5f + 0.75f, 0.32f, z});
        ASSERT_TRUE(railLeft && railRight);
        const WindowRect across{railLeft->x - 6, railLeft->y - 6, railRight->x - railLeft->x + 12, 12};
        EXPECT_GT(CountIn(image, across, IsRailGrey), 4) << "rails at z " << z;
        EXPECT_GT(CountIn(image, across, IsSleeperBrown), 4) << "sleepers at z " << z;
    }
    // Nothing red or rail-like where the camera sees only sky.
    EXPECT_EQ(CountIn(image, {0, 0, 1280, 250}, IsLocoRed), 0);

    // The throttle lever at half: the lit column below the handle, the dark slot above it, the
    // handle across the middle, and none of it outside its rect.
    const WindowRect lever = OnScreen(*Find<engine::RectPlacement>("Throttle"));
    const SliderGeometry parts = LayOutSlider(lever, true, 0.5f);
    const float middle = lever.x + lever.width * 0.5f;
    EXPECT_TRUE(Matches(PixelAt(image, {middle, lever.y + lever.height * 0.85f}), style::kSliderFill));
    EXPECT_TRUE(Matches(PixelAt(image, {middle, lever.y + lever.height * 0.15f}), style::kSliderTrack));
    EXPECT_TRUE(Matches(PixelAt(image, {lever.x + 6, lever.y + lever.height * 0.85f}), style::kSliderTrack));
    EXPECT_TRUE(Matches(PixelAt(image, {lever.x + 8, parts.handle.y + 3}), style::kSliderHandle));
    EXPECT_FALSE(Matches(PixelAt(image, {lever.x - 6, lever.y + lever.height * 0.5f}), style::kSliderTrack, 12));
    EXPECT_FALSE(Matches(PixelAt(image, {middle, lever.y - 6}), style::kSliderTrack, 12));

    // The horn button's own colour fills its rect.
    const WindowRect horn = OnScreen(*Find<engine::RectPlacement>("HornButton"));
    EXPECT_TRUE(Matches(PixelAt(image, {horn.x + 6, horn.y + 6}), {0x2f, 0x6f, 0xb0}));
}

TEST_F(FrontEndTest, PanelsShowWhenActivated) {
    LoadFixture();
    auto magenta = [](const Rgb& c) { return c.r > 180 && c.b > 140 && c.g < 90; };
    const WindowRect panel{540, 300, 200, 120};
    EXPECT_EQ(CountIn(Screenshot(1), panel, magenta), 0);
    engine::GameObject* pause = nullptr;
    for (engine::GameObject* root : runtime_.activeScene()->GetRootGameObjects())
        if (auto* found = root->transform()->Find("PausePanel")) pause = found->gameObject();
    ASSERT_NE(pause, nullptr);
    pause->SetActive(true);
    EXPECT_EQ(CountIn(Screenshot(1), panel, magenta), 200 * 120);
}

// An object to the camera's right must appear on the right of the picture whichever way the camera
// is turned: the picture is not mirrored, and a yaw of +90 degrees looks toward +X.
TEST_F(FrontEndTest, PictureIsNotMirroredAndYawTurnsTowardPlusX) {
    struct Case {
        float yawDegrees;
        glm::vec3 box;
        bool onTheRight;
    };
    const Case cases[] = {
        {0.0f, {4.0f, 2.0f, 15.0f}, true},   {0.0f, {-4.0f, 2.0f, 15.0f}, false},  {90.0f, {15.0f, 2.0f, -4.0f}, true},
        {90.0f, {15.0f, 2.0f, 4.0f}, false}, {-90.0f, {-15.0f, 2.0f, 4.0f}, true},
    };
    for (const Case& c : cases) {
        engine::Runtime runtime;
        auto* camera = engine::GameObject::Create("Camera");
        camera->AddComponent<engine::Camera>();
        camera->transform()->SetPosition({0.0f, 2.0f, 0.0f});
        camera->transform()->SetRotation(glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0)));
        auto* box = engine::GameObject::Create("Box");
        box->transform()->SetPosition(c.box);
        auto* mesh = box->AddComponent<engine::MeshRenderer>();
        mesh->size = {2.0f, 2.0f, 2.0f};
        mesh->color = {0.83f, 0.16f, 0.12f, 1.0f};
        const Image image = CaptureFrames(*frontEnd_, runtime, 1, kFrame);
        const int left = CountIn(image, {0, 0, 640, 720}, IsLocoRed);
        const int right = CountIn(image, {640, 0, 640, 720}, IsLocoRed);
        EXPECT_GT(c.onTheRight ? right : left, 300) << "yaw " << c.yawDegrees;
        EXPECT_EQ(c.onTheRight ? left : right, 0) << "yaw " << c.yawDegrees;
    }
}

TEST_F(FrontEndTest, ClickOnAButtonRunsItsConfiguredEvent) {
    LoadFixture();
    auto* counter = Find<ClickCounter>("ButtonCounter");
    ASSERT_NE(counter, nullptr);
    const WindowRect horn = OnScreen(*Find<engine::RectPlacement>("HornButton"));

    PushClick(*frontEnd_, horn.Centre());
    Frames();
    EXPECT_EQ(counter->count, 1);

    // Pressed on the button but released elsewhere, or clicked beside it: no click.
    PushMouseButton(*frontEnd_, horn.Centre(), true);
    PushMouseButton(*frontEnd_, {horn.x - 30, horn.y - 30}, false);
    PushClick(*frontEnd_, {horn.x - 10, horn.Centre().y});
    Frames();
    EXPECT_EQ(counter->count, 1);

    // A button that is not interactable takes the click and does nothing.
    Find<engine::Button>("HornButton")->interactable = false;
    PushClick(*frontEnd_, horn.Centre());
    Frames();
    EXPECT_EQ(counter->count, 1);
}

TEST_F(FrontEndTest, DraggingTheLeverSetsTheSlider) {
    LoadFixture();
    auto* slider = Find<engine::Slider>("Throttle");
    const WindowRect lever = OnScreen(*Find<engine::RectPlacement>("Throttle"));
    const SliderGeometry travel = LayOutSlider(lever, true, 0.0f);
    const float x = lever.Centre().x;
    auto yFor = [&](float value) { return travel.travelStart + (travel.travelEnd - travel.travelStart) * value; };

    PushMouseButton(*frontEnd_, {x, yFor(0.25f)}, true);  // a press jumps the lever there
    Frames();
    EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
    PushMouseMotion(*frontEnd_, {x + 200, yFor(0.8f)});  // the drag follows, off the lever too
    Frames();
    EXPECT_NEAR(slider->value(), 0.8f, 0.01f);
    PushMouseMotion(*frontEnd_, {x, lever.y - 100});  // past the top: the maximum
    PushMouseButton(*frontEnd_, {x, lever.y - 100}, false);
    Frames();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    PushMouseMotion(*frontEnd_, {x, yFor(0.1f)});  // released: moving no longer slides
    Frames();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

// Throttle and brake held at once, one finger each; the mouse copies SDL makes of touches are
// not clicks of their own.
TEST_F(FrontEndTest, EachFingerHoldsALeverOfItsOwn) {
    LoadFixture();
    auto* throttle = Find<engine::Slider>("Throttle");
    auto* brake = Find<engine::Slider>("Brake");
    auto at = [&](const char* lever, float value) {
        const WindowRect rect = OnScreen(*Find<engine::RectPlacement>(lever));
        const SliderGeometry travel = LayOutSlider(rect, true, 0.0f);
        return glm::vec2(rect.Centre().x, travel.travelStart + (travel.travelEnd - travel.travelStart) * value);
    };
    PushFinger(*frontEnd_, 1, SDL_FINGERDOWN, at("Throttle", 0.3f));
    PushFinger(*frontEnd_, 2, SDL_FINGERDOWN, at("Brake", 0.7f));
    Frames();
    PushFinger(*frontEnd_, 1, SDL_FINGERMOTION, at("Throttle", 0.6f));
    Frames();
    EXPECT_NEAR(throttle->value(), 0.6f, 0.01f);
    EXPECT_NEAR(brake->value(), 0.7f, 0.01f);
    PushFinger(*frontEnd_, 2, SDL_FINGERUP, at("Brake", 0.7f));
    PushFinger(*frontEnd_, 1, SDL_FINGERMOTION, at("Throttle", 0.9f));
    Frames();
    EXPECT_NEAR(throttle->value(), 0.9f, 0.01f);
    EXPECT_NEAR(brake->value(), 0.7f, 0.01f);

    SDL_Event copy{};
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        copy.type = type;
        copy.button.windowID = SDL_GetWindowID(frontEnd_->window().sdlWindow());
        copy.button.which = SDL_TOUCH_MOUSEID;
        copy.button.button = SDL_BUTTON_LEFT;
        const glm::vec2 horn = OnScreen(*Find<engine::RectPlacement>("HornButton")).Centre();
        copy.button.x = static_cast<int>(horn.x);
        copy.button.y = static_cast<int>(horn.y);
        SDL_PushEvent(&copy);
    }
    Frames();
    EXPECT_EQ(Find<ClickCounter>("ButtonCounter")->count, 0);
}

TEST_F(FrontEndTest, DropdownOpensOnAClickAndTakesTheOptionClicked) {
    LoadFixture();
    auto* dropdown = Find<engine::Dropdown>("ZonePicker");
    const WindowRect box = OnScreen(*Find<engine::RectPlacement>("ZonePicker"));
    PushClick(*frontEnd_, box.Centre());
    Frames();
    const DropdownList list = LayOutDropdownList(box, 3, {1280, 720});
    PushClick(*frontEnd_, list.rows[2].Centre());
    Frames();
    EXPECT_EQ(dropdown->value(), 2);
    // Closed again: the same spot is now the 3D view.
    PushClick(*frontEnd_, list.rows[1].Centre());
    Frames();
    EXPECT_EQ(dropdown->value(), 2);
}

TEST_F(FrontEndTest, KeysRunTheirShortcuts) {
    LoadFixture();
    auto* keyCounter = Find<ClickCounter>("KeyCounter");
    auto* throttle = Find<engine::Slider>("Throttle");

    // A press runs once; the key's auto-repeat and its release run nothing more.
    PushKey(*frontEnd_, SDLK_h, true);
    Frames();
    PushKey(*frontEnd_, SDLK_h, true, true);
    PushKey(*frontEnd_, SDLK_h, false);
    Frames();
    EXPECT_EQ(keyCounter->count, 1);

    // A held lever key nudges every frame it is down, and a tap within one frame still nudges.
    PushKey(*frontEnd_, SDLK_w, true);
    Frames(3);
    PushKey(*frontEnd_, SDLK_w, false);
    Frames(2);
    EXPECT_NEAR(throttle->value(), 0.8f, 1e-4f);
    PushKey(*frontEnd_, SDLK_w, true);
    PushKey(*frontEnd_, SDLK_w, false);
    Frames();
    EXPECT_NEAR(throttle->value(), 0.9f, 1e-4f);

    // F1 is the front end's help, never a shortcut.
    EXPECT_FALSE(frontEnd_->helpShown());
    PushKey(*frontEnd_, SDLK_F1, true);
    Frames();
    EXPECT_TRUE(frontEnd_->helpShown());
    EXPECT_EQ(keyCounter->count, 1);
}

TEST_F(FrontEndTest, TrackPointsAreReadAgainOnlyWhenTheirVersionChanges) {
    LoadFixture();
    auto* piece = Find<TestTrackPiece>("Track");
    Frames(3);
    EXPECT_EQ(piece->reads, 1);
    ++piece->version;
    Frames(2);
    EXPECT_EQ(piece->reads, 2);
}

TEST_F(FrontEndTest, OneShotSourcesEndWhenTheirClipDoesAndLoopsGoOn) {
    auto* object = engine::GameObject::Create("Loco");
    auto* horn = object->AddComponent<engine::AudioSource>();
    horn->clip = "horn";
    auto* wheels = object->AddComponent<engine::AudioSource>();
    wheels->clip = "wheels";
    wheels->loop = true;
    horn->Play();
    wheels->Play();
    Frames();
    EXPECT_TRUE(horn->isPlaying());
    Frames(60 * 8);  // longer than any one-shot clip
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_TRUE(wheels->isPlaying());
    horn->Play();  // played again: it sounds again, to its end
    Frames();
    EXPECT_TRUE(horn->isPlaying());
}

// The house ad covers the game while the network shows one; its close button closes it, and
// closing before the countdown ends earns nothing.
TEST_F(FrontEndTest, HouseAdCoversTheGameAndClosingEarlyEarnsNoReward) {
    struct Case {
        double closeAfterSeconds;
        bool rewarded;
    };
    for (const Case c : {Case{1.0, false}, Case{6.0, true}}) {
        engine::Runtime runtime;
        ASSERT_TRUE(runtime.sceneManager().LoadSceneFileNow(kFixture).ok());
        platform::ads::NetworkConfig config;
        config.loadLatencySeconds = 0.0f;
        config.adDurationSeconds = 5.0f;
        config.viewer = platform::ads::ViewerAction::Interactive;  // the desktop's viewer
        platform::ads::AdNetwork::Reset(config);
        platform::ads::AdNetwork::SetRaiseEventsOnMainThread(true);
        adservice::EnsureAdNetworkTicking();
        platform::ads::AdNetwork::Initialize([](auto) {});

        std::shared_ptr<platform::ads::RewardedAd> ad;
        platform::ads::RewardedAd::Load("house/rewarded", {}, [&](auto loaded, auto) { ad = loaded; });
        auto frame = [&](bool draw = false) { frontEnd_->Frame(runtime, kFrame, draw); };
        for (int i = 0; i < 10 && !ad; ++i) frame();
        ASSERT_TRUE(ad);
        bool rewarded = false;
        bool closed = false;
        ad->OnClosed += [&] { closed = true; };
        ad->Show([&](const platform::ads::Reward&) { rewarded = true; });
        for (int i = 0; i < 5 && !platform::ads::AdNetwork::Screen(); ++i) frame();
        const auto screen = platform::ads::AdNetwork::Screen();
        ASSERT_TRUE(screen);

        frame(true);
        const Image image = frontEnd_->ReadPixels();
        const AdOverlayLayout layout = AdOverlayLayout::For({1280, 720}, *screen);
        EXPECT_TRUE(Matches(PixelAt(image, 4, 4), style::kAdBackdrop));
        EXPECT_TRUE(Matches(PixelAt(image, {layout.card.x + 30, layout.card.Centre().y}), style::kAdCard));
        EXPECT_TRUE(Matches(PixelAt(image, layout.close.Centre() + glm::vec2(layout.close.width * 0.3f, 0)),
                            style::kAdClose, 40));

        // The game under the ad takes no clicks.
        auto* counter = Find<ClickCounter>("ButtonCounter");
        PushClick(*frontEnd_, OnScreen(*Find<engine::RectPlacement>("HornButton")).Centre());
        frame();
        EXPECT_EQ(counter->count, 0);

        for (int i = 0; i < static_cast<int>(c.closeAfterSeconds / kFrame); ++i) frame();
        EXPECT_TRUE(platform::ads::AdNetwork::Screen()) << "an interactive ad stays up until closed";
        PushClick(*frontEnd_, layout.close.Centre());
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_FALSE(platform::ads::AdNetwork::Screen());
        EXPECT_TRUE(closed);
        EXPECT_EQ(rewarded, c.rewarded) << "closed after " << c.closeAfterSeconds << " s";
    }
    platform::ads::AdNetwork::Reset();
}

// Sprites may be small PNGs of the content; a path that leaves the content, or a file that is not
// there, is named in the log and drawn as a plain white panel.
TEST(FrontEndSprites, PngSpritesShowAndPathsStayInsideTheContent) {
    TempDir root("sprites");
    const fs::path content = root.path() / "content";
    fs::create_directories(content / "sprites");
    auto solid = [](style::Rgb c) {
        Image image;
        image.width = image.height = 8;
        for (int i = 0; i < 64; ++i) image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, 255});
        return image;
    };
    ASSERT_TRUE(engine::render::WritePng((content / "sprites" / "lamp.png").string(), solid({20, 200, 60})));
    ASSERT_TRUE(engine::render::WritePng((root.path() / "outside.png").string(), solid({200, 20, 180})));

    std::string whyNot;
    auto frontEnd = OpenFrontEnd(whyNot, content);
    if (!frontEnd) GTEST_SKIP() << whyNot;
    engine::Runtime runtime;
    engine::LogRecorder log;
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    struct Case {
        const char* sprite;
        float x;
        style::Rgb shown;
        const char* logged;
    };
    const Case cases[] = {
        {"sprites/lamp.png", 200, {20, 200, 60}, nullptr},
        {"../outside.png", 500, {255, 255, 255}, "must be a path inside the content folder"},
        {"sprites/missing.png", 800, {255, 255, 255}, "missing.png"},
    };
    for (const Case& c : cases) {
        auto* object = engine::GameObject::Create(c.sprite, canvas->transform());
        auto* placement = object->AddComponent<engine::RectPlacement>();
        placement->anchorMin = placement->anchorMax = placement->pivot = {0, 0};
        placement->anchoredPosition = {c.x, 300};
        placement->sizeDelta = {100, 100};
        object->AddComponent<engine::Image>()->sprite = c.sprite;
    }
    const Image image = CaptureFrames(*frontEnd, runtime, 1, kFrame);
    for (const Case& c : cases) {
        EXPECT_TRUE(Matches(PixelAt(image, {c.x + 50, 720 - 350}), c.shown)) << c.sprite;
        if (c.logged) {
            EXPECT_TRUE(log.ContainsSubstring(c.logged)) << c.sprite;
        }
    }
    EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
}  // namespace desktop
