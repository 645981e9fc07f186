/*
 * Drives the home, level, custom route and mission menus through a real runtime and checks what
 * each press leaves behind: stored progress keys, visible screens and the active scene. A test
 * builds a world, wires the menu's references by hand, runs a frame, calls the menu's methods
 * directly and then steps frames until the result shows. LevelWorld, CustomWorld and MissionWorld
 * each wrap a MenuWorld with the objects one menu needs. Scene loads, connectivity checks and ads
 * finish over later frames, so those results are waited for, while keys are checked right after
 * the press.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/media/media.h"
#include "game/ads/AdsController.h"
#include "game/ads/RewardedAD.h"
#include "game/menus/Custom_Menu.h"
#include "game/menus/Menucontroller.h"
#include "game/menus/MissionManager.h"
#include "game/menus/PooupManager.h"
#include "game/menus/ZoneSelection.h"
#include "game/menus/buttonMan.h"
#include "game/progress/progress.h"
#include "platform/os/open_url.h"
#include "tests/game/menus/menu_world.h"

namespace {

using namespace menu_test;
namespace keys = progress::keys;
using ::testing::ElementsAre;

// Puts the static state of the ad classes back to a known start, since it outlives the world a
// test builds. SetUp runs once per test and not once per table case, so a test that builds several
// worlds in a loop gets no reset between them.
class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdsController::instance = nullptr;
        AdsController::_isInitialized = true;
        RewardedAD::instance = nullptr;
    }
    void TearDown() override { AdsController::_isInitialized = false; }
};

// --- popups ---

TEST_F(MenusTest, PopupsStartHiddenReplaceTheirTextInPlaceAndOnlyResetHides) {
    MenuWorld world;
    auto* popups = world.LoadPopupScene()->GetComponent<PooupManager>();
    auto* pop1 = engine::GameObject::Find("Pop1");
    auto* pop2 = engine::GameObject::Find("Pop2");
    auto* bg = engine::GameObject::Find("Bg");
    auto* text = pop1->transform()->Find("Message")->gameObject()->GetComponent<engine::Text>();
    // The popups are checked only after a frame has run, because the scene file itself says
    // nothing about them being inactive.
    world.Frames(1);
    EXPECT_FALSE(pop1->activeSelf() || pop2->activeSelf() || bg->activeSelf());

    // There is no reset between the two calls, so the second message has to overwrite the first in
    // the same text object.
    popups->ShowSingleMsg("first");
    popups->ShowSingleMsg("second");
    EXPECT_EQ(text->text, "second");
    popups->showDoubleMsg();
    EXPECT_TRUE(pop1->activeSelf() && pop2->activeSelf() && bg->activeSelf()) << "one popup never hides the other";
    popups->resetpopup();
    EXPECT_FALSE(pop1->activeSelf() || pop2->activeSelf() || bg->activeSelf());
}

// --- home and mode menus ---

TEST_F(MenusTest, BannerShowsStoredCashAndDefaultGemsAndTheMenusUndoAPause) {
    MenuWorld world;
    // Stored before the menu runs its first frame, since that single frame is all the banner gets
    // to read it. No gem count is stored, so the 10 expected below can only be the default.
    progress::Set(keys::Cash, 2300);
    engine::Time::SetTimeScale(0.0f);  // a gameplay scene left paused
    engine::AudioSource::pause = true;
    auto* object = world.Object("Menu");
    auto* cash = object->AddComponent<engine::Text>();
    auto* gems = world.Object("Gems")->AddComponent<engine::Text>();
    auto* buttons = object->AddComponent<buttonMan>();
    buttons->cashtxt = cash;
    buttons->gemstxt = gems;
    world.Frames(1);
    EXPECT_EQ(cash->text, "2300");
    EXPECT_EQ(gems->text, "10");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(engine::AudioSource::pause);
}

TEST_F(MenusTest, LinksOpenTheirSettings) {
    MenuWorld world;
    std::vector<std::string> opened;
    // Stands in for the system's launcher, so no browser opens. The address is taken as the last
    // argument, whatever command comes before it.
    platform::Application::SetUrlLauncher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return platform::LaunchResult{.ok = true, .message = ""};
    });
    auto* buttons = world.Object("Menu")->AddComponent<buttonMan>();
    world.Frames(1);
    buttons->more();
    buttons->rateus();
    buttons->Youtube();
    // The launcher holds a reference to the local `opened`, so it must be removed before that
    // vector goes out of scope.
    platform::Application::SetUrlLauncher(nullptr);
    EXPECT_THAT(opened,
                ElementsAre("https://example.org/maker", "https://example.org/game", "https://example.org/videos"));
}

TEST_F(MenusTest, MenuMovesStoreTheirKeysAndLoadTheirScene) {
    // Stored before each press: zone 2, level 4, freight mode. Only the quick ride changes the
    // level and the mode (level 17 of the southern scene in passenger duty), and it leaves the zone.
    struct Case {
        const char* name;
        // A pointer to member lets one loop press a different button per row; it is called below
        // with `->*` on the menu of that row's own world.
        void (buttonMan::*press)();
        int scene;
        int zone;
        int level;
        int mode;
    };
    const Case cases[] = {{"PLAY", &buttonMan::PLAY, 1, 2, 4, 1}, {"MainHome", &buttonMan::MainHome, 0, 2, 4, 1},
                          {"SR", &buttonMan::SR, 2, 0, 4, 1},     {"CR", &buttonMan::CR, 2, 1, 4, 1},
                          {"NR", &buttonMan::NR, 2, 2, 4, 1},     {"QuickRide", &buttonMan::QuickRide, 3, 2, 17, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per row gives each press its own stores and no active scene, so a scene
        // reached by the row before cannot satisfy the wait.
        MenuWorld world;
        progress::Set(keys::Zone, 2);
        progress::Set(keys::Level, 4);
        progress::Set(keys::GameMode, 1);
        auto* buttons = world.Object("Menu")->AddComponent<buttonMan>();
        world.Frames(1);
        (buttons->*c.press)();
        // The load completes over later frames, so the scene is polled for up to ten seconds. A
        // failed ASSERT returns from the whole test, so later rows are skipped too.
        ASSERT_TRUE(world.FramesUntil([&] { return world.ActiveScene() == c.scene; }));
        EXPECT_EQ(progress::Get(keys::Zone), c.zone);
        EXPECT_EQ(progress::Get(keys::Level), c.level);
        EXPECT_EQ(progress::Get(keys::GameMode), c.mode);
    }
}

// --- level selection ---

struct LevelWorld {
    // Builds the level menu for one zone with progress already stored. The zone and its lock array
    // have to be written before the frame at the end, because the tests read the buttons straight
    // after construction. An empty `stored` writes no array at all, which is how a fresh zone is
    // set up.
    explicit LevelWorld(int zone, std::vector<int> stored = {}) {
        progress::Set(keys::Zone, zone);
        if (!stored.empty()) progress::Save(*progress::LevelArrayOfZone(zone), stored);
        notice = world.Object("NoConnection", false);
        adScreen = world.Object("AdScreen", false);
        loading = world.Object("Loading", false);
        auto* menu = world.Object("LevelSelection");
        controller = menu->AddComponent<Menucontroller>();
        // Buttons per zone in the order southern, central, northern. `arrays` below uses the same
        // order, so index z picks the matching count, button list and screen.
        const int counts[] = {18, 10, 19};
        std::vector<engine::Ref<engine::Button>>* arrays[] = {
            &controller->southern_railway, &controller->central_railway, &controller->northern_railway};
        for (int z = 0; z < 3; ++z) {
            auto* screen = world.Object("Zone" + std::to_string(z));
            controller->Zone_Screens.push_back(screen);
            for (int i = 0; i < counts[z]; ++i) {
                auto* button = world.Object("L" + std::to_string(i + 1))->AddComponent<engine::Button>();
                // The names L1, L2 and so on repeat in every zone, so each button is placed under
                // its own zone's screen.
                button->gameObject()->transform()->SetParent(screen->transform());
                arrays[z]->push_back(button);
            }
        }
        // These references are filled in before the first frame, so the controller never runs a
        // frame with them unset.
        controller->internetScreen = notice;
        controller->AdScreen = adScreen;
        controller->LoadingScreen = loading;
        world.Frames(1);
    }
    // Reads which buttons of a zone can be pressed, in level order. Any zone other than 0 or 1
    // gives the northern list.
    std::vector<bool> Open(int zone) const {
        std::vector<bool> open;
        const auto& buttons = zone == 0   ? controller->southern_railway
                              : zone == 1 ? controller->central_railway
                                          : controller->northern_railway;
        for (const auto& button : buttons) open.push_back(button->interactable);
        return open;
    }

    // Declared first so that the runtime and stores exist before the constructor body writes
    // progress, and are destroyed after the other members.
    MenuWorld world;
    engine::GameObject* notice;
    engine::GameObject* adScreen;
    engine::GameObject* loading;
    Menucontroller* controller;
};

TEST_F(MenusTest, LevelButtonsFollowTheZonesLockArray) {
    struct Case {
        const char* name;
        int zone;
        std::vector<int> stored;
        // Zero-based positions of the buttons expected to be open; all the others must be locked.
        std::vector<int> open;
    };
    const Case cases[] = {
        {"fresh southern zone", 0, {}, {0}},
        {"central with level 1 won", 1, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1}},
        // Shorter than the ten buttons: the levels without an entry are locked.
        {"central stored short", 1, {1, 1}, {0, 1}},
        {"only exactly 1 opens", 2, {1, 2, -1, 1}, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld levels(c.zone, c.stored);
        // Starts with every button locked and opens the listed ones, so the comparison also
        // catches a button that is open by mistake. For the last row, {1, 2, -1, 1} gives 19 flags
        // with only 0 and 3 set: neither 2 nor -1 counts as open.
        std::vector<bool> expected(levels.Open(c.zone).size(), false);
        for (int i : c.open) expected[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(levels.Open(c.zone), expected);
        for (int z = 0; z < 3; ++z)
            EXPECT_EQ(levels.controller->Zone_Screens[z]->activeSelf(), z == c.zone) << "screen " << z;
    }
}

TEST_F(MenusTest, LastNorthernLevelStartsInTheNorthernSceneAfterTheCheck) {
    LevelWorld levels(2);
    // Choosing a level only starts the connectivity check, which runs a real request against the
    // loopback server; the ad screen appears once the answer is in.
    levels.controller->L19();
    ASSERT_TRUE(levels.world.FramesUntil([&] { return levels.adScreen->activeSelf(); }));
    EXPECT_EQ(levels.world.ActiveScene(), -1) << "nothing starts before PlayGameBtn";
    levels.controller->PlayGameBtn();
    // The screens are checked before the wait for scene 5, since the loaded scene replaces the
    // objects these pointers refer to.
    EXPECT_FALSE(levels.adScreen->activeSelf());
    EXPECT_TRUE(levels.loading->activeSelf());
    // Levels are stored from zero, so L19 becomes 18.
    EXPECT_EQ(progress::Get(keys::Level), 18);
    EXPECT_EQ(progress::Get(keys::GameMode), 0);
    EXPECT_TRUE(levels.world.FramesUntil([&] { return levels.world.ActiveScene() == 5; }));
}

TEST_F(MenusTest, NoConnectionShowsTheNoticeAndPlayAfterwardsHidesIt) {
    LevelWorld levels(0);
    // The constructor of MenuWorld brings the network up, so it is taken down only now, before the
    // level press starts a check.
    levels.world.NetworkUp(false);
    levels.controller->L3();
    ASSERT_TRUE(levels.world.FramesUntil([&] { return levels.notice->activeSelf(); }));
    EXPECT_FALSE(levels.adScreen->activeSelf());

    levels.world.NetworkUp(true);
    // Play repeats the check without a new level press. The index expected at the end is therefore
    // still the one L3 chose, 2 counted from zero.
    levels.controller->Play();
    ASSERT_TRUE(levels.world.FramesUntil([&] { return levels.adScreen->activeSelf(); }));
    EXPECT_FALSE(levels.notice->activeSelf());
    EXPECT_EQ(levels.controller->selectedLevelIndex(), 2);
}

// --- custom route menu ---

struct CustomWorld {
    // Wires the route menu with popups, route tables, dropdowns and the rewarded ad placement. The
    // popup scene has to be loaded first, because loading replaces the current scene and would
    // take along objects created earlier.
    CustomWorld() {
        popups = world.LoadPopupScene()->GetComponent<PooupManager>();
        pop1 = engine::GameObject::Find("Pop1");
        text = pop1->transform()->Find("Message")->gameObject()->GetComponent<engine::Text>();
        southern = std::make_unique<RouteDatabase>();
        // Each route is source station, destination station and the journey to store. The pair 2
        // to 5 is listed at positions 1 and 3 with different journeys, so a test can tell which
        // one was picked; 2 to 3 is left out on purpose for the refusal case.
        southern->C_Routes = {{1, 2, {0}}, {2, 5, {4, 5}}, {1, 3, {0, 2}}, {2, 5, {9}}};
        northern = std::make_unique<RouteDatabase>();
        northern->C_Routes = {{1, 25, {7}}, {3, 25, {8, 9}}};
        ads = world.Object("Ads")->AddComponent<AdsController>();
        loading = world.Object("Loading", false);
        auto* menuObject = world.Object("CustomMenu");
        menu = menuObject->AddComponent<Custom_Menu>();
        // Indexed by zone. The databases belong to this struct's unique_ptrs, so the menu must not
        // be used after the struct is gone. The central one stays empty.
        menu->RD = {southern.get(), central.get(), northern.get()};
        menu->pm = popups;
        menu->loadingScreen = loading;
        from = world.Object("From")->AddComponent<engine::Dropdown>();
        to = world.Object("To")->AddComponent<engine::Dropdown>();
        zones = menuObject->AddComponent<ZoneSelection>();
        zones->_FromDropdown = from;
        zones->_ToDropdown = to;
        zones->options = {Stations("S", 6), Stations("C", 5), Stations("N", 25)};
        placement = world.Object("RewardedAD")->AddComponent<RewardedAD>();
        // Joins the ad placement to the menu by component and method name. Both are plain strings,
        // so renaming either in the game code is not caught by the compiler here.
        placement->CustomMode.AddCall(menuObject, "Custom_Menu", "OpenCustommode");
        world.Frames(1);
    }
    // Builds a zone's dropdown entries with "Select" at index 0, so a dropdown index equals the
    // station number and 0 means no choice. Stations("S", 6) gives seven entries, with S1 at 1 and
    // S6 at 6.
    static ZoneOptions Stations(const std::string& prefix, int count) {
        ZoneOptions zone;
        zone._zoneoptions.push_back({"Select", ""});
        for (int i = 1; i <= count; ++i) zone._zoneoptions.push_back({prefix + std::to_string(i), ""});
        return zone;
    }

    MenuWorld world;
    std::unique_ptr<RouteDatabase> southern, central = std::make_unique<RouteDatabase>(), northern;
    AdsController* ads;
    engine::GameObject* pop1;
    engine::Text* text;
    PooupManager* popups;
    engine::GameObject* loading;
    Custom_Menu* menu;
    engine::Dropdown* from;
    engine::Dropdown* to;
    ZoneSelection* zones;
    RewardedAD* placement;
};

TEST_F(MenusTest, RouteMenuRefusesIncompleteSameOrUnknownPairsAndStoresNothing) {
    struct Case {
        const char* name;
        int zone, from, to;
        const char* popup;
    };
    // In the northern zone the destination counts as 25 whatever was set. Source 25 with
    // destination 0 is therefore refused as the same station and not as a missing choice, and
    // source 4 fails because no route runs from 4 to 25.
    const Case cases[] = {
        {"no source", 0, 0, 2, "Please Select Source and Destination Station"},
        {"central source without destination", 1, 3, 0, "Please Select Source and Destination Station"},
        {"same station", 0, 4, 4, "Source and Destination station cannot be same"},
        {"northern source 25", 2, 25, 0, "Source and Destination station cannot be same"},
        {"pair without a journey", 0, 2, 3, "No journey runs between these stations"},
        {"northern station without a journey", 2, 4, 0, "No journey runs between these stations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomWorld custom;
        // A value none of the refused presses would store, so finding 6 afterwards shows the key
        // was left alone.
        progress::Set(keys::CustomIndex, 6);
        custom.zones->OnZoneChanged(c.zone);
        custom.menu->SetFromIndex(c.from);
        custom.menu->SetToIndex(c.to);
        custom.menu->PlayCustomMode();
        // A few frames pass before the checks, so an opening that begins late would also be
        // noticed.
        custom.world.Frames(3);
        EXPECT_TRUE(custom.pop1->activeSelf());
        EXPECT_EQ(custom.text->text, c.popup);
        EXPECT_EQ(progress::Get(keys::GameMode), 0);
        EXPECT_EQ(progress::Get(keys::CustomIndex), 6);
        EXPECT_FALSE(platform::SaveStore::HasKey("SR_routesequence"));
        EXPECT_FALSE(custom.loading->activeSelf()) << "nothing opens";
    }
}

TEST_F(MenusTest, RouteMenuStoresTheFirstMatchingJourneyAndOpensTheZoneScene) {
    struct Case {
        const char* name;
        int zone, from, to;
        // Position of the matched route in the zone's C_Routes, which is what CustomIndex must
        // hold.
        int index;
        std::vector<int> journey;
        int scene;
    };
    // From 2 to 5 matches positions 1 and 3, and the first gives {4, 5} where the later one would
    // give {9}. In the northern row, destination 0 is taken as 25, so source 3 matches {3, 25, {8,
    // 9}} at position 1.
    const Case cases[] = {
        {"pair listed twice: the first wins", 0, 2, 5, 1, {4, 5}, 3},
        {"northern destination fixed at 25", 2, 3, 0, 1, {8, 9}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomWorld custom;
        custom.zones->OnZoneChanged(c.zone);
        custom.menu->SetFromIndex(c.from);
        custom.menu->SetToIndex(c.to);
        custom.menu->PlayCustomMode();  // no rewarded ad ready: custom mode opens at once
        EXPECT_FALSE(custom.pop1->activeSelf());
        EXPECT_EQ(progress::Get(keys::CustomIndex), c.index);
        EXPECT_EQ(progress::Load(keys::RouteSequence), c.journey);
        EXPECT_EQ(progress::Get(keys::GameMode), 1);
        EXPECT_TRUE(custom.loading->activeSelf());
        EXPECT_TRUE(custom.world.FramesUntil([&] { return custom.world.ActiveScene() == c.scene; }));
    }
}

TEST_F(MenusTest, RouteMenuOpensOnlyAfterTheRewardOfAShownAd) {
    for (const auto viewer :
         {platform::ads::ViewerAction::WatchToEnd, platform::ads::ViewerAction::CloseBeforeReward}) {
        CustomWorld custom;
        platform::ads::NetworkConfig config = platform::ads::AdNetwork::Config();  // keeps the world's short ads
        config.viewer = viewer;
        config.viewerCloseAfterSeconds = 0.1f;
        platform::ads::AdNetwork::Configure(config);
        // Nothing loads an ad by itself in this setup, so one is requested and awaited first.
        // Without it the press would open custom mode at once, and the reward would not be tested.
        custom.ads->LoadRewardAd();
        ASSERT_TRUE(custom.world.FramesUntil([&] { return custom.ads->rewardedAd() != nullptr; }));
        // No zone was chosen, so the southern table applies and 1 to 2 is its first route. That is
        // why scene 3 is expected after the reward.
        custom.menu->SetFromIndex(1);
        custom.menu->SetToIndex(2);
        custom.menu->PlayCustomMode();
        const engine::Ref<engine::GameObject> loading(custom.loading);  // gone once a scene replaces it
        EXPECT_FALSE(loading->activeSelf()) << "the ad plays first";
        custom.world.Seconds(1.0);  // the ad runs 0.5 s; closing early ends it at 0.1 s
        const bool rewarded = viewer == platform::ads::ViewerAction::WatchToEnd;
        // The scene loads off the frame loop: wait for it in real time rather than in frames.
        if (rewarded) {
            EXPECT_TRUE(custom.world.FramesUntil([&] { return custom.world.ActiveScene() == 3; }));
        } else {
            // The reference must still be set: had a scene been loaded, the menu's objects would
            // have been replaced.
            EXPECT_TRUE(loading && !loading->activeSelf());
            EXPECT_NE(custom.world.ActiveScene(), 3);
        }
    }
}

TEST_F(MenusTest, ZoneChangeRefillsBothDropdownsAndFixesTheNorthernDestination) {
    CustomWorld custom;
    // Six southern stations plus the "Select" entry. The later sizes follow the same way: 25 + 1 =
    // 26 and 5 + 1 = 6.
    EXPECT_EQ(custom.from->options.size(), 7u) << "zone 0 before the first frame";
    EXPECT_EQ(progress::Get(keys::Zone), 0);
    custom.menu->SetFromIndex(3);
    custom.zones->OnZoneChanged(2);
    EXPECT_EQ(progress::Get(keys::Zone), 2);
    EXPECT_EQ(custom.from->options.size(), 26u);
    EXPECT_EQ(custom.to->options, custom.from->options);
    EXPECT_FALSE(custom.to->interactable);
    EXPECT_EQ(custom.menu->fromIndex(), 3) << "the choice is the menu's, not the dropdowns'";
    // Leaving the northern zone has to undo the lock on the destination as well as replace its
    // entries.
    custom.zones->OnZoneChanged(1);
    EXPECT_EQ(custom.to->options.size(), 6u);
    EXPECT_TRUE(custom.to->interactable);
}

// --- mission menu ---

struct MissionWorld {
    // Takes an ad network config so that a test can script the viewer. MenuWorld overwrites the
    // load latency and ad duration in it and keeps the rest.
    explicit MissionWorld(platform::ads::NetworkConfig config = {}) : world(std::move(config)) {
        notice = world.Object("NoConnection", false);
        loading = world.Object("Loading", false);
        // Starts active, unlike the two screens above, so that a test can see it switched off once
        // an ad is loaded.
        status = world.Object("AdStatus", true);
        missions = world.Object("Missions")->AddComponent<MissionManager>();
        missions->internetScreen = notice;
        missions->loadingScreen = loading;
        missions->AdLoadedStatus = status;
        world.Frames(1);
    }
    // Loads the ad through the connectivity check, as the menu does, so the network must be up.
    // Returns false if no ad has arrived within ten seconds.
    bool LoadAd() {
        missions->checknetwork();
        return world.FramesUntil([&] { return missions->rewardedAd() != nullptr; });
    }
    MenuWorld world;
    engine::GameObject* notice;
    engine::GameObject* loading;
    engine::GameObject* status;
    MissionManager* missions;
};

TEST_F(MenusTest, EachMissionButtonStoresItsKeysAndLoadsItsSceneAfterTheReward) {
    struct Case {
        const char* name;
        void (MissionManager::*press)();
        int level, train, scene;
    };
    const Case cases[] = {
        {"CouplingTutorial", &MissionManager::CouplingTutorial, 0, 0, 4},
        {"SalemShunting", &MissionManager::SalemShunting, 1, 1, 3},
        {"EngineChange", &MissionManager::EngineChange, 0, 0, 3},
        {"RORO", &MissionManager::RORO, 2, 2, 3},
        {"locoReversal", &MissionManager::locoReversal, 2, 0, 4},
        {"coal", &MissionManager::coal, 4, 4, 3},
        {"MumbaiShunting", &MissionManager::MumbaiShunting, 1, 0, 4},
        {"container", &MissionManager::container, 3, 3, 3},
        {"Tanker", &MissionManager::Tanker, 3, 1, 4},
        {"ParallelRace", &MissionManager::ParallelRace, 0, 0, 5},
        {"EngineFailure", &MissionManager::EngineFailure, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionWorld mission;
        // Zone 1 is stored so that a mission writing any other zone would show.
        progress::Set(keys::Zone, 1);
        ASSERT_TRUE(mission.LoadAd());
        EXPECT_FALSE(mission.status->activeSelf());
        (mission.missions->*c.press)();
        // No frame has run since the press, so these checks prove that the keys are stored at once
        // and do not wait for the reward.
        EXPECT_EQ(progress::Get(keys::GameMode), 2);
        EXPECT_EQ(progress::Get(keys::Level), c.level);
        EXPECT_EQ(progress::Get(keys::Train), c.train);
        EXPECT_EQ(progress::Get(keys::Zone), 1) << "a mission leaves the zone alone";
        // The status comes back with the press, because the one loaded ad has been used.
        EXPECT_TRUE(mission.status->activeSelf());
        ASSERT_TRUE(mission.world.FramesUntil([&] { return mission.world.ActiveScene() == c.scene; }));
    }
}

TEST_F(MenusTest, MissionWithoutAReadyAdStoresItsKeysAndStaysOnTheMenu) {
    MissionWorld mission;
    mission.world.NetworkUp(false);
    // Created before the check starts, so that the last expectation covers everything logged from
    // there on.
    engine::LogRecorder log;
    mission.missions->checknetwork();
    ASSERT_TRUE(mission.world.FramesUntil([&] { return mission.notice->activeSelf(); }));
    mission.missions->Tanker();
    // Longer than the 0.1 s load and 0.5 s ad together, so an ad started by mistake would have had
    // time to finish and move the scene.
    mission.world.Seconds(1.5);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Rewarded ad is not ready yet."});
    EXPECT_EQ(progress::Get(keys::Level), 3);
    EXPECT_EQ(progress::Get(keys::Train), 1);
    EXPECT_EQ(mission.world.ActiveScene(), -1);
    EXPECT_FALSE(log.Contains("Loading rewarded ad.")) << "no ad without a connection";
}

TEST_F(MenusTest, MissionAdClosedBeforeTheRewardLeavesThePlayerOnTheMenu) {
    platform::ads::NetworkConfig config;
    config.viewer = platform::ads::ViewerAction::CloseBeforeReward;
    config.viewerCloseAfterSeconds = 0.1f;
    MissionWorld mission(config);
    ASSERT_TRUE(mission.LoadAd());
    mission.missions->coal();
    // Well past the close at 0.1 s, and past the full 0.5 s length too, so a reward given in spite
    // of the close would show up here.
    mission.world.Seconds(1.0);
    EXPECT_EQ(mission.world.ActiveScene(), -1);
    EXPECT_FALSE(mission.loading->activeSelf());
    // The menu still holds the closed ad, which is why the pointer can be used, but that ad cannot
    // be shown again.
    EXPECT_FALSE(mission.missions->rewardedAd()->CanShowAd()) << "nothing reloads by itself";
}

TEST_F(MenusTest, SecondMissionAdLoadDestroysTheFirst) {
    MissionWorld mission;
    ASSERT_TRUE(mission.LoadAd());
    // Kept so that the first ad can still be examined after the menu has let go of it.
    const auto first = mission.missions->rewardedAd();
    mission.missions->LoadMissionRewardAd();
    // Checked before any frame runs: the old ad must be destroyed when the new load is requested,
    // not when it completes.
    EXPECT_TRUE(first->IsDestroyed());
    // This wait relies on the menu dropping the first ad straight away. If rewardedAd() still
    // returned it, the wait would end at once and the comparison below would fail.
    ASSERT_TRUE(mission.world.FramesUntil([&] { return mission.missions->rewardedAd() != nullptr; }));
    EXPECT_NE(mission.missions->rewardedAd(), first);
}

}  // namespace
