/*
 * Checks the garage, where vehicles are viewed and bought with gems, and the pickers that choose
 * an owned one. Both work on the same stored progress: one array of open flags for locomotives and
 * one for coach sets, the gem balance and the chosen vehicle of each kind. Start-up lengthens
 * short arrays, so a test that needs older data saves it before building its Garage or Picker. A
 * purchase writes to the store, and the picker reads the store at the moment of selection. Both
 * helper structs wire a component as a scene would and keep pointers to the parts the tests read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/menus/GarageManager.h"
#include "game/menus/PooupManager.h"
#include "game/menus/Zelk_Dropdown.h"
#include "game/progress/progress.h"
#include "tests/game/menus/menu_world.h"

namespace {

using namespace menu_test;
namespace keys = progress::keys;
using ::testing::ElementsAre;

// A garage as the scene wires it: labels, a model, lock mark, price tag and unlock group per kind,
// two tabs, and statistics with the prices given.
struct Garage {
    // The number of prices sets the number of vehicles: {0, -50} makes "Loco 0" and "Loco 1", each
    // with a statistics entry and a model.
    Garage(MenuWorld& world, std::vector<int> locomotivePrices, std::vector<int> coachPrices) {
        // The manager receives plain pointers to the two profiles. The struct owns them, so it has
        // to live for as long as the manager is in use.
        trains = std::make_unique<TrainstatsProfile>();
        for (std::size_t i = 0; i < locomotivePrices.size(); ++i)
            trains->_Trainstats.push_back({"Loco " + std::to_string(i), "Diesel", "Freight", "Works", "1990", "900 hp",
                                           "80 km/h", locomotivePrices[i]});
        coaches = std::make_unique<CoachStatsProfile>();
        for (std::size_t j = 0; j < coachPrices.size(); ++j)
            coaches->_Coachstats.push_back({"Set " + std::to_string(j), "Four cars.\nBlue.", coachPrices[j]});

        // Inactive until wired, as the scene keeps the screen: its start-up runs on activation.
        auto* root = world.Object("Garage", false);
        manager = root->AddComponent<GarageManager>();
        // Puts each label on an object of its own, so a text written to the wrong label shows up
        // in the checks.
        auto label = [&](const std::string& name) { return world.Object(name)->AddComponent<engine::Text>(); };
        manager->Name = name = label("Name");
        manager->Powertype = label("Powertype");
        manager->Jobtype = label("Jobtype");
        manager->Builder = label("Builder");
        manager->Builddate = label("Builddate");
        manager->Maxpower = label("Maxpower");
        manager->Topspeed = topSpeed = label("Topspeed");
        manager->coachName = coachName = label("CoachName");
        manager->coachDescription = label("CoachDescription");
        manager->garage_cash = cash = label("Cash");
        manager->garage_gems = gems = label("Gems");
        manager->_trainstatsprofile = trains.get();
        manager->_coachprofile = coaches.get();
        // Models and tabs start hidden, so one that is found active was shown by the manager.
        for (std::size_t i = 0; i < locomotivePrices.size(); ++i)
            manager->Trainmodels.emplace_back(world.Object("LocoModel" + std::to_string(i), false));
        for (std::size_t j = 0; j < coachPrices.size(); ++j)
            manager->Coachmodels.emplace_back(world.Object("CoachModel" + std::to_string(j), false));
        // The position is the number given to ChangeTab: 0 for locomotives, 1 for coaches.
        manager->Tabs = {world.Object("LocoTab", false), world.Object("CoachTab", false)};
        manager->L_lockTick_img = world.Object("LocoLock")->AddComponent<engine::Image>();
        manager->C_lockTick_img = world.Object("CoachLock")->AddComponent<engine::Image>();
        // Each tuple holds addresses: two fields of the manager to fill in, and this struct's own
        // pointer to the price text. One loop body can then wire both kinds.
        for (auto [holder, unlock, text] :
             {std::tuple{&manager->PriceGemHolder, &manager->UnlockHolder, &locoPrice},
              std::tuple{&manager->C_PriceGemHolder, &manager->C_UnlockHolder, &coachPrice}}) {
            auto* tag = world.Object("PriceTag", false);
            // The mark has no text and is the tag's first child. The manager is not given the
            // digits label, so it has to find the text among the tag's children and cannot simply
            // take the first one.
            world.Object("GemMark")->transform()->SetParent(tag->transform());
            auto* digits = world.Object("Digits");
            digits->transform()->SetParent(tag->transform());
            *text = digits->AddComponent<engine::Text>();
            *holder = tag;
            *unlock = world.Object("Unlock", false);
        }
        // Activation comes last because start-up runs here and reads the references set above.
        root->SetActive(true);
    }

    // Lock mark, price tag and unlock group, which must always agree.
    bool LocoLockShown() const {
        // The lock mark is taken as the answer and the other two are compared with it. EXPECT is
        // used because ASSERT returns without a value and cannot stand in a function that returns
        // one.
        const bool mark = manager->L_lockTick_img->enabled();
        EXPECT_EQ(mark, manager->PriceGemHolder->activeSelf());
        EXPECT_EQ(mark, manager->UnlockHolder->activeSelf());
        return mark;
    }
    bool CoachLockShown() const {
        const bool mark = manager->C_lockTick_img->enabled();
        EXPECT_EQ(mark, manager->C_PriceGemHolder->activeSelf());
        EXPECT_EQ(mark, manager->C_UnlockHolder->activeSelf());
        return mark;
    }
    // Gives one flag per object in list order, so a single ElementsAre shows which one is visible
    // and that the rest are hidden.
    std::vector<bool> Shown(const std::vector<engine::Ref<engine::GameObject>>& objects) const {
        std::vector<bool> shown;
        for (const auto& o : objects) shown.push_back(o->activeSelf());
        return shown;
    }

    std::unique_ptr<TrainstatsProfile> trains;
    std::unique_ptr<CoachStatsProfile> coaches;
    GarageManager* manager = nullptr;
    engine::Text *name = nullptr, *topSpeed = nullptr, *coachName = nullptr, *cash = nullptr, *gems = nullptr;
    engine::Text *locoPrice = nullptr, *coachPrice = nullptr;
};

// Prices 10 and 11 sit on either side of the default balance of 10 gems. Locomotive 3 costs 0 but
// is not owned at first: a price of 0 does not open a vehicle.
const std::vector<int> kNineLocos{0, 10, 11, 0, 5, 5, 5, 5, 5};
// Twelve sets, of which 0 and 11 are open from the start. The price 10 of set 1 is the one used in
// the coach purchase below.
const std::vector<int> kTwelveSets{0, 10, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0};

// Walks through an empty store: locomotive 0 and coach sets 0 and 11 are open, the balance is 0
// cash and 10 gems, and nothing is visible until Entergarage opens the first tab.
TEST(Garage, FreshInstallShowsLocomotiveZeroOwnedTheDefaultBannerAndCoachSetElevenOwned) {
    MenuWorld world;
    Garage garage(world, kNineLocos, kTwelveSets);
    EXPECT_THAT(garage.Shown(garage.manager->Tabs), ElementsAre(false, false)) << "nothing shows before Entergarage";

    garage.manager->Entergarage();
    EXPECT_THAT(garage.Shown(garage.manager->Tabs), ElementsAre(true, false));
    EXPECT_EQ(garage.name->text, "Loco 0");
    EXPECT_EQ(garage.topSpeed->text, "80 km/h");
    EXPECT_EQ(garage.locoPrice->text, "0") << "the price tag's first text label";
    EXPECT_THAT(garage.Shown(garage.manager->Trainmodels),
                ElementsAre(true, false, false, false, false, false, false, false, false));
    EXPECT_FALSE(garage.LocoLockShown());
    EXPECT_EQ(garage.cash->text, "0");
    EXPECT_EQ(garage.gems->text, "10");

    // Locomotive 1 costs exactly the 10 gems available and is still locked, because looking at a
    // vehicle does not buy it.
    garage.manager->ChangeLocomotive(1);
    EXPECT_TRUE(garage.LocoLockShown());
    EXPECT_EQ(garage.locoPrice->text, "10");

    // Changing the tab also has to hide the locomotive models, which are not children of the tab
    // panels here.
    garage.manager->ChangeTab(1);
    EXPECT_THAT(garage.Shown(garage.manager->Tabs), ElementsAre(false, true));
    EXPECT_THAT(garage.Shown(garage.manager->Trainmodels), ::testing::Each(false));
    EXPECT_FALSE(garage.CoachLockShown());
    garage.manager->ChangeCoach(5);
    EXPECT_TRUE(garage.CoachLockShown());
    garage.manager->ChangeCoach(11);
    EXPECT_FALSE(garage.CoachLockShown()) << "coach set 11 is open from the start";
    EXPECT_EQ(garage.coachName->text, "Set 11");
}

// Vehicles 4 and 7 are chosen first, so that a return to 0 can be told from a selection that was
// never moved.
TEST(Garage, TabChangeAlwaysShowsTheFirstVehicleOfTheNewTab) {
    MenuWorld world;
    Garage garage(world, kNineLocos, kTwelveSets);
    garage.manager->Entergarage();
    garage.manager->ChangeLocomotive(4);
    garage.manager->ChangeTab(1);
    garage.manager->ChangeCoach(7);
    garage.manager->ChangeTab(0);
    EXPECT_EQ(garage.manager->currentLocomotive, 0);
    EXPECT_EQ(garage.name->text, "Loco 0");
    EXPECT_THAT(garage.Shown(garage.manager->Coachmodels), ::testing::Each(false));
    garage.manager->ChangeTab(1);
    EXPECT_EQ(garage.manager->currentCoach, 0);
    EXPECT_EQ(garage.coachName->text, "Set 0");

    garage.manager->ChangeTab(5);  // no such tab: every panel and model hidden
    EXPECT_THAT(garage.Shown(garage.manager->Tabs), ElementsAre(false, false));
    EXPECT_THAT(garage.Shown(garage.manager->Coachmodels), ::testing::Each(false));
}

// Each row states the balance before and after. The limit is inclusive: 10 gems buy a price of 10
// and leave 0, while 9 gems buy nothing and stay 9.
TEST(Garage, PurchasesPayTheExactPriceOrChangeNothing) {
    struct Case {
        const char* what;
        int gems;
        int locomotive;
        bool ownedBefore;
        bool bought;
        int gemsAfter;
    };
    const Case cases[] = {
        {"price 10 with exactly 10 gems", 10, 1, false, true, 0},
        {"price 10 with 9 gems", 9, 1, false, false, 9},
        {"price 11 with 10 gems", 10, 2, false, false, 10},
        {"price 0", 10, 3, false, true, 10},
        {"already owned", 10, 4, true, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld world;
        // The balance and the ownership are stored before the garage is built, because its
        // start-up copies the arrays and shows the balance.
        progress::Set(keys::Gems, c.gems);
        if (c.ownedBefore) progress::UnlockVehicle(keys::TrainData, c.locomotive);
        Garage garage(world, kNineLocos, kTwelveSets);
        garage.manager->Entergarage();
        garage.manager->ChangeLocomotive(c.locomotive);
        garage.manager->UnlockLocomotive();
        EXPECT_EQ(progress::Get(keys::Gems), c.gemsAfter);
        EXPECT_EQ(garage.gems->text, std::to_string(c.gemsAfter));
        // The bought column means owned afterwards, so it is also true for the row that owned the
        // vehicle already and paid nothing.
        EXPECT_EQ(progress::Load(keys::TrainData)[static_cast<std::size_t>(c.locomotive)], c.bought ? 1 : 0);
        // The manager works on its own copy of the array, which has to match the store after a
        // purchase and after a refusal alike.
        EXPECT_EQ(garage.manager->Traintemparray, progress::Load(keys::TrainData));
        EXPECT_EQ(garage.LocoLockShown(), !c.bought);
        // A second press (the button is gone, but a key or a wired event may still call it).
        garage.manager->UnlockLocomotive();
        // The row already owned proves this best: locomotive 4 costs 5 and 10 gems are there, so a
        // missing ownership check would leave 5.
        EXPECT_EQ(progress::Get(keys::Gems), c.gemsAfter) << "an owned vehicle is never paid for twice";
    }
}

// Set 1 costs 10 of the 12 gems and leaves 2, too few for set 2 at 5. The locomotive array is
// checked as well, since both kinds share the balance but not the flags.
TEST(Garage, CoachPurchaseUsesTheCoachArrayAndItsOwnLockState) {
    MenuWorld world;
    progress::Set(keys::Gems, 12);
    Garage garage(world, kNineLocos, kTwelveSets);
    garage.manager->Entergarage();
    garage.manager->ChangeTab(1);
    garage.manager->ChangeCoach(1);
    garage.manager->UnlockCoach();
    EXPECT_EQ(progress::Get(keys::Gems), 2);
    EXPECT_THAT(progress::Load(keys::CoachData), ElementsAre(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_THAT(progress::Load(keys::TrainData), ElementsAre(1, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(garage.CoachLockShown());
    garage.manager->ChangeCoach(2);
    garage.manager->UnlockCoach();  // 5 gems with 2 left
    EXPECT_EQ(progress::Get(keys::Gems), 2);
    EXPECT_TRUE(garage.CoachLockShown());
}

// Entergarage is not called here, so the banner text comes from the grants themselves. The sums
// are 10 + 10 = 20 and 20 + 7 = 27.
TEST(Garage, GemGrantsAddToTheDefaultAndRefreshTheBanner) {
    MenuWorld world;
    Garage garage(world, kNineLocos, kTwelveSets);
    garage.manager->rewardGems();
    EXPECT_EQ(progress::Get(keys::Gems), 20) << "10 by default, plus 10";
    EXPECT_EQ(garage.gems->text, "20");
    garage.manager->AddGems(7);
    EXPECT_EQ(progress::Get(keys::Gems), 27);
    EXPECT_EQ(garage.gems->text, "27");
}

// Stored arrays of 3 and 2 elements grow to 9 and 12. The old values keep their places and the new
// ones are closed, apart from coach set 11, which is opened. The longer locomotive array is also
// saved back.
TEST(Garage, StartGrowsOldArraysIntoTheWorkingCopies) {
    MenuWorld world;
    progress::Save(keys::TrainData, {1, 0, 1});
    progress::Save(keys::CoachData, {1, 1});
    Garage garage(world, kNineLocos, kTwelveSets);
    EXPECT_THAT(garage.manager->Traintemparray, ElementsAre(1, 0, 1, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(garage.manager->Coachtemparray, ElementsAre(1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
    EXPECT_EQ(progress::Load(keys::TrainData), garage.manager->Traintemparray);
}

// Indices that the content or the store gets wrong are locked and read nothing past an end.
TEST(Garage, VehiclesBeyondTheArraysOrTheStatisticsAreLockedAndCannotBeBought) {
    // Two lengths are set against each other: ten locomotives have statistics and models, but the
    // stored array holds nine. Locomotive 9 can therefore be shown and never owned.
    MenuWorld world;
    engine::LogRecorder log;
    progress::Set(keys::Gems, 100);
    progress::Save(keys::TrainData, {1, 2, 0, 0, 0, 0, 0, 0, 0});  // 2 is no open value
    std::vector<int> tenLocos = kNineLocos;
    tenLocos.push_back(3);  // one locomotive more than the array has room for
    Garage garage(world, tenLocos, kTwelveSets);
    garage.manager->Entergarage();

    garage.manager->ChangeLocomotive(1);
    EXPECT_TRUE(garage.LocoLockShown()) << "an element other than 1 is closed";
    garage.manager->ChangeLocomotive(9);
    EXPECT_TRUE(garage.LocoLockShown());
    EXPECT_EQ(garage.name->text, "Loco 9");
    // The price is 3 and 100 gems are there, so the refusal comes from the missing element and not
    // from the balance.
    garage.manager->UnlockLocomotive();
    EXPECT_EQ(progress::Get(keys::Gems), 100) << "nothing charged for a vehicle the store cannot hold";
    EXPECT_EQ(progress::Load(keys::TrainData).size(), 9u);
    EXPECT_TRUE(log.ContainsSubstring("locomotive 9 has no element in \"traindata\""));

    // One index past the ten vehicles and one before the first. Both clear the labels, hide the
    // models and show the lock, and the unlock call then charges nothing.
    for (int index : {10, -1}) {
        SCOPED_TRACE(index);
        garage.manager->ChangeLocomotive(index);
        EXPECT_EQ(garage.name->text, "");
        EXPECT_EQ(garage.locoPrice->text, "");
        EXPECT_THAT(garage.Shown(garage.manager->Trainmodels), ::testing::Each(false));
        EXPECT_TRUE(garage.LocoLockShown());
        garage.manager->UnlockLocomotive();
        EXPECT_EQ(progress::Get(keys::Gems), 100);
    }

    // Going back to a valid index after the bad ones works as usual: 100 - 10 = 90, and the stored
    // 2 becomes an open flag.
    garage.manager->ChangeLocomotive(1);
    garage.manager->UnlockLocomotive();  // the stray value 2 is bought like any closed one
    EXPECT_EQ(progress::Get(keys::Gems), 90);
    EXPECT_FALSE(garage.LocoLockShown());
}

// With 10 gems a price of -50 would pass a plain test for enough gems, and paying it would leave
// 10 + 50 = 60. The balance and the flag both have to stay as they were.
TEST(Garage, NegativePriceIsRefusedInsteadOfPayingOutGems) {
    MenuWorld world;
    engine::LogRecorder log;
    Garage garage(world, {0, -50}, {0});
    garage.manager->Entergarage();
    garage.manager->ChangeLocomotive(1);
    garage.manager->UnlockLocomotive();
    EXPECT_EQ(progress::Get(keys::Gems), 10);
    EXPECT_EQ(progress::Load(keys::TrainData)[1], 0);
    EXPECT_TRUE(log.ContainsSubstring("negative price"));
}

// With three locomotives, stepping back from 0 gives 2 and stepping on from 2 gives 0. With two
// coach sets, two steps forward return to 0. Before a tab is open, a step does nothing.
TEST(Garage, PreviousAndNextStepThroughTheShownTabAndWrap) {
    MenuWorld world;
    Garage garage(world, {0, 1, 2}, {0, 1});
    garage.manager->ShowNext();  // no tab yet
    EXPECT_EQ(garage.manager->currentLocomotive, 0);
    garage.manager->Entergarage();
    garage.manager->ShowPrevious();
    EXPECT_EQ(garage.manager->currentLocomotive, 2);
    EXPECT_EQ(garage.name->text, "Loco 2");
    garage.manager->ShowNext();
    EXPECT_EQ(garage.manager->currentLocomotive, 0);
    garage.manager->ChangeTab(1);
    garage.manager->ShowNext();
    garage.manager->ShowNext();
    EXPECT_EQ(garage.manager->currentCoach, 0);
    EXPECT_EQ(garage.manager->currentLocomotive, 0) << "the other tab keeps its vehicle";
}

// --- the vehicle pickers ---

struct Picker {
    // Builds a popup manager and one picker with the given number of items. That number is free to
    // differ from the length of the stored array, which some tests rely on.
    Picker(MenuWorld& world, VehicleItemType kind, int items) {
        auto* popups = world.Object("Popups");
        popupManager = popups->AddComponent<PooupManager>();
        popupManager->pop1 = world.Object("Pop1");
        popupManager->pop2 = pop2 = world.Object("Pop2");
        popupManager->bg = world.Object("Bg");
        auto* object = world.Object("Picker");
        picker = object->AddComponent<Zelk_Dropdown>();
        picker->_VehicleType = kind;
        picker->pm = popupManager;
        picker->ItemListTemplate = list = world.Object("List", false);
        picker->Containerimg = image = world.Object("Chosen")->AddComponent<engine::Image>();
        picker->Containertxt = text = world.Object("ChosenName")->AddComponent<engine::Text>();
        for (int i = 0; i < items; ++i) {
            // The items, lock marks and frames are parallel lists: index i in each of them belongs
            // to the same vehicle.
            picker->_vehicleItem.push_back({"sprites/v" + std::to_string(i) + ".png", "Vehicle " + std::to_string(i)});
            picker->ItemLockMarks.emplace_back(world.Object("Lock" + std::to_string(i)));
            picker->ItemFrames.emplace_back(world.Object("Frame" + std::to_string(i))->AddComponent<engine::Image>());
        }
        // The frame lets the picker start, which resets its choice and lengthens the arrays. Data
        // for start-up therefore has to be stored before a Picker is built, and a choice to be
        // tested afterwards.
        world.Frames(1);
        // Closes the popups, so that an active pop2 in a test was opened by a selection.
        popupManager->resetpopup();
    }

    PooupManager* popupManager = nullptr;
    Zelk_Dropdown* picker = nullptr;
    engine::GameObject *pop2 = nullptr, *list = nullptr;
    engine::Image* image = nullptr;
    engine::Text* text = nullptr;
};

// On an empty store item 3 is locked and item 0 is open. The locked one leaves the stored choice
// and the closed picker's text alone; the open one stores its index, closes the list and shows its
// name and picture.
TEST(VehiclePicker, LockedLocomotiveShowsThePopupAndKeepsTheChoiceAnOpenOneIsStored) {
    MenuWorld world;
    Picker loco(world, VehicleItemType::Locomotive, 9);
    loco.picker->showTemplate();
    loco.picker->VehicleItemSelected(3);
    EXPECT_TRUE(loco.pop2->activeSelf());
    EXPECT_TRUE(loco.list->activeSelf()) << "the list stays open under the popup";
    EXPECT_EQ(progress::Get(keys::CustomLocomotive), 0);
    EXPECT_EQ(loco.text->text, "");

    loco.popupManager->resetpopup();
    // Item 0 is also the default, so another value is stored first; reading 0 afterwards then
    // proves that the selection wrote it.
    progress::Set(keys::CustomLocomotive, 4);
    loco.picker->VehicleItemSelected(0);
    EXPECT_EQ(progress::Get(keys::CustomLocomotive), 0);
    EXPECT_FALSE(loco.list->activeSelf());
    EXPECT_FALSE(loco.pop2->activeSelf());
    EXPECT_EQ(loco.text->text, "Vehicle 0");
    EXPECT_EQ(loco.image->sprite, "sprites/v0.png");
}

// Set 5 is unlocked after the picker has started and can be chosen at once, which works because
// the flags are read again on selection.
TEST(VehiclePicker, CoachSetsBoughtAfterThePickerStartedAndSetElevenCanBeChosen) {
    MenuWorld world;
    Picker coach(world, VehicleItemType::Coach, 12);
    coach.picker->VehicleItemSelected(11);
    EXPECT_EQ(progress::Get(keys::CustomCoach), 11);
    progress::UnlockVehicle(keys::CoachData, 5);  // bought in the garage meanwhile
    coach.picker->VehicleItemSelected(5);
    EXPECT_EQ(progress::Get(keys::CustomCoach), 5);
    EXPECT_FALSE(coach.pop2->activeSelf());
    EXPECT_EQ(progress::Get(keys::CustomLocomotive), 0) << "a coach picker never writes the locomotive choice";
}

// Start-up puts the choice of the picker's own kind back to 0 and leaves the other: a locomotive
// picker turns 3 and 6 into 0 and 6.
TEST(VehiclePicker, EveryStartResetsItsKindsChoiceAndGrowsBothArrays) {
    for (VehicleItemType kind : {VehicleItemType::Locomotive, VehicleItemType::Coach}) {
        SCOPED_TRACE(static_cast<int>(kind));
        MenuWorld world;
        progress::Set(keys::CustomLocomotive, 3);
        progress::Set(keys::CustomCoach, 6);
        // Both arrays are one element short, 8 and 11. Either kind of picker lengthens both,
        // although it has three items itself: the new locomotive is closed, the new coach set
        // open.
        progress::Save(keys::TrainData, {1, 1, 1, 1, 1, 1, 1, 1});
        progress::Save(keys::CoachData, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
        Picker picker(world, kind, 3);
        const bool locomotive = kind == VehicleItemType::Locomotive;
        EXPECT_EQ(progress::Get(keys::CustomLocomotive), locomotive ? 0 : 3);
        EXPECT_EQ(progress::Get(keys::CustomCoach), locomotive ? 6 : 0);
        EXPECT_THAT(progress::Load(keys::TrainData), ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 0));
        EXPECT_THAT(progress::Load(keys::CoachData), ElementsAre(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1));
        EXPECT_EQ(picker.picker->preferenceKey, locomotive ? "customlocomotive" : "customcoach");
        EXPECT_EQ(picker.text->text, "") << "start-up leaves the closed picker as the scene set it";
    }
}

// Four sorts of index are told apart: no stored element opens the popup as for a locked vehicle, a
// value of 2 does nothing, and an index past the list or below 0 is ignored. The stored choice
// stays 0 throughout.
TEST(VehiclePicker, ItemsTheArrayDoesNotCoverAreLockedOddValuesDoNothingAndNoItemIsReadPastTheList) {
    MenuWorld world;
    engine::LogRecorder log;
    progress::Save(keys::TrainData, {1, 2, 0, 0, 0, 0, 0, 0, 0});
    Picker loco(world, VehicleItemType::Locomotive, 10);  // one item more than the array holds
    loco.picker->showTemplate();

    loco.picker->VehicleItemSelected(9);
    EXPECT_TRUE(loco.pop2->activeSelf()) << "a missing element is a locked vehicle";
    EXPECT_EQ(progress::Get(keys::CustomLocomotive), 0);
    // The popup is closed again, so that the checks below see whether a later selection opens it.
    loco.popupManager->resetpopup();

    loco.picker->VehicleItemSelected(1);  // value 2: neither locked nor open
    EXPECT_FALSE(loco.pop2->activeSelf());
    EXPECT_TRUE(loco.list->activeSelf());
    EXPECT_EQ(progress::Get(keys::CustomLocomotive), 0);

    for (int index : {10, -1}) {
        loco.picker->VehicleItemSelected(index);
        EXPECT_FALSE(loco.pop2->activeSelf());
        EXPECT_EQ(progress::Get(keys::CustomLocomotive), 0);
    }
    EXPECT_TRUE(log.ContainsSubstring("there is no item 10"));
}

// Locomotives 0 and 2 are open, so the marks of 1 and 3 are visible once the list opens.
TEST(VehiclePicker, OpenListMarksLockedItemsAndTheKeysChooseTheHighlightedOne) {
    MenuWorld world;
    progress::UnlockVehicle(keys::TrainData, 2);
    Picker loco(world, VehicleItemType::Locomotive, 4);
    loco.picker->showTemplate();
    std::vector<bool> locks;
    for (const auto& mark : loco.picker->ItemLockMarks) locks.push_back(mark->activeSelf());
    EXPECT_THAT(locks, ElementsAre(false, true, false, true));

    loco.picker->HighlightPrevious();  // wraps to the last item
    EXPECT_EQ(loco.picker->highlighted(), 3);
    EXPECT_TRUE(loco.picker->ItemFrames[3]->enabled());
    EXPECT_FALSE(loco.picker->ItemFrames[0]->enabled());
    // Three steps from item 3 wrap to 0 and go on to 1 and 2. Item 2 is unlocked, so choosing it
    // stores 2 and closes the list.
    loco.picker->HighlightNext();
    loco.picker->HighlightNext();
    loco.picker->HighlightNext();
    loco.picker->ChooseHighlighted();
    EXPECT_EQ(progress::Get(keys::CustomLocomotive), 2);
    EXPECT_FALSE(loco.list->activeSelf());
}

}  // namespace
