/*
 * Walks the game's menus as a player would and checks after each step that the screen, the saved
 * progress and the scene agree. Each path presses buttons through a MenuWalk and reports Ok with a
 * summary or Fail with the first thing that went wrong; the helpers in between return an empty
 * string for success. The navigation helpers at the end find their own way from whichever menu is
 * open, so a path need not know where the one before stopped. The saved progress does carry over,
 * however: later paths count on levels won and vehicles bought earlier, and the list built at the
 * bottom fixes that order.
 */
#include "app/verify/menus_paths.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "app/verify/cab_controls.h"
#include "app/verify/career_plan.h"
#include "app/verify/level_drive.h"
#include "engine/content/json_file.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/ads/AdInterStart.h"
#include "game/ads/AdsController.h"
#include "game/cab/DemoUI_v3.h"
#include "game/menus/MissionManager.h"
#include "game/modes/CustomMode.h"
#include "game/modes/Game_Controller.h"
#include "game/progress/progress.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/SplineFollower.h"
#include "platform/ads/ad_network.h"
#include "platform/settings/settings.h"

namespace verify {
namespace {

namespace keys = progress::keys;

// The menu scenes by number, as walk.Scene() reports them. The gameplay scenes of the three zones
// follow from 3 on.
constexpr int kHome = 0;
constexpr int kModes = 1;
constexpr int kLevels = 2;
constexpr double kSceneSeconds = 30.0;    // game time for a move between menus
constexpr double kLoadingWall = 60.0;     // real time for a gameplay scene and its scenery
constexpr double kAdSeconds = 20.0;       // game time for an ad to load, play and close
constexpr double kSilentWall = 30.0;      // real time for an unanswered check to reach its time-out
constexpr double kSilentEarlyWall = 1.0;  // well inside the walk's connectivity time-out of 2 s
constexpr double kDriveLimit = 900.0;     // game time the autopilot gets for a level
constexpr double kShortDrive = 30.0;      // game time of the custom journey's first stretch
// Over the 30 seconds of the short drive this is an average of 1 m/s, so it tells a train that
// runs from one that stands, and says nothing about how well it is driven.
constexpr float kShortDriveMetres = 30.0f;
// HomeMenu writes these to the store before the menu opens, which gives the banner known values to
// show.
constexpr int kPlayersCash = 250;  // what the walk's player brings to the home menu
constexpr int kPlayersGems = 15;

// What the zone buttons, zone screens and level buttons of each zone are called.
struct ZoneScreens {
    // The table is indexed by zone number: 0 southern, 1 central, 2 northern. A new zone also
    // needs the loops over three zones in Zone and MenuPaths to grow.
    const char* button;
    const char* screen;
    const char* levelPrefix;
};
constexpr ZoneScreens kZones[] = {{"Zonesouthern", "SouthernScreen", "Z0l"},
                                  {"Zonecentral", "CentralScreen", "Z1l"},
                                  {"Zonenorthern", "NorthernScreen", "Z2l"}};

// Levels count from 0 in the code and from 1 on the buttons, so zone 0 and level 1 give "Z0l2".
std::string LevelButton(int zone, int level) { return fmt::format("{}{}", kZones[zone].levelPrefix, level + 1); }

// Runs on until an ad that is on screen has closed.
bool UntilAdClosed(MenuWalk& walk) {
    // False means that the ad was still on screen when the time ran out. It is also true at once
    // if no ad was showing, so callers test AdOnScreen first.
    return walk.Until([] { return !AdOnScreen(); }, kAdSeconds);
}

// PLAY on the home menu, once the start-up interstitial that it shows has loaded (it loads as the
// home menu opens; a player looks at the menu for a moment), and on until modes and zones opened.
std::string PressPlay(MenuWalk& walk) {
    // The object is looked up again on each poll and may be missing, so the wait can begin before
    // the home menu is complete.
    auto loaded = [] {
        const auto* home = engine::GameObject::Find("HomeMenu");
        const auto* placement = home != nullptr ? home->GetComponent<AdInterStart>() : nullptr;
        return placement != nullptr && placement->interstitialAd() != nullptr;
    };
    // Pressing PLAY earlier would open the next scene without an ad and fail the check below for
    // the wrong reason.
    if (!walk.Until(loaded, kAdSeconds)) return "the start-up interstitial never loaded";
    if (std::string why = walk.Press("Play"); !why.empty()) return why;
    // The ad has to be up directly after the press. The scene is awaited before the ad's end,
    // since the ad may still cover the menu that opened behind it.
    if (!AdOnScreen()) return "PLAY showed no start-up interstitial";
    if (!walk.UntilScene(kModes, kSceneSeconds)) return "PLAY did not open modes and zones";
    if (!UntilAdClosed(walk)) return "the start-up interstitial never closed";
    return {};
}

// The driving display of the gameplay scene `scene`, once the scene has opened, a train is bound
// and the loading panel has gone.
DemoUI_v3* UntilDriving(MenuWalk& walk, int scene, std::string& why) {
    // The limit is in real time, because loading a gameplay scene takes as long as the machine
    // needs whatever the game clock does. `why` is written only on failure, and the result is then
    // null.
    const bool ready = walk.WaitFor(
        [&] {
            const DemoUI_v3* display = DemoUI_v3::instance.Get();
            // The scene number comes first, so a display belonging to another scene is not taken
            // for the new one. The locomotive is tested before the loading panel because both are
            // needed before driving.
            if (walk.Scene() != scene || display == nullptr || display->Locomotive() == nullptr) return false;
            return !CabControls(*DemoUI_v3::instance.Get()).LoadingPanelShown();
        },
        kLoadingWall);
    // Tells a scene that never opened from one that opened without a train, since the two have
    // different causes.
    if (!ready)
        why = walk.Scene() != scene ? fmt::format("scene {} did not open (scene {} is on screen)", scene, walk.Scene())
                                    : fmt::format("scene {} opened but no train was ready to drive", scene);
    return ready ? DemoUI_v3::instance.Get() : nullptr;
}

// The mode and level the menus handed over, as the gameplay scene reads them.
std::string CheckKeys(int gamemode, int level, std::optional<int> train = std::nullopt) {
    // The menus and the gameplay scene share nothing but these stored keys, so a wrong value here
    // would start the wrong level without any error.
    const int storedMode = progress::Get(keys::GameMode);
    const int storedLevel = progress::Get(keys::Level);
    if (storedMode != gamemode || storedLevel != level)
        return fmt::format("handed over \"gamemode\" {} and \"level\" {}, not {} and {}", storedMode, storedLevel,
                           gamemode, level);
    // The train is compared only when the caller gives one: missions choose a train, while
    // passenger duty passes none.
    if (train && progress::Get(keys::Train) != *train)
        return fmt::format("handed over \"train\" {}, not {}", progress::Get(keys::Train), *train);
    return {};
}

// Back to the menus from a gameplay scene through its pause panel.
std::string PauseAndLeave(MenuWalk& walk, std::string_view button, int scene) {
    // Opens the pause panel, leaves by the named button and waits for the scene that this button
    // should lead to, which differs between the callers.
    if (std::string why = walk.Press("PauseButton"); !why.empty()) return why;
    if (!walk.Shown("Pause_menu")) return "the pause panel did not open";
    if (std::string why = PressAndWaitForScene(walk, button, scene); !why.empty()) return why;
    // Time scale and the audio pause are global and not part of a scene, so they survive the
    // change unless something resets them. A menu with frozen time could look right and still
    // never react.
    if (engine::Time::timeScale() != 1.0f || engine::AudioSource::pause)
        return "the menus run with the pause's frozen time or silenced sound";
    return {};
}

// Counts the open entries of the zone's level array. LockedLevel uses the count as the index of
// the first locked level, which holds as long as the open levels come first without gaps.
int OpenLevels(int zone) {
    const progress::SaveKey* key = progress::LevelArrayOfZone(zone);
    int open = 0;
    for (int entry : progress::Load(*key)) open += progress::IsOpen(entry) ? 1 : 0;
    return open;
}

// --- the paths ---

PathResult HomeMenu(MenuWalk& walk) {
    // A player who has played before: the banner must show the store, not the scene's own texts.
    progress::Set(keys::Cash, kPlayersCash);
    // Both amounts are stored before OpenHome, so the banner must show 250 and 15 as read from the
    // store when the menu opens.
    progress::Set(keys::Gems, kPlayersGems);
    if (std::string why = walk.OpenHome(); !why.empty()) return PathResult::Fail(why);
    const std::string cash = walk.TextOf("Cash"), gems = walk.TextOf("Gems");
    if (cash != std::to_string(progress::Get(keys::Cash)) || gems != std::to_string(progress::Get(keys::Gems)))
        return PathResult::Fail(fmt::format("the banner shows cash {} and gems {}", cash, gems));
    // The order of the presses matters, because the opened addresses are compared below as a list
    // in the same order.
    for (const char* link : {"More", "Rate", "Videos"})
        if (std::string why = walk.Press(link); !why.empty()) return PathResult::Fail(why);
    const auto& links = platform::Settings::Current().links;
    const std::vector<std::string> expected = {links.makerStorePage, links.gameStorePage, links.videoChannel};
    // The full lists are compared, so an address opened twice, or one opened before this path,
    // fails too. That suits a path that runs first.
    if (walk.OpenedUrls() != expected) return PathResult::Fail("the three links did not open their addresses");
    if (walk.Scene() != kHome) return PathResult::Fail("a link left the home menu");
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(fmt::format("banner cash {}, gems {}; the three links open their addresses", cash, gems));
}

// The scene is checked first so that the path also works on its own; in the usual order the walk
// is still at home after the path before.
PathResult Play(MenuWalk& walk) {
    if (walk.Scene() != kHome)
        if (std::string why = ToHome(walk); !why.empty()) return PathResult::Fail(why);
    if (std::string why = PressPlay(walk); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok("the start-up interstitial shows, modes and zones open");
}

// Compares one zone's level selection with the store: which screen is up, which buttons take
// clicks and how many there are.
PathResult Zone(MenuWalk& walk, int zone) {
    if (std::string why = ToLevelSelection(walk, zone); !why.empty()) return PathResult::Fail(why);
    // Checks all three screens, so a screen that stays visible under the wanted one is reported as
    // well.
    for (int other = 0; other < 3; ++other)
        if (walk.Shown(kZones[other].screen) != (other == zone))
            return PathResult::Fail(
                fmt::format("the {} screen is {}", kZones[other].screen, other == zone ? "hidden" : "shown"));
    const progress::SaveKey* key = progress::LevelArrayOfZone(zone);
    const std::vector<int> locks = progress::Load(*key);
    int buttons = 0, open = 0;
    // Counts up until a button name does not exist, so the count comes from the scene and not from
    // the store. A gap in the numbering ends the loop early and shows as too few buttons below.
    for (; walk.Object(LevelButton(zone, buttons)) != nullptr; ++buttons) {
        const bool interactable = walk.Interactable(LevelButton(zone, buttons));
        // The size is tested before the element is read. A button past the end of the stored array
        // counts as locked, so it must not take clicks.
        const bool unlocked = static_cast<std::size_t>(buttons) < locks.size() && progress::IsOpen(locks[buttons]);
        if (interactable != unlocked)
            return PathResult::Fail(fmt::format("level {} is {} but shown {}", buttons + 1,
                                                unlocked ? "open" : "locked", interactable ? "open" : "locked"));
        open += interactable ? 1 : 0;
    }
    // Equal lock states are not enough: a zone with buttons missing at the end would pass the
    // loop, so the number must match the key's length.
    if (buttons != key->length)
        return PathResult::Fail(fmt::format("{} level buttons for {} levels", buttons, key->length));
    // Goes back to modes and zones, which leaves the next zone's path a direct way to its own
    // button.
    if (std::string why = PressAndWaitForScene(walk, "Levelsback", kModes); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(fmt::format("{} level buttons, {} open; back to modes and zones", buttons, open));
}

// Plays the first southern level from its button to the win panel with the autopilot, then checks
// the payment and that the next level has opened. RoundAgain depends on the level opened here.
PathResult LevelWon(MenuWalk& walk) {
    constexpr int zone = 0;
    constexpr int level = 0;
    if (std::string why = ToLevelSelection(walk, zone); !why.empty()) return PathResult::Fail(why);
    if (std::string why = walk.Press(LevelButton(zone, level)); !why.empty()) return PathResult::Fail(why);
    // The screen is awaited rather than expected at once, because the press first starts a
    // connectivity check, as NoConnection shows.
    if (!walk.Until([&] { return walk.Shown("PrePlayScreen"); }, kSceneSeconds))
        return PathResult::Fail("the pre-play screen did not open");
    if (std::string why = walk.Press("Startlevel"); !why.empty()) return PathResult::Fail(why);
    if (!walk.Shown("LoadingScreen")) return PathResult::Fail("START showed no loading screen");
    // Read after START and before the train moves, so that the differences at the end hold only
    // what the level paid.
    const int cashBefore = progress::Get(keys::Cash), gemsBefore = progress::Get(keys::Gems);

    std::string why;
    // Scene 3 is the southern zone's. `why` is shared by the steps below, each of which fills it
    // when it fails.
    DemoUI_v3* display = UntilDriving(walk, 3, why);
    if (display == nullptr) return PathResult::Fail(why);
    if (why = CheckKeys(0, level); !why.empty()) return PathResult::Fail(why);
    // Mode 0 is passenger duty, so its own controller must be the one running and not just a train
    // in the right scene.
    if (Game_Controller::instance.Get() == nullptr) return PathResult::Fail("no passenger-duty controller runs");
    CabControls cab(*display);
    const auto* follower = display->Locomotive()->GetSceneObject()->GetComponent<SplineFollower>();
    if (follower == nullptr) return PathResult::Fail("the locomotive runs on no route");
    // The autopilot drives towards the win sensor along the route that the locomotive follows. An
    // empty result means no such trip could be planned, with the reason in `why`.
    std::optional<Autopilot> autopilot =
        AutopilotForTrip(*walk.runtime().activeScene(), cab, *follower, "Winsensor", why);
    if (!autopilot) return PathResult::Fail(why);
    const double start = engine::Time::timeAsDouble();
    // The condition does the driving: each poll first looks for an end panel and otherwise makes
    // one control step. Testing the panels first keeps the autopilot off the controls once the
    // level is over.
    const bool ended = walk.Until(
        [&] {
            if (cab.WinPanelShown() || cab.FailPanelShown()) return true;
            autopilot->Drive();
            return false;
        },
        kDriveLimit);
    const double seconds = engine::Time::timeAsDouble() - start;
    if (!ended) return PathResult::Fail("the level was not won in time");
    if (cab.FailPanelShown()) return PathResult::Fail("the fail panel opened");
    // The game runs on for a second before the store is read, so a payment made shortly after the
    // panel appears is counted, and so is a second one that should not come.
    walk.Seconds(1.0);
    const int cash = progress::Get(keys::Cash) - cashBefore, gems = progress::Get(keys::Gems) - gemsBefore;
    // Both amounts must match exactly, so a doubled reward is a failure as much as a missing one.
    if (cash != progress::kWinCash || gems != progress::kPassengerDutyWinGems)
        return PathResult::Fail(fmt::format("the win paid {} cash and {} gems", cash, gems));

    if (why = PressAndWaitForScene(walk, "MenuButton", kLevels); !why.empty()) return PathResult::Fail(why);
    if (!walk.Shown(kZones[zone].screen)) return PathResult::Fail("the win panel's menu opened another zone");
    // The win at index 0 must open index 1, which the message calls level 2, since messages count
    // from 1.
    if (!walk.Interactable(LevelButton(zone, level + 1)))
        return PathResult::Fail(fmt::format("level {} is still locked after the win", level + 2));
    if (why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(
        fmt::format("southern level {} won in {}; +{} cash, +{} gems; the win panel's MENU shows "
                    "level {} open",
                    level + 1, Duration(seconds), cash, gems, level + 2));
}

// START JOURNEY with the stations chosen: the rewarded ad, the zone's scene with the journey
// handed over, a short drive, and back through the pause panel's MENU. Empty, with the metres
// driven, when all went as it should.
std::string StartJourney(MenuWalk& walk, int zone, int index, const std::vector<int>& sequence, float& metres) {
    // Expects the stations to be chosen and the rewarded ad to be ready, as OpenRoutePanel leaves
    // it. The caller passes the journey it expects, and `metres` is set only after the short
    // drive.
    if (std::string why = walk.Press("Customplay"); !why.empty()) return why;
    if (!AdOnScreen()) return "START JOURNEY showed no rewarded ad";
    std::string why;
    // Zone 0 plays in scene 3 and zone 2 in scene 5.
    DemoUI_v3* display = UntilDriving(walk, 3 + zone, why);
    if (display == nullptr) return why;
    // All four keys have to agree. A right sequence with a wrong index would still mean that the
    // menu had picked another catalogue entry.
    if (progress::Get(keys::GameMode) != 1 || progress::Get(keys::Zone) != zone ||
        progress::Load(keys::RouteSequence) != sequence || progress::Get(keys::CustomIndex) != index)
        return "the route menu handed over another journey";
    const CustomMode* controller = CustomMode::instance.Get();
    if (controller == nullptr) return "no custom-mode controller runs";
    // The sequence lists the trips in the order they are driven, so the first element is the level
    // that must be running now. It must not be empty here.
    if (controller->PlayedLevel() != sequence.front())
        return fmt::format("the journey began on custom level {}, not {}", controller->PlayedLevel(), sequence.front());

    CabControls cab(*display);
    const auto* follower = display->Locomotive()->GetSceneObject()->GetComponent<SplineFollower>();
    if (follower == nullptr) return "the locomotive runs on no route";
    std::optional<Autopilot> autopilot =
        AutopilotForTrip(*walk.runtime().activeScene(), cab, *follower, "RoundComplete_sensor", why);
    if (!autopilot) return why;
    // Position along the route, so that curves count at their full length; the distance driven is
    // the difference between two such readings.
    const float start = autopilot->Route().PositionOf(*follower);
    const double stop = engine::Time::unscaledTime() + kShortDrive;
    // The result is ignored because running out of time is the normal end. The stretch is judged
    // afterwards by the fail panel and the distance.
    walk.Until(
        [&] {
            autopilot->Drive();
            return cab.FailPanelShown() || engine::Time::unscaledTime() >= stop;
        },
        kShortDrive);
    metres = autopilot->Route().PositionOf(*follower) - start;
    if (cab.FailPanelShown()) return "the fail panel opened";
    // A start at 120 m and an end at 165 m give 45 m, which passes; 120 m to 140 m does not.
    if (metres < kShortDriveMetres) return fmt::format("the train ran only {:.0f} m", metres);
    return PauseAndLeave(walk, "MenuButton", kModes);
}

PathResult CustomJourney(MenuWalk& walk) {
    // A journey of the southern catalogue past its first entry, so that "customindex" must change,
    // whose pair comes first there; its stations are the dropdowns' option numbers.
    const nlohmann::json routes = RouteCatalogue(walk, 0);
    // A station missing from an entry reads as 0, which the search below rejects.
    auto pairOf = [&](std::size_t i) {
        return std::pair(routes[i].value("FromStation", 0), routes[i].value("ToStation", 0));
    };
    // Starts at the second entry. With the pairs 1-3, 1-3 and 2-4, index 1 repeats an earlier pair
    // and is skipped, so index 2 is taken.
    std::size_t index = 1;
    for (; index < routes.size(); ++index) {
        const auto [a, b] = pairOf(index);
        bool earlier = false;
        for (std::size_t j = 0; j < index; ++j) earlier = earlier || pairOf(j) == pairOf(index);
        // Option 0 means no station, and equal stations are refused by the menu, so neither could
        // start a journey. A repeated pair would leave open which of its entries the menu stores.
        if (a > 0 && b > 0 && a != b && !earlier) break;
    }
    // The search leaves the index at the end when nothing fits. An empty catalogue ends here too,
    // because the index starts at 1.
    if (index >= routes.size()) return PathResult::Fail("the southern route catalogue has no second journey");
    const auto [from, to] = pairOf(index);
    const std::vector<int> sequence = routes[index].value("RoundSequence", std::vector<int>{});
    if (sequence.empty()) return PathResult::Fail("the chosen journey has no trips");
    if (std::string why = OpenRoutePanel(walk); !why.empty()) return PathResult::Fail(why);

    // The player's mistakes first: no stations, then the same station twice.
    struct Mistake {
        int station;  // chosen for both ends; 0 chooses nothing
        const char* message;
    };
    // The order is needed: the first mistake works only while both dropdowns are still untouched
    // after the panel opened, and the second leaves them both on the first station.
    const Mistake mistakes[] = {{0, "Please Select Source and Destination Station"},
                                {from, "Source and Destination station cannot be same"}};
    for (const Mistake& mistake : mistakes) {
        if (mistake.station != 0)
            for (const char* dropdown : {"FromDropdown", "ToDropdown"})
                if (std::string why = walk.Choose(dropdown, mistake.station); !why.empty())
                    return PathResult::Fail(why);
        if (std::string why = walk.Press("Customplay"); !why.empty()) return PathResult::Fail(why);
        // The text is compared as well as the popup, because both mistakes use the same popup and
        // differ only in the message.
        if (!walk.Shown("MessagePopup") || walk.TextOf("Pop1_txt") != mistake.message)
            return PathResult::Fail(fmt::format("no popup \"{}\"", mistake.message));
        // The popup is closed and seen to be gone before the next attempt; otherwise the one still
        // open could pass for a new one.
        if (std::string why = walk.Press("Pop1ok"); !why.empty()) return PathResult::Fail(why);
        if (walk.Shown("MessagePopup")) return PathResult::Fail("OK left the popup shown");
    }
    // The level won earlier left the mode at 0, so a 1 here could only come from one of the
    // refused choices.
    if (progress::Get(keys::GameMode) == 1) return PathResult::Fail("a refused choice set custom mode");

    // Both ends still hold the same station from the second mistake, so the destination has to
    // change before the journey is accepted.
    if (std::string why = walk.Choose("FromDropdown", from); !why.empty()) return PathResult::Fail(why);
    if (std::string why = walk.Choose("ToDropdown", to); !why.empty()) return PathResult::Fail(why);
    float metres = 0.0f;
    if (std::string why = StartJourney(walk, 0, static_cast<int>(index), sequence, metres); !why.empty())
        return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(
        fmt::format("stations {} to {} (journey {}) after two refused choices and a rewarded ad; "
                    "drove {:.0f} m; the pause panel's MENU returns",
                    from, to, index, metres));
}

// The northern zone's route choice: the zone dropdown refills the station lists (26 stations, in
// columns), its destination is fixed, a source without a journey there is refused, and one from
// the list's second column starts its journey in scene 5.
PathResult NorthernJourney(MenuWalk& walk) {
    // The destination is the last station, so the candidate sources are 1 to 24.
    constexpr int zone = 2;
    constexpr int destination = 25;
    const nlohmann::json routes = RouteCatalogue(walk, zone);
    std::optional<int> refused, chosen;
    // One pass finds both test stations: the first without a journey and the last with one. If
    // only stations 5 and 20 had journeys, `refused` would be 1 and `chosen` 20.
    for (int station = 1; station < destination; ++station) {
        const auto entry = std::find_if(routes.begin(), routes.end(), [&](const nlohmann::json& route) {
            return route.value("FromStation", 0) == station && route.value("ToStation", 0) == destination;
        });
        if (entry == routes.end() && !refused) refused = station;
        if (entry != routes.end()) chosen = station;  // the last one: far down the list
    }
    if (!refused || !chosen) return PathResult::Fail("the northern catalogue leaves no station to test with");
    // The scan needs no bound, because `chosen` was taken from an entry of this same catalogue.
    int index = 0;
    while (routes[static_cast<std::size_t>(index)].value("FromStation", 0) != *chosen) ++index;
    const std::vector<int> sequence =
        routes[static_cast<std::size_t>(index)].value("RoundSequence", std::vector<int>{});

    if (std::string why = OpenRoutePanel(walk); !why.empty()) return PathResult::Fail(why);
    // The zone has to be chosen before the source list is read, since that choice fills the list
    // with the zone's own stations.
    if (std::string why = walk.Choose("ZoneDropdown", zone); !why.empty()) return PathResult::Fail(why);
    const auto* from = engine::GameObject::Find("FromDropdown")->GetComponent<engine::Dropdown>();
    // Option numbers run from 0 to 25, which makes 26 options.
    if (from->options.size() != destination + 1)
        return PathResult::Fail(
            fmt::format("the source list holds {} options, not {}", from->options.size(), destination + 1));
    // Here the choice has to fail, and for the right reason: the dropdown exists but does not take
    // the press. A successful choice and any other error both count as a failure.
    if (walk.Choose("ToDropdown", 1).find("not pressable") == std::string::npos)
        return PathResult::Fail("the northern destination can be chosen");

    // The custom journey before left its own mode and index in the store, so the refusal is judged
    // by these values staying as they are and not by fixed numbers.
    const int modeBefore = progress::Get(keys::GameMode), indexBefore = progress::Get(keys::CustomIndex);
    if (std::string why = walk.Choose("FromDropdown", *refused); !why.empty()) return PathResult::Fail(why);
    if (std::string why = walk.Press("Customplay"); !why.empty()) return PathResult::Fail(why);
    if (!walk.Shown("MessagePopup") || walk.TextOf("Pop1_txt") != "No journey runs between these stations")
        return PathResult::Fail(fmt::format("station {} to {} was not refused", *refused, destination));
    // A refused pair must not leave half a journey behind, so mode and index are both compared.
    if (progress::Get(keys::GameMode) != modeBefore || progress::Get(keys::CustomIndex) != indexBefore)
        return PathResult::Fail("a refused pair stored a journey");
    if (std::string why = walk.Press("Pop1ok"); !why.empty()) return PathResult::Fail(why);

    if (std::string why = walk.Choose("FromDropdown", *chosen); !why.empty()) return PathResult::Fail(why);
    float metres = 0.0f;
    // `index` is the entry's place in the northern catalogue, which the route menu is expected to
    // store as the custom index.
    if (std::string why = StartJourney(walk, zone, index, sequence, metres); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(
        fmt::format("26 stations listed, destination fixed; station {} refused; station {} to {} "
                    "(journey {}) drove {:.0f} m and returned",
                    *refused, *chosen, destination, index, metres));
}

// Works in two phases: all buttons are pressed while no ad is ready, to check what each one
// stores, and then a single mission is started through its ad.
PathResult Mission(MenuWalk& walk) {
    if (std::string why = ToModesAndZones(walk); !why.empty()) return PathResult::Fail(why);
    if (std::string why = walk.Press("Openmissions"); !why.empty()) return PathResult::Fail(why);
    if (!walk.Shown("MissionPanel")) return PathResult::Fail("the mission panel did not open");

    // Before the panel's ad has loaded, each mission button stores its mission's keys and starts
    // nothing: the eleven buttons as the scene wires them.
    struct MissionButton {
        // `scene` is what the manager would load; `slot` and `train` are the values expected under
        // the "level" and "train" keys.
        const char* button;
        int scene, slot, train;
    };
    // Slots count from 0 within each scene, so the same slot means different missions: slot 1
    // appears once each for scenes 3, 4 and 5. Only scene and slot together tell missions apart.
    const MissionButton missions[] = {
        {"Missioncouplingtutorial", 4, 0, 0}, {"Missionsalemshunting", 3, 1, 1},
        {"Missionenginechange", 3, 0, 0},     {"Missionroro", 3, 2, 2},
        {"Missionlocoreversal", 4, 2, 0},     {"Missioncoal", 3, 4, 4},
        {"Missionmumbaishunting", 4, 1, 0},   {"Missioncontainer", 3, 3, 3},
        {"Missiontanker", 4, 3, 1},           {"Missionparallelrace", 5, 0, 0},
        {"Missionenginefailure", 5, 1, 1},
    };
    // Fetched once for the loop; a missing manager is reported at the first button.
    const auto* manager = engine::GameObject::Find("ModeMenu")->GetComponent<MissionManager>();
    for (const MissionButton& mission : missions) {
        // The loop must run right after the panel opens. Once the ad has loaded, a press would
        // show it and leave for the mission.
        if (std::string why = walk.Press(mission.button); !why.empty()) return PathResult::Fail(why);
        if (std::string why = CheckKeys(2, mission.slot, mission.train); !why.empty())
            return PathResult::Fail(fmt::format("{} {}", mission.button, why));
        if (manager == nullptr || manager->SceneToLoad != mission.scene)
            return PathResult::Fail(fmt::format("{} would not open scene {}", mission.button, mission.scene));
        // Each press must log exactly this one line. Taking it out of the log here keeps it from
        // the next button's comparison and from the check for unexpected errors at the end.
        if (walk.TakeErrors() != std::vector<std::string>{"Rewarded ad is not ready yet."})
            return PathResult::Fail(fmt::format("{} without an ad did not say the ad is not ready", mission.button));
    }
    // Gives a mission started by mistake time to change the scene before the number is read.
    walk.Seconds(0.5);
    if (walk.Scene() != kModes) return PathResult::Fail("a mission started without an ad");

    // The status text disappears when the ad is ready, and from then on a press starts the
    // mission.
    if (!walk.Until([&] { return !walk.Shown("AdLoadingStatus"); }, kAdSeconds))
        return PathResult::Fail("the mission panel's ad never loaded");
    if (std::string why = walk.Press("Missioncouplingtutorial"); !why.empty()) return PathResult::Fail(why);
    if (!AdOnScreen()) return PathResult::Fail("the mission showed no rewarded ad");
    if (!walk.WaitFor([&] { return walk.Scene() == 4; }, kLoadingWall))
        return PathResult::Fail("the coupling tutorial's scene 4 did not open after the ad");
    // The last button of the loop stored level 1 and train 1, so the zeros here prove that this
    // press wrote its own keys and that they survived the ad.
    if (std::string why = CheckKeys(2, 0, 0); !why.empty()) return PathResult::Fail(why);
    // The mission is that scene's to play; here it only has to come up behind its driving display.
    auto shown = [] {
        DemoUI_v3* display = DemoUI_v3::instance.Get();
        return display != nullptr && !CabControls(*display).LoadingPanelShown();
    };
    // Unlike UntilDriving, this does not ask for a bound locomotive; the display without its
    // loading panel is enough.
    if (!walk.WaitFor(shown, kLoadingWall)) return PathResult::Fail("scene 4 shows no driving display");
    if (std::string why = PauseAndLeave(walk, "MenuButton", kModes); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(
        "no ad: each of the eleven buttons stores its keys and starts nothing; after the ad the coupling tutorial "
        "opens scene 4 with \"gamemode\" 2, \"level\" 0, \"train\" 0; the pause panel's MENU returns");
}

// Follows one gem ad through its whole cycle: button dead, ad loaded, shown, paid, and a fresh ad
// loaded. It has to start without a ready gem ad, or the first check fails.
PathResult GemAd(MenuWalk& walk) {
    if (std::string why = ToModesAndZones(walk); !why.empty()) return PathResult::Fail(why);
    if (walk.Interactable("Collect")) return PathResult::Fail("the collect button takes clicks before an ad loaded");
    if (std::string why = walk.Press("Gemstatus"); !why.empty()) return PathResult::Fail(why);
    // Both signs must change together: the collect button takes clicks and the status button has
    // gone.
    if (!walk.Until([&] { return walk.Interactable("Collect") && !walk.Shown("Gemstatus"); }, kAdSeconds))
        return PathResult::Fail("the gem ad never loaded");
    const int before = progress::Get(keys::Gems);
    if (std::string why = walk.Press("Collect"); !why.empty()) return PathResult::Fail(why);
    if (!AdOnScreen()) return PathResult::Fail("collect showed no ad");
    // A button still active under the ad could be pressed again and pay for a viewing that did not
    // happen.
    if (walk.Interactable("Collect")) return PathResult::Fail("the collect button still takes clicks during the ad");
    if (!UntilAdClosed(walk)) return PathResult::Fail("the gem ad never closed");
    // The gems are read only after the next ad has loaded, which leaves time for a second payment
    // to show up.
    if (!walk.Until([&] { return walk.Interactable("Collect"); }, kAdSeconds))
        return PathResult::Fail("no fresh gem ad loaded after the viewing");
    // Store and label are compared first and the amount after that, so a stale banner is reported
    // as such and not as a wrong reward.
    const int after = progress::Get(keys::Gems);
    if (walk.TextOf("Gems") != std::to_string(after))
        return PathResult::Fail(fmt::format("the banner shows {} gems of {}", walk.TextOf("Gems"), after));
    // The reward reaches the banner and the garage; it pays once.
    if (after != before + progress::kRewardedGems)
        return PathResult::Fail(
            fmt::format("the gem ad paid {} gems, not {}", after - before, progress::kRewardedGems));
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(fmt::format("gems {} -> {}; a fresh ad makes the button pressable again", before, after));
}

// Needs a zone that still has a locked level, because the button pressed is the one just after the
// open levels.
PathResult LockedLevel(MenuWalk& walk) {
    constexpr int zone = 1;  // the central zone: nothing won there yet
    if (std::string why = ToLevelSelection(walk, zone); !why.empty()) return PathResult::Fail(why);
    // With one open level this is 1, the index of the second button, which the messages call level
    // 2.
    const int locked = OpenLevels(zone);
    const std::string button = LevelButton(zone, locked);
    // The press is expected to fail. An empty result means the locked button took the click, and
    // an error of another kind, such as a missing button, is passed on as it is.
    const std::string why = walk.Press(button);
    if (why.empty()) return PathResult::Fail(fmt::format("locked level {} took the click", locked + 1));
    if (why.find("not pressable") == std::string::npos) return PathResult::Fail(why);
    // The pre-play screen appears only after a connectivity check, so a wrong reaction could come
    // late and has to be waited for.
    walk.Seconds(2.0);
    if (walk.Shown("PrePlayScreen") || walk.Shown("LoadingScreen") || walk.Scene() != kLevels)
        return PathResult::Fail("a locked level moved on");
    if (std::string errors = UnexpectedErrors(walk); !errors.empty()) return PathResult::Fail(errors);
    return PathResult::Ok(fmt::format("central level {} refuses the click; nothing opens", locked + 1));
}

// Tests the connectivity check on two screens in three network states: down, silent and up. The
// first half uses a southern level's button, the second the custom route panel.
PathResult NoConnection(MenuWalk& walk) {
    constexpr int zone = 0;
    if (std::string why = ToLevelSelection(walk, zone); !why.empty()) return PathResult::Fail(why);
    walk.SetNetwork(MenuWalk::Network::Down);
    // Results are kept in variables and judged only after the network is back up, so that a
    // failure here does not leave it down for the paths that follow.
    const std::string pressed = walk.Press(LevelButton(zone, 0));
    const bool notice = walk.Until([&] { return walk.Shown("NoConnection"); }, kSceneSeconds);
    walk.SetNetwork(MenuWalk::Network::Up);
    if (!pressed.empty()) return PathResult::Fail(pressed);
    if (!notice) return PathResult::Fail("no notice with the network down");
    if (walk.Shown("PrePlayScreen")) return PathResult::Fail("the pre-play screen opened with the network down");
    // A request that is never answered ends at the time-out: still no connection.
    walk.SetNetwork(MenuWalk::Network::Silent);
    if (std::string why = walk.Press("Noconnectionretry"); !why.empty()) return PathResult::Fail(why);
    auto noticeShown = [&] { return walk.Shown("NoConnection"); };
    // Before the time-out the check still waits; at it the check ends as no connection.
    const bool early = walk.WaitFor(noticeShown, kSilentEarlyWall);
    // This wait goes on where the short one stopped. The first second must pass without a notice
    // and the rest must bring it, which together place the end of the check at its time-out.
    const bool silentNotice = walk.WaitFor(noticeShown, kSilentWall);
    walk.SetNetwork(MenuWalk::Network::Up);
    // A notice within the first second would mean the check gave up without waiting for an answer.
    if (early) return PathResult::Fail("a request never answered ended before its time-out");
    if (!silentNotice) return PathResult::Fail("a request never answered did not end in the notice");
    if (walk.Shown("PrePlayScreen")) return PathResult::Fail("the pre-play screen opened without an answer");
    // RETRY repeats the check for the level pressed before, so with an answer it must lead
    // straight to that level's pre-play screen.
    if (std::string why = walk.Press("Noconnectionretry"); !why.empty()) return PathResult::Fail(why);
    if (!walk.Until([&] { return walk.Shown("PrePlayScreen") && !walk.Shown("NoConnection"); }, kSceneSeconds))
        return PathResult::Fail("RETRY with the network back did not open the pre-play screen");
    // Closes the screen again, which also proves that a level reached through RETRY can be left as
    // usual.
    if (std::string why = walk.Press("Preback"); !why.empty()) return PathResult::Fail(why);
    if (walk.Shown("PrePlayScreen")) return PathResult::Fail("BACK left the pre-play screen open");

    // The route panel's check: its notice, and RETRY preparing the rewarded ad once the network is back.
    if (std::string why = ToModesAndZones(walk); !why.empty()) return PathResult::Fail(why);
    // A rewarded ad once shown cannot be shown again: only a fresh load makes one ready.
    auto adReady = [] {
        const AdsController* ads = AdsController::instance.Get();
        return ads != nullptr && ads->rewardedAd() != nullptr && ads->rewardedAd()->CanShowAd();
    };
    // An ad loaded earlier may still be ready, so readiness alone proves nothing. The number of
    // load messages shows whether a new request was made.
    const int loadsBefore = walk.LogCount("Loading rewarded ad.");
    walk.SetNetwork(MenuWalk::Network::Down);
    const std::string opened = walk.Press("Opencustom");
    const bool panelNotice = walk.Until([&] { return walk.Shown("NoConnection"); }, kSceneSeconds);
    // Two more seconds with the network still down give a wrong request time to reach the log
    // before the count is compared.
    walk.Seconds(2.0);
    walk.SetNetwork(MenuWalk::Network::Up);
    if (!opened.empty()) return PathResult::Fail(opened);
    if (!panelNotice) return PathResult::Fail("the route panel showed no notice with the network down");
    if (walk.LogCount("Loading rewarded ad.") != loadsBefore)
        return PathResult::Fail("the route panel asked for an ad with the network down");
    if (std::string why = walk.Press("Noconnectionretry"); !why.empty()) return PathResult::Fail(why);
    // Both parts are needed: the count shows that RETRY asked for a new ad and `adReady` that it
    // arrived. With three loads before, a fourth must be logged.
    auto fresh = [&] { return adReady() && walk.LogCount("Loading rewarded ad.") > loadsBefore; };
    if (!walk.Until([&] { return fresh() && !walk.Shown("NoConnection"); }, kAdSeconds))
        return PathResult::Fail("RETRY on the route panel did not prepare its rewarded ad");
    // Closes the route panel, so the next path starts from an uncovered mode menu.
    if (std::string why = walk.Press("Customback"); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(
        "the notice shows with the network down, and at the time-out of a request never answered, on the "
        "levels and on the route panel; RETRY with the network back opens the pre-play screen, and prepares "
        "the route panel's ad");
}

// Goes round the menus a second time to see that nothing from earlier scenes gets in the way. It
// needs the level that LevelWon opened and must run after it.
PathResult RoundAgain(MenuWalk& walk) {
    constexpr int zone = 0;
    constexpr int level = 1;  // opened by the level won before
    if (std::string why = ToHome(walk); !why.empty()) return PathResult::Fail(why);
    // PLAY is pressed again on purpose: the start-up interstitial has to load and show on a second
    // visit to the home menu too.
    if (std::string why = PressPlay(walk); !why.empty()) return PathResult::Fail(why);
    if (std::string why = ToLevelSelection(walk, zone); !why.empty()) return PathResult::Fail(why);
    if (std::string why = walk.Press(LevelButton(zone, level)); !why.empty()) return PathResult::Fail(why);
    if (!walk.Until([&] { return walk.Shown("PrePlayScreen"); }, kSceneSeconds))
        return PathResult::Fail("the pre-play screen did not open");
    if (std::string why = walk.Press("Startlevel"); !why.empty()) return PathResult::Fail(why);
    std::string why;
    // Only the arrival matters here, so the display is not kept and the level is left without
    // driving.
    if (UntilDriving(walk, 3, why) == nullptr) return PathResult::Fail(why);
    if (why = CheckKeys(0, level); !why.empty()) return PathResult::Fail(why);
    if (why = PauseAndLeave(walk, "MenuButton", kLevels); !why.empty()) return PathResult::Fail(why);
    // The pause panel's MENU led to the levels, so this goes back through modes and zones to reach
    // home.
    if (why = ToHome(walk); !why.empty()) return PathResult::Fail(why);

    // The quick ride: the southern zone's last level, whatever zone was chosen last.
    progress::Set(keys::Zone, 2);
    // The stored zone now points to the northern scene, so a quick ride that followed it would
    // open scene 5 instead of 3.
    if (why = walk.Press("Quickride"); !why.empty()) return PathResult::Fail(why);
    if (UntilDriving(walk, 3, why) == nullptr) return PathResult::Fail(why);
    // Index 17 is the eighteenth level, counted from 0.
    if (why = CheckKeys(0, 17); !why.empty()) return PathResult::Fail("the quick ride " + why);
    if (progress::Get(keys::Zone) != 2) return PathResult::Fail("the quick ride changed the stored zone");
    // Despite its name this button leads to modes and zones and not to the home menu, which is why
    // the target is kModes.
    if (why = PauseAndLeave(walk, "HomeButton", kModes); !why.empty()) return PathResult::Fail(why);
    if (why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(
        "home, PLAY, southern level 2 started and left; QUICK RIDE starts level 18; the pause "
        "panel's HOME returns to modes and zones");
}

}  // namespace

// Asks the ad network itself and not the menus, so it sees an ad whichever screen requested it.
bool AdOnScreen() { return platform::ads::AdNetwork::Screen().has_value(); }

// A press that fails is reported at once, without waiting for a scene that cannot come.
std::string PressAndWaitForScene(MenuWalk& walk, std::string_view button, int scene) {
    if (std::string why = walk.Press(button); !why.empty()) return why;
    if (!walk.UntilScene(scene, kSceneSeconds))
        return fmt::format("\"{}\" left scene {} on screen, not scene {}", button, walk.Scene(), scene);
    return {};
}

// Takes the collected error lines out of the log and reports the first. Expected errors therefore
// have to be taken before this is called, as Mission does, and a second call sees only newer ones.
std::string UnexpectedErrors(MenuWalk& walk) {
    const std::vector<std::string> errors = walk.TakeErrors();
    return errors.empty() ? std::string() : "an error line was logged: " + errors.front();
}

// A file that cannot be read and one without "C_Routes" both give an empty array, so callers have
// to test for entries before they index it.
nlohmann::json RouteCatalogue(const MenuWalk& walk, int zone) {
    const engine::JsonFile file = engine::ReadJsonFile(walk.options().contentDir / "data/routes" /
                                                       (std::string(kZoneNames[zone]) + "_routes.json"));
    return file.ok() ? file.document.value("C_Routes", nlohmann::json::array()) : nlohmann::json::array();
}

// Returns with the panel open and a rewarded ad ready to show. Callers press START JOURNEY
// afterwards and expect the ad at once, so the wait belongs here.
std::string OpenRoutePanel(MenuWalk& walk) {
    if (std::string why = ToModesAndZones(walk); !why.empty()) return why;
    if (std::string why = walk.Press("Opencustom"); !why.empty()) return why;
    if (!walk.Shown("CustomRoutePanel")) return "the route panel did not open";
    auto adReady = [] {
        const AdsController* ads = AdsController::instance.Get();
        return ads != nullptr && ads->rewardedAd() != nullptr && ads->rewardedAd()->CanShowAd();
    };
    if (!walk.Until(adReady, kAdSeconds)) return "the route panel's rewarded ad never loaded";
    return {};
}

// Picks the way by the scene on screen, and each branch ends with modes and zones uncovered. From
// home that means the full PLAY with its interstitial.
std::string ToModesAndZones(MenuWalk& walk) {
    switch (walk.Scene()) {
        case kModes:
            // A panel left open covers the zone buttons: its BACK closes it.
            for (const char* back : {"Customback", "Missionback", "Garageback"})
                if (walk.Shown(back))
                    if (std::string why = walk.Press(back); !why.empty()) return why;
            return {};
        case kHome: return PressPlay(walk);
        case kLevels: {
            // An open pre-play screen or notice is closed first, so that a path which stopped with
            // one of them up does not block the way back for the next.
            if (walk.Shown("PrePlayScreen"))
                if (std::string why = walk.Press("Preback"); !why.empty()) return why;
            if (walk.Shown("NoConnection"))
                if (std::string why = walk.Press("Noconnectionclose"); !why.empty()) return why;
            return PressAndWaitForScene(walk, "Levelsback", kModes);
        }
        // A gameplay scene is not handled here; a path has to leave it through the pause or win
        // panel before it calls this.
        default: return fmt::format("scene {} is no menu", walk.Scene());
    }
}

// Nothing is pressed if the zone's screen is already up. From another zone's screen the way leads
// back through modes and zones, since the zone buttons are there.
std::string ToLevelSelection(MenuWalk& walk, int zone) {
    if (walk.Scene() == kLevels && walk.Shown(kZones[zone].screen)) return {};
    if (std::string why = ToModesAndZones(walk); !why.empty()) return why;
    return PressAndWaitForScene(walk, kZones[zone].button, kLevels);
}

// From the levels this takes two moves, first to modes and zones and then home.
std::string ToHome(MenuWalk& walk) {
    if (walk.Scene() == kHome) return {};
    if (std::string why = ToModesAndZones(walk); !why.empty()) return why;
    return PressAndWaitForScene(walk, "Homebtn", kHome);
}

// The order matters because the store is shared: "level won" opens the level that "round again"
// starts, "custom journey" relies on the mode the level left behind, and "locked level" needs a
// zone in which some level is still closed.
std::vector<MenuPath> MenuPaths() {
    std::vector<MenuPath> paths = {{"home menu", HomeMenu}, {"PLAY", Play}};
    // The zone is captured by value, because the path runs after this loop and its variable are
    // gone.
    for (int zone = 0; zone < 3; ++zone)
        paths.push_back(
            {fmt::format("{} zone", kZoneNames[zone]), [zone](MenuWalk& walk) { return Zone(walk, zone); }});
    paths.push_back({"level won", LevelWon});
    paths.push_back({"custom journey", CustomJourney});
    paths.push_back({"northern journey", NorthernJourney});
    paths.push_back({"mission", Mission});
    paths.push_back({"gem ad", GemAd});
    // The garage paths are moved out of a temporary list that lives until the loop ends. They come
    // in their own order, which they depend on.
    for (MenuPath& path : GaragePaths()) paths.push_back(std::move(path));
    paths.push_back({"locked level", LockedLevel});
    paths.push_back({"no connection", NoConnection});
    paths.push_back({"round again", RoundAgain});
    return paths;
}

}  // namespace verify
