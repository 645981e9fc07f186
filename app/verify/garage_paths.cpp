/*
 * Plays the garage and the neighbouring menu screens by pressing buttons, then compares what the
 * screen shows with what the progress store holds. GaragePaths lists the walks, and WalkMenuPath
 * gives each one a MenuSession of its own, so a walk starts on a new data folder and not on
 * another walk's purchases. A walk stops at the first mismatch and returns it as text; an empty
 * string means success. Within a walk, state carries over: a second purchase starts with the gems
 * and the open garage that the first one left.
 */
#include "app/verify/garage_paths.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/verify/custom_run.h"
#include "app/verify/menu_session.h"
#include "engine/ui/ui.h"
#include "game/cab/DemoUI_v3.h"
#include "game/menus/GarageManager.h"
#include "game/menus/Zelk_Dropdown.h"
#include "game/progress/progress.h"
#include "game/rail/ILocomotive.h"

namespace {

namespace keys = progress::keys;

constexpr int kModeMenuScene = 1;
constexpr double kAdSeconds = 30.0;  // wall-clock bound for a gem ad to load, play and pay

const std::string kMain = "ModeMenu/ModesAndZones";
const std::string kGarage = "ModeMenu/Garage";
const std::string kPickers = "ModeMenu/CustomRoutePanel/VehiclePickers/Pickers";

// What a purchase may change.
struct Wallet {
    int gems = 0;
    // One entry per vehicle, by index; a bought one holds 1. The coach list works the same way.
    std::vector<int> locomotives;
    std::vector<int> coaches;
    bool operator==(const Wallet&) const = default;

    // The snapshot owns its values, so one taken before a press stays as it was while the store
    // changes.
    static Wallet Now() {
        return {progress::Get(keys::Gems), progress::Load(keys::TrainData), progress::Load(keys::CoachData)};
    }
};

std::string Describe(const std::vector<int>& values) { return fmt::format("[{}]", fmt::join(values, ", ")); }

// The vehicle on display of the tab shown, checked against the screen: its lock mark, price tag and
// unlock button appear exactly when `locked`, and its price tag shows its price.
std::string CheckDisplay(MenuSession& session, int tab, int index, bool locked) {
    auto* garage = session.Component<GarageManager>(kGarage);
    // The tab is checked first because the index below is read from the field of the requested
    // tab, which says nothing about the tab on display.
    if (garage->shownTab() != tab) return fmt::format("the garage shows tab {}, not {}", garage->shownTab(), tab);
    const int shown = tab == 0 ? garage->currentLocomotive : garage->currentCoach;
    if (shown != index) return fmt::format("the garage shows vehicle {}, not {}", shown, index);
    const std::string panel = tab == 0 ? "/LocomotiveTab" : "/CoachTab";
    const bool mark = (tab == 0 ? garage->L_lockTick_img : garage->C_lockTick_img)->enabled();
    const bool price = session.Object(kGarage + panel + "/PriceGemHolder")->activeInHierarchy();
    const bool unlock = session.Object(kGarage + panel + "/UnlockHolder")->activeInHierarchy();
    // All three marks have to agree with `locked`: an owned vehicle that still shows a price tag
    // fails just as a locked one without its unlock button does.
    if (mark != locked || price != locked || unlock != locked)
        return fmt::format("vehicle {} should show as {}: lock mark {}, price tag {}, unlock button {}", index,
                           locked ? "locked" : "owned", mark, price, unlock);
    const auto& models = tab == 0 ? garage->Trainmodels : garage->Coachmodels;
    if (!models.at(static_cast<std::size_t>(index))->activeInHierarchy())
        return fmt::format("the model of vehicle {} is not shown", index);
    return {};
}

// Reads the price from the garage's own stats, so the expected balance follows the game's data.
// Tab 0 means locomotives and any other value coach sets; an index outside the list throws.
int PriceOf(MenuSession& session, int tab, int index) {
    auto* garage = session.Component<GarageManager>(kGarage);
    return tab == 0 ? garage->_trainstats->at(static_cast<std::size_t>(index)).price
                    : garage->_coachstats->at(static_cast<std::size_t>(index)).price;
}

// Opens the garage and shows vehicle `index` of `tab` with the previous/next buttons.
std::string ShowInGarage(MenuSession& session, int tab, int index) {
    // A negative tab is taken to mean that the garage is still closed. Once it is open, a further
    // purchase in the same walk skips the room button and only switches tabs.
    if (session.Component<GarageManager>(kGarage)->shownTab() < 0)
        if (auto error = session.Press(kMain + "/GarageRoom"); !error.empty()) return error;
    if (auto error = session.Press(kGarage + (tab == 0 ? "/LocomotivesTab" : "/CoachesTab")); !error.empty())
        return error;
    // Next is pressed `index` times, so coach set 4 takes four presses. This lands on the right
    // vehicle only if the tab press puts the display on vehicle 0, which Buy confirms with
    // CheckDisplay.
    for (int i = 0; i < index; ++i)
        if (auto error = session.Press(kGarage + "/Next"); !error.empty()) return error;
    return {};
}

// Shows the vehicle, presses unlock and checks the outcome on the screen and in the store.
std::string Buy(MenuSession& session, int tab, int index, bool expectBought) {
    if (auto error = ShowInGarage(session, tab, index); !error.empty()) return error;
    // The vehicle has to look locked before the press, so that the owned look checked at the end
    // can only come from this purchase.
    if (auto error = CheckDisplay(session, tab, index, true); !error.empty()) return error;
    const Wallet before = Wallet::Now();
    const int price = PriceOf(session, tab, index);
    const std::string unlock = kGarage + (tab == 0 ? "/LocomotiveTab" : "/CoachTab") + "/UnlockHolder";
    if (auto error = session.Press(unlock); !error.empty()) return error;
    const Wallet after = Wallet::Now();
    const char* kind = tab == 0 ? "locomotive" : "coach set";
    // Press reports only that the button could be pressed, not that the purchase went through. A
    // refusal is therefore read from an unchanged wallet and a vehicle that still looks locked.
    if (!expectBought) {
        if (after != before)
            return fmt::format("too few gems for {} {}, yet the store changed: gems {} -> {}", kind, index, before.gems,
                               after.gems);
        return CheckDisplay(session, tab, index, true);
    }
    // The expected wallet is the old one less the price, with one entry set to 1. If 25 gems and
    // [1, 0, 0] meet a price of 10, buying index 1 must leave 15 gems and [1, 1, 0]. Comparing the
    // whole wallet also catches a press that unlocks a second vehicle.
    Wallet expected = before;
    expected.gems -= price;
    (tab == 0 ? expected.locomotives : expected.coaches).at(static_cast<std::size_t>(index)) = 1;
    if (after != expected)
        return fmt::format("buying {} {} for {} gems left gems {}, locomotives {}, coach sets {}", kind, index, price,
                           after.gems, Describe(after.locomotives), Describe(after.coaches));
    const auto* gems = session.Component<GarageManager>(kGarage)->garage_gems.Get();
    // Compared as text, so the label must hold the bare number with nothing around it.
    if (gems->text != std::to_string(after.gems))
        return fmt::format("the garage shows {} gems, the store holds {}", gems->text, after.gems);
    return CheckDisplay(session, tab, index, false);
}

std::string UnlockWithEnoughGems(MenuSession& session, std::string& proof) {
    // Set before the garage opens. The 25 gems have to cover both purchases, since the coach set
    // is paid from what the locomotive left.
    progress::Set(keys::Gems, 25);
    if (auto error = session.Press(kMain + "/GarageRoom"); !error.empty()) return error;
    // A fresh garage has to open on the locomotive tab, with locomotive 0 already owned.
    if (auto error = CheckDisplay(session, 0, 0, false); !error.empty()) return "fresh garage: " + error;
    if (auto error = Buy(session, 0, 1, true); !error.empty()) return error;
    if (auto error = Buy(session, 1, 1, true); !error.empty()) return error;
    proof = fmt::format("locomotive 1 and coach set 1 bought, {} gems left", progress::Get(keys::Gems));
    return {};
}

std::string UnlockWithTooFewGems(MenuSession& session, std::string& proof) {
    // No gems are set here: the walk counts on the starting balance of a new data folder being
    // below both prices. If it covered one of them, Buy would report that the store changed.
    if (auto error = Buy(session, 0, 1, false); !error.empty()) return error;
    if (auto error = Buy(session, 1, 2, false); !error.empty()) return error;
    proof = fmt::format("with {} gems, locomotive 1 ({}) and coach set 2 ({}) stay locked", progress::Get(keys::Gems),
                        PriceOf(session, 0, 1), PriceOf(session, 1, 2));
    return {};
}

std::string CollectGemsFromAnAd(MenuSession& session, std::string& proof) {
    if (auto error = session.Press(kMain + "/GarageRoom"); !error.empty()) return error;
    const int before = progress::Get(keys::Gems);
    if (auto error = session.Press(kGarage + "/Garageloadad"); !error.empty()) return error;
    // Readiness is read from the Collect button of the main panel, while the press goes to the
    // garage's own Garagecollect; Press still refuses if that one is not clickable.
    auto* collect = session.Component<engine::Button>(kMain + "/Collect");
    if (!session.WaitFor(kAdSeconds, [&] { return collect->interactable; })) return "no gem ad loaded";
    if (auto error = session.Press(kGarage + "/Garagecollect"); !error.empty()) return error;
    // Waits for any change and not for the exact amount, so a wrong payment is reported with its
    // size below and not as a timeout.
    if (!session.WaitFor(kAdSeconds, [&] { return progress::Get(keys::Gems) != before; }))
        return "the gem ad paid no gems";
    const int after = progress::Get(keys::Gems);
    if (after != before + progress::kRewardedGems)
        return fmt::format("the gem ad paid {} gems, not 10", after - before);
    const auto* label = session.Component<GarageManager>(kGarage)->garage_gems.Get();
    if (label->text != std::to_string(after)) return "the garage shows " + label->text + " gems after the ad";
    if (auto error = session.Press(kGarage + "/Garageback"); !error.empty()) return error;
    // The banner is on the mode menu, so it is read after leaving the garage; both labels have to
    // match the store.
    const auto* banner = session.Component<engine::Text>("ModeMenu/Banner/Gems");
    if (banner->text != std::to_string(after)) return "the mode menu shows " + banner->text + " gems after the ad";
    proof = fmt::format("{} gems -> {} gems", before, after);
    return {};
}

// Picks item `index` in a picker's list through its closed box and the item button.
std::string Pick(MenuSession& session, const std::string& kind, int index) {
    // The box goes first because Press refuses an item that is not on screen. For "Coach" and 5
    // the presses are CoachPicker/Box, then CoachList/Item5.
    if (auto error = session.Press(kPickers + "/" + kind + "Picker/Box"); !error.empty()) return error;
    return session.Press(fmt::format("{}/{}List/Item{}", kPickers, kind, index));
}

std::string DriveWithBoughtVehicles(MenuSession& session, std::string& proof) {
    constexpr int kLocomotive = 3, kCoaches = 4, kLockedCoaches = 5;
    // The 60 gems have to cover locomotive 3 and coach set 4 together. Set 5 stays unbought, to be
    // tried as a locked choice.
    progress::Set(keys::Gems, 60);
    if (auto error = Buy(session, 0, kLocomotive, true); !error.empty()) return error;
    if (auto error = Buy(session, 1, kCoaches, true); !error.empty()) return error;
    if (auto error = session.Press(kGarage + "/Garageback"); !error.empty()) return error;
    if (auto error = session.Press(kMain + "/Opencustom"); !error.empty()) return error;

    if (auto error = Pick(session, "Locomotive", kLocomotive); !error.empty()) return error;
    if (auto error = Pick(session, "Coach", kLockedCoaches); !error.empty()) return error;
    if (!session.Object("ModeMenu/LockedPopup")->activeSelf()) return "a locked coach set brought up no popup";
    // Relies on the stored coach choice being 0 until one is accepted, so any other value means
    // the locked set got through.
    if (progress::Get(keys::CustomCoach) != 0) return "choosing a locked coach set changed the stored choice";
    if (auto error = session.Press("ModeMenu/LockedPopup/Pop2ok"); !error.empty()) return error;
    // Pressed without Pick because the list must still be open behind the dismissed popup; had it
    // closed, Press would say the item is not on screen.
    if (auto error = session.Press(kPickers + "/CoachList/Item" + std::to_string(kCoaches)); !error.empty())
        return error;
    if (progress::Get(keys::CustomLocomotive) != kLocomotive || progress::Get(keys::CustomCoach) != kCoaches)
        return fmt::format("the pickers stored locomotive {} and coach set {}", progress::Get(keys::CustomLocomotive),
                           progress::Get(keys::CustomCoach));
    if (session.Object(kPickers + "/LocomotiveList")->activeSelf() ||
        session.Object(kPickers + "/CoachList")->activeSelf())
        return "a picker's list stayed open after the choice";

    // The first southern journey, Harbour Terminus to Palm Grove.
    if (auto error = session.Choose("ModeMenu/CustomRoutePanel/FromDropdown", 1); !error.empty()) return error;
    if (auto error = session.Choose("ModeMenu/CustomRoutePanel/ToDropdown", 2); !error.empty()) return error;
    // Read before Customplay is pressed, so the figure handed to DriveCustomJourney predates the
    // journey.
    const int cashBefore = progress::Get(keys::Cash);
    if (auto error = session.Press("ModeMenu/CustomRoutePanel/Customplay"); !error.empty()) return error;

    // Describes the journey the menu has just started, so scene, zone and route must agree with
    // the dropdown choices above. The vehicles come from the constants used for buying and
    // picking.
    CustomRunSpec spec;
    spec.scene = 3;
    spec.zone = 0;
    spec.zoneName = "southern";
    spec.route = 0;
    spec.sequence = {0};
    spec.locomotive = kLocomotive;
    spec.coach = kCoaches;
    spec.contentDir = session.contentDir();
    spec.frameTime = session.frameTime();
    const CustomRunResult run = DriveCustomJourney(session.runtime(), spec, session.log(), cashBefore);
    if (!run.won) return "the journey: " + run.reason;
    const ILocomotive* locomotive = DemoUI_v3::instance ? DemoUI_v3::instance->Locomotive() : nullptr;
    // Checks the locomotive actually in the scene, so a journey won with another one fails.
    // Without a cab the name becomes "nothing", which fails too.
    const std::string name = locomotive ? locomotive->GetSceneObject()->name : std::string("nothing");
    if (name.find("Silver Arrow") == std::string::npos) return "the journey was driven with " + name;
    proof = run.Line();
    return {};
}

}  // namespace

std::vector<MenuPath> GaragePaths() {
    return {
        {"garage: unlock a locomotive and a coach set with enough gems", UnlockWithEnoughGems},
        {"garage: too few gems unlock nothing", UnlockWithTooFewGems},
        {"garage: collect gems from an ad", CollectGemsFromAnAd},
        {"garage: pick the bought vehicles and drive a custom journey", DriveWithBoughtVehicles},
    };
}

MenuPathResult WalkMenuPath(const MenuPath& path, const std::filesystem::path& contentDir, double frameTime) {
    MenuPathResult result;
    result.name = path.name;
    MenuSession session(contentDir, frameTime);
    if (std::string error = session.Open(kModeMenuScene); !error.empty()) {
        result.reason = error;
        return result;
    }
    std::string proof;
    std::string error = path.walk(session, proof);
    if (error.empty()) {
        // A walk that reached its end still fails if an error was logged on the way. The walk's
        // own reason takes precedence, and only the first logged line is quoted.
        const std::vector<std::string> errors = session.log().Errors();
        if (!errors.empty()) error = "an error line was logged: " + errors.front();
    }
    result.passed = error.empty();
    result.reason = result.passed ? proof : error;
    return result;
}
