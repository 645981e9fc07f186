// The garage's paths of `railduty verify menus`: buying vehicles with gems in the mode menu's
// garage, and driving a custom journey with them once picked in the route panel.
#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/verify/career_plan.h"
#include "app/verify/custom_run.h"
#include "app/verify/menus_paths.h"
#include "engine/content/json_file.h"
#include "engine/core/transform.h"
#include "engine/ui/ui.h"
#include "game/menus/GarageManager.h"
#include "game/menus/Zelk_Dropdown.h"
#include "game/modes/CustomMode.h"
#include "game/progress/progress.h"

namespace verify {
namespace {

namespace keys = progress::keys;

// The scene number that the win panel's MENU has to bring up at the end of the drive.
constexpr int kModes = 1;
// These values are compared directly with what the garage reports as its shown tab, so they have
// to keep its numbering.
constexpr int kLocomotives = 0;  // the garage's tabs
constexpr int kCoaches = 1;
// It bounds the wait for an ad to load and, separately, the wait for it to close, so one ad may
// take up to twice this.
constexpr double kAdSeconds = 20.0;  // game time for an ad to load, play and close

// Used for wording in messages only; a value other than kLocomotives reads as the coach tab, as it
// does in the other helpers here.
const char* KindOf(int tab) { return tab == kLocomotives ? "locomotive" : "coach set"; }
// The tab's own panel inside the garage, where its lock mark, price and unlock button are.
std::string TabPanel(int tab) { return tab == kLocomotives ? "LocomotiveTab" : "CoachTab"; }

// What a purchase may change: the gems and the two unlock arrays.
struct Wallet {
    // The defaulted comparison covers all three members, so a purchase that opens an element in
    // the wrong array makes two wallets differ even when the gems are right.
    int gems = 0;
    std::vector<int> locomotives;
    std::vector<int> coaches;
    bool operator==(const Wallet&) const = default;

    // The initialisers follow the order of the members. Both arrays have the same type, so
    // swapping them would still compile and would mix up the two kinds of vehicle.
    static Wallet Now() {
        return {progress::Get(keys::Gems), progress::Load(keys::TrainData), progress::Load(keys::CoachData)};
    }
    // Spells out the full state, so that a failed comparison in Buy shows before, after and
    // expected side by side.
    std::string Describe() const {
        return fmt::format("{} gems, locomotives [{}], coach sets [{}]", gems, fmt::join(locomotives, ","),
                           fmt::join(coaches, ","));
    }
};

// A vehicle's price as the garage's statistics catalogue holds it; -1 when it has none.
int PriceOf(const MenuWalk& walk, int tab, int index) {
    // The catalogue is read from disk on each call and nothing is cached, so a price here is
    // independent of what the running garage has loaded. A missing file, a missing list, an index
    // out of range and an entry without "price" all end in -1.
    const char* file = tab == kLocomotives ? "data/garage/locomotive_stats.json" : "data/garage/coach_stats.json";
    const char* list = tab == kLocomotives ? "_Trainstats" : "_Coachstats";
    const engine::JsonFile stats = engine::ReadJsonFile(walk.options().contentDir / file);
    if (!stats.ok() || !stats.document.contains(list)) return -1;
    const nlohmann::json& entries = stats.document[list];
    // The sign is tested before the cast to an unsigned type. With four entries, indices 0 to 3
    // pass, while -1 and 4 return -1.
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return -1;
    return entries[static_cast<std::size_t>(index)].value("price", -1);
}

// The lookup goes by object name each time, so no pointer outlives a change of scene. CheckDisplay
// treats a null result as the garage not being shown.
GarageManager* Garage(const MenuWalk& walk) { return walk.Component<GarageManager>("Garage"); }

// The vehicle on display, checked against the screen: its model turns on the stage, the price tag
// shows its price, and the lock mark, price tag and unlock button show exactly when it is locked.
std::string CheckDisplay(MenuWalk& walk, int tab, int index, bool locked) {
    // The checks run from coarse to fine: garage, tab, index, lock signs, price, models. The first
    // mismatch is returned as text and an empty string means that everything agrees, which lets
    // callers chain the steps with `!why.empty()`.
    const GarageManager* garage = Garage(walk);
    if (garage == nullptr) return "the garage is not shown";
    if (garage->shownTab() != tab) return fmt::format("the garage shows tab {}, not {}", garage->shownTab(), tab);
    const int shown = tab == kLocomotives ? garage->currentLocomotive : garage->currentCoach;
    if (shown != index) return fmt::format("the garage shows {} {}, not {}", KindOf(tab), shown, index);
    const std::string panel = TabPanel(tab);
    const engine::Image* mark = walk.Component<engine::Image>(panel + "/LockMark");
    // A lock mark that cannot be found counts as not shown, so it fails a locked vehicle but not
    // an owned one.
    const bool marked = mark != nullptr && mark->enabled();
    const bool priced = walk.Shown(panel + "/PriceGemHolder");
    const bool unlockable = walk.Interactable(panel + "/UnlockHolder");
    // Each of the three signs is compared with `locked` on its own. A locked vehicle with its mark
    // and price shown but a dead unlock button fails just as one with no signs at all does.
    if (marked != locked || priced != locked || unlockable != locked)
        return fmt::format("{} {} should show {}: lock mark {}, price tag {}, unlock button {}", KindOf(tab), index,
                           locked ? "locked" : "owned", marked, priced, unlockable);
    // The text must match for an owned vehicle too, even though the check above requires its price
    // tag to be hidden by then.
    const std::string price = walk.TextOf(panel + "/PriceGemHolder/Price");
    if (price != std::to_string(PriceOf(walk, tab, index)))
        return fmt::format("{} {} shows the price {}, not {}", KindOf(tab), index, price, PriceOf(walk, tab, index));
    const auto& models = tab == kLocomotives ? garage->Trainmodels : garage->Coachmodels;
    // Empty slots are skipped. With index 1 of three models on display, model 1 must be active and
    // models 0 and 2 must not, so a model left on the stage by an earlier NEXT is caught.
    for (std::size_t i = 0; i < models.size(); ++i)
        if (models[i] && models[i]->activeInHierarchy() != (static_cast<int>(i) == index))
            return fmt::format("the stage shows the model of {} {} with {} {} on display", KindOf(tab), i, KindOf(tab),
                               index);
    return {};
}

// Into the garage, the tab, and on with NEXT to vehicle `index`.
std::string ShowInGarage(MenuWalk& walk, int tab, int index) {
    // When the garage is already open, the way in is skipped. That lets a path call Buy twice in a
    // row and stay in the garage between the purchases.
    if (!walk.Shown("Garage")) {
        if (std::string why = ToModesAndZones(walk); !why.empty()) return why;
        if (std::string why = walk.Press("GarageRoom"); !why.empty()) return why;
        // The garage opens on the first locomotive, which every player owns.
        if (std::string why = CheckDisplay(walk, kLocomotives, 0, false); !why.empty()) return "on opening, " + why;
    }
    // The tab is pressed even if it is already the one shown, because the press is expected to go
    // back to the tab's first vehicle. The count of NEXT presses below starts from there.
    if (std::string why = walk.Press(tab == kLocomotives ? "LocomotivesTab" : "CoachesTab"); !why.empty()) return why;
    const GarageManager* garage = Garage(walk);
    // Without this check a tab that kept its last position would send the NEXT presses past the
    // wanted vehicle. Starting at 1 and asking for index 2 would end on vehicle 3.
    if ((tab == kLocomotives ? garage->currentLocomotive : garage->currentCoach) != 0)
        return fmt::format("the {} tab opened past its first vehicle", KindOf(tab));
    // Index 2 takes two presses, 0 to 1 to 2, and index 0 takes none. Whether the garage really
    // arrived is left to CheckDisplay.
    for (int i = 0; i < index; ++i)
        if (std::string why = walk.Press("Next"); !why.empty()) return why;
    return {};
}

// Shows a locked vehicle, presses UNLOCK and checks the store and the screen: bought, the gems drop
// by the price and only the vehicle's element opens; refused, nothing changes.
std::string Buy(MenuWalk& walk, int tab, int index, bool expectBought) {
    // The vehicle must be seen locked before UNLOCK is pressed. Calling this for a vehicle that an
    // earlier path bought therefore fails, which makes the order of the paths matter.
    if (std::string why = ShowInGarage(walk, tab, index); !why.empty()) return why;
    if (std::string why = CheckDisplay(walk, tab, index, true); !why.empty()) return why;
    // Taken after the walk through the garage and right before the press, so that any difference
    // from `after` comes from the press.
    const Wallet before = Wallet::Now();
    const int price = PriceOf(walk, tab, index);
    if (std::string why = walk.Press(TabPanel(tab) + "/UnlockHolder"); !why.empty()) return why;
    const Wallet after = Wallet::Now();
    // The expected store starts as a copy of the one before. A refusal leaves it as it is, so the
    // same comparison serves both outcomes.
    Wallet expected = before;
    if (expectBought) {
        // With 300 gems, a price of 120 and index 1, the expected wallet holds 180 gems and a 1 in
        // element 1 of the tab's array, with the other array unchanged.
        expected.gems -= price;
        std::vector<int>& unlocked = tab == kLocomotives ? expected.locomotives : expected.coaches;
        // An array shorter than the catalogue is reported here, before the write below would go
        // past its end.
        if (static_cast<std::size_t>(index) >= unlocked.size()) return "the unlock array has no element to open";
        unlocked[static_cast<std::size_t>(index)] = 1;
    }
    // The whole wallet is compared rather than just the price and one element, so a second element
    // opened by mistake or a charge on refusal is caught as well.
    if (after != expected)
        return fmt::format("{} {} {} for {} gems with {}: the store holds {}, not {}",
                           expectBought ? "buying" : "refusing", KindOf(tab), index, price, before.Describe(),
                           after.Describe(), expected.Describe());
    // The store may be right while the label is stale. This is checked after a refusal too, when
    // the label must still show the old amount.
    if (walk.TextOf("TopBar/Gems") != std::to_string(after.gems))
        return fmt::format("the garage shows {} gems, the store holds {}", walk.TextOf("TopBar/Gems"), after.gems);
    // After a purchase the vehicle must show as owned, and after a refusal as locked, which is the
    // opposite of `expectBought`.
    return CheckDisplay(walk, tab, index, !expectBought);
}

// Runs two purchases through Buy on one budget. The second has exactly its own price left, so it
// also proves that a balance equal to the price is enough.
PathResult UnlockWithEnoughGems(MenuWalk& walk) {
    constexpr int locomotive = 1, coaches = 1;
    const int price = PriceOf(walk, kLocomotives, locomotive) + PriceOf(walk, kCoaches, coaches);
    // A player who has saved exactly what the two cost.
    if (std::string why = ToModesAndZones(walk); !why.empty()) return PathResult::Fail(why);
    // Set in the mode menu, before ShowInGarage opens the garage. With prices of 100 and 150 the
    // store goes 250, 150, 0, and any overcharge on the first purchase makes the second one fail.
    progress::Set(keys::Gems, price);
    if (std::string why = Buy(walk, kLocomotives, locomotive, true); !why.empty()) return PathResult::Fail(why);
    if (std::string why = Buy(walk, kCoaches, coaches, true); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(fmt::format("locomotive {} ({} gems) and coach set {} ({} gems) bought with {} gems; {}",
                                      locomotive, PriceOf(walk, kLocomotives, locomotive), coaches,
                                      PriceOf(walk, kCoaches, coaches), price, Wallet::Now().Describe()));
}

// These indices differ from the ones bought by the path above, because Buy insists on a vehicle
// that is still locked.
PathResult UnlockWithTooFewGems(MenuWalk& walk) {
    constexpr int locomotive = 2, coaches = 4;
    // One less than the cheaper of the two is too little for both: prices of 300 and 200 give 199
    // gems.
    const int gems = std::min(PriceOf(walk, kLocomotives, locomotive), PriceOf(walk, kCoaches, coaches)) - 1;
    // A price of 0, or the -1 of a vehicle without a price, makes the amount negative. No refusal
    // could be tested with such a vehicle, so the path stops before it touches the store.
    if (gems < 0) return PathResult::Fail("the vehicles to refuse cost nothing");
    // One gem short of either.
    if (std::string why = ToModesAndZones(walk); !why.empty()) return PathResult::Fail(why);
    progress::Set(keys::Gems, gems);
    if (std::string why = Buy(walk, kLocomotives, locomotive, false); !why.empty()) return PathResult::Fail(why);
    if (std::string why = Buy(walk, kCoaches, coaches, false); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(fmt::format(
        "with {} gems, locomotive {} ({}) and coach set {} ({}) stay locked; nothing "
        "changes",
        gems, locomotive, PriceOf(walk, kLocomotives, locomotive), coaches, PriceOf(walk, kCoaches, coaches)));
}

// Watches one ad from the garage, checks the exact payment, then spends it. The locomotive must
// still be locked when this starts, which the refusal in the path before leaves it.
PathResult CollectGemsFromAnAd(MenuWalk& walk) {
    constexpr int locomotive = 2;  // refused on the path before
    if (std::string why = ShowInGarage(walk, kLocomotives, 0); !why.empty()) return PathResult::Fail(why);
    // Read before the ad is even requested, so the comparison after it covers everything the
    // viewing changed.
    const int before = progress::Get(keys::Gems);
    if (std::string why = walk.Press("Garageloadad"); !why.empty()) return PathResult::Fail(why);
    // The gem ad is the mode menu's: its collect button there takes clicks once one is ready.
    const auto* ready = walk.Component<engine::Button>("ModeMenu/ModesAndZones/Collect");
    // The wait below polls this button through the pointer, so a missing button has to end the
    // path first.
    if (ready == nullptr) return PathResult::Fail("the mode menu has no collect button");
    // The garage's collect button is pressed only after this wait; an earlier press would find no
    // ad to show.
    if (!walk.Until([&] { return ready->interactable; }, kAdSeconds)) return PathResult::Fail("no gem ad loaded");
    if (std::string why = walk.Press("Garagecollect"); !why.empty()) return PathResult::Fail(why);
    if (!AdOnScreen()) return PathResult::Fail("GEMS FOR AN AD showed no ad");
    // The gems are read only after the ad has gone, since the reward belongs to the viewing and
    // not to the press.
    if (!walk.Until([] { return !AdOnScreen(); }, kAdSeconds)) return PathResult::Fail("the gem ad never closed");
    const int after = progress::Get(keys::Gems);
    // The amount must match exactly, so a reward paid twice fails in the same way as one not paid.
    if (after != before + progress::kRewardedGems)
        return PathResult::Fail(
            fmt::format("the gem ad paid {} gems, not {}", after - before, progress::kRewardedGems));
    if (walk.TextOf("TopBar/Gems") != std::to_string(after))
        return PathResult::Fail(fmt::format("the garage shows {} gems after the ad", walk.TextOf("TopBar/Gems")));
    // What the ad paid is spent like any gems: the locomotive refused before is bought now.
    if (PriceOf(walk, kLocomotives, locomotive) > after)
        return PathResult::Fail(fmt::format("{} gems still buy no locomotive {}", after, locomotive));
    // The garage is still open, so Buy presses the locomotive tab again and needs two NEXT presses
    // to reach index 2.
    if (std::string why = Buy(walk, kLocomotives, locomotive, true); !why.empty()) return PathResult::Fail(why);
    // Leaving the garage brings back the mode menu's own gem label, which has to follow both the
    // reward and the purchase.
    if (std::string why = walk.Press("Garageback"); !why.empty()) return PathResult::Fail(why);
    const int left = progress::Get(keys::Gems);
    if (walk.TextOf("Banner/Gems") != std::to_string(left))
        return PathResult::Fail(
            fmt::format("the mode menu shows {} gems, the store holds {}", walk.TextOf("Banner/Gems"), left));
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(fmt::format("gems {} -> {} from the ad; locomotive {} bought with them, {} left", before,
                                      after, locomotive, left));
}

// Opens a picker's list through its box and presses item `index` in it.
std::string Pick(MenuWalk& walk, const std::string& kind, int index) {
    // Succeeds when the item took the press, not when the choice was accepted. A locked item is
    // pressable and answers with a popup, so callers check the outcome themselves.
    if (std::string why = walk.Press(kind + "Picker/Box"); !why.empty()) return why;
    if (!walk.Shown(kind + "List")) return "the " + kind + " list did not open";
    return walk.Press(fmt::format("{}List/Item{}", kind, index));
}

// The names of the train now driven: the locomotive, then each coach.
std::vector<std::string> TrainNames() {
    // The caller relies on the locomotive coming first, as it compares the rest with the coach
    // set's cars in order. Without a custom mode the list is empty, and empty targets are left
    // out.
    std::vector<std::string> names;
    if (const CustomMode* mode = CustomMode::instance.Get())
        for (const auto& target : mode->CameraTargets())
            if (target) names.push_back(target->gameObject()->name);
    return names;
}

PathResult DriveWithBoughtVehicles(MenuWalk& walk) {
    // Coach set 1 comes from the first garage path and locomotive 2 from the ad path, so both must
    // have run before this one. Coach set 2 must not have been bought by any of them.
    constexpr int locomotive = 2, coaches = 1, lockedCoaches = 2;  // bought, bought, never bought
    constexpr int zone = 0, route = 0;
    // This also closes the garage if it is still open, and returns only once a rewarded ad is
    // ready, which START JOURNEY needs further down.
    if (std::string why = OpenRoutePanel(walk); !why.empty()) return PathResult::Fail(why);
    if (std::string why = walk.Choose("ZoneDropdown", zone); !why.empty()) return PathResult::Fail(why);

    // The pickers were made before the vehicles were bought; they list them unlocked now.
    if (std::string why = Pick(walk, "Locomotive", locomotive); !why.empty()) return PathResult::Fail(why);
    // Remembered before the locked set is pressed, because the stored choice may be any earlier
    // one and only has to stay the same.
    const int coachBefore = progress::Get(keys::CustomCoach);
    if (std::string why = Pick(walk, "Coach", lockedCoaches); !why.empty()) return PathResult::Fail(why);
    if (!walk.Shown("LockedPopup")) return PathResult::Fail("a locked coach set brought up no popup");
    if (progress::Get(keys::CustomCoach) != coachBefore)
        return PathResult::Fail("choosing a locked coach set changed the stored choice");
    if (std::string why = walk.Press("Pop2ok"); !why.empty()) return PathResult::Fail(why);
    // The item is pressed directly instead of through Pick, because the refused choice is expected
    // to leave the list open behind the popup.
    if (std::string why = walk.Press(fmt::format("CoachList/Item{}", coaches)); !why.empty())
        return PathResult::Fail(why);
    // The stored keys are checked as well as the screen, since a picker could show the choice
    // without storing it.
    if (progress::Get(keys::CustomLocomotive) != locomotive || progress::Get(keys::CustomCoach) != coaches)
        return PathResult::Fail(fmt::format("the pickers stored locomotive {} and coach set {}",
                                            progress::Get(keys::CustomLocomotive), progress::Get(keys::CustomCoach)));
    if (walk.Shown("LocomotiveList") || walk.Shown("CoachList"))
        return PathResult::Fail("a picker's list stayed open after the choice");
    const auto* picker = walk.Component<Zelk_Dropdown>("LocomotivePicker");
    // The bounds are tested here because the entry is read by index right below.
    if (picker == nullptr || static_cast<std::size_t>(locomotive) >= picker->_vehicleItem.size())
        return PathResult::Fail("the locomotive picker lists no locomotive " + std::to_string(locomotive));
    // This name is used twice: as the text the picker's box must show and, after the drive, to
    // recognise the locomotive that ran.
    const std::string name = picker->_vehicleItem[static_cast<std::size_t>(locomotive)].VIName;
    if (walk.TextOf("LocomotivePicker/Box/Name") != name)
        return PathResult::Fail(
            fmt::format("the locomotive box shows \"{}\", not \"{}\"", walk.TextOf("LocomotivePicker/Box/Name"), name));

    const nlohmann::json routes = RouteCatalogue(walk, zone);
    // RouteCatalogue gives an empty array when it cannot read the catalogue, so this test has to
    // come before the first entry is taken.
    if (routes.empty()) return PathResult::Fail("the southern route catalogue is empty");
    const nlohmann::json& journey = routes[static_cast<std::size_t>(route)];
    // The station numbers of the catalogue serve as option numbers of the dropdowns, with 0 used
    // when an entry has none.
    if (std::string why = walk.Choose("FromDropdown", journey.value("FromStation", 0)); !why.empty())
        return PathResult::Fail(why);
    if (std::string why = walk.Choose("ToDropdown", journey.value("ToStation", 0)); !why.empty())
        return PathResult::Fail(why);
    // Errors from the menus are reported before the journey starts, so they are not blamed on the
    // drive. The cash and the error count are then read before START JOURNEY as the baselines for
    // DriveCustomJourney.
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    const int cashBefore = progress::Get(keys::Cash);
    const std::size_t errorsBefore = walk.log().Errors().size();
    if (std::string why = walk.Press("Customplay"); !why.empty()) return PathResult::Fail(why);
    if (!AdOnScreen()) return PathResult::Fail("START JOURNEY showed no rewarded ad");

    // The spec repeats what the menus should have handed over. Gameplay scenes start at 3, so zone
    // 0 is driven in scene 3.
    CustomRunSpec spec;
    spec.scene = 3 + zone;
    spec.zone = zone;
    spec.zoneName = kZoneNames[zone];
    spec.route = route;
    spec.sequence = journey.value("RoundSequence", std::vector<int>{});
    spec.locomotive = locomotive;
    spec.coach = coaches;
    spec.contentDir = walk.options().contentDir;
    spec.frameTime = walk.options().frameTime;
    const CustomRunResult run = DriveCustomJourney(walk.runtime(), spec, walk.log(), cashBefore, errorsBefore);
    if (!run.won) return PathResult::Fail("the journey: " + run.reason);

    // The train is the one picked: the locomotive by its name, the coaches by the set's cars.
    const std::vector<std::string> train = TrainNames();
    const CustomMode* mode = CustomMode::instance.Get();
    // The picked name only has to occur within the object's name. The empty list is tested first,
    // since front() needs an element.
    if (train.empty() || train.front().find(name) == std::string::npos)
        return PathResult::Fail(fmt::format("the journey was driven with \"{}\", not \"{}\"",
                                            train.empty() ? std::string("nothing") : train.front(), name));
    if (mode == nullptr || static_cast<std::size_t>(coaches) >= mode->coaches.size() || !mode->coaches[coaches])
        return PathResult::Fail("custom mode lists no coach set " + std::to_string(coaches));
    // The expected cars are the named templates of the set, in their own order.
    std::vector<std::string> cars;
    for (const auto& car : mode->coaches[coaches]->coachTemplates)
        if (car) cars.push_back(car->name);
    // Skips the locomotive at the front; the train is known to be non-empty by now. Comparing the
    // lists as a whole makes a missing, extra or swapped coach fail.
    const std::vector<std::string> driven(train.begin() + 1, train.end());
    if (driven != cars)
        return PathResult::Fail(fmt::format("the train ran with coaches [{}], not coach set {} [{}]",
                                            fmt::join(driven, ", "), coaches, fmt::join(cars, ", ")));

    if (std::string why = PressAndWaitForScene(walk, "MenuButton", kModes); !why.empty()) return PathResult::Fail(why);
    if (std::string why = UnexpectedErrors(walk); !why.empty()) return PathResult::Fail(why);
    return PathResult::Ok(
        fmt::format("{} and coach set {} picked past a locked coach set's popup; {}; the win panel's MENU returns",
                    name, coaches, run.Line()));
}

}  // namespace

// The order is part of the test, because the store carries over from one path to the next.
// Locomotive 1 and coach set 1 are bought first, locomotive 2 and coach set 4 are refused, the ad
// pays for locomotive 2, and the last path drives locomotive 2 with coach set 1.
std::vector<MenuPath> GaragePaths() {
    return {
        {"garage: unlock with enough gems", UnlockWithEnoughGems},
        {"garage: too few gems", UnlockWithTooFewGems},
        {"garage: gems from an ad", CollectGemsFromAnAd},
        {"garage: drive the bought vehicles", DriveWithBoughtVehicles},
    };
}

}  // namespace verify
