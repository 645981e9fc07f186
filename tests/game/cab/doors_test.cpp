/*
 * Tests how a vehicle's door controller moves cab and passenger doors, and how a sliding leaf
 * follows its door. The helpers build a vehicle with real door components, whose leaves are
 * animators carrying an "Open" flag, and sound sources that count their plays. The tests then
 * compare three things that can drift apart: the controller's own open flags, the state of the
 * doors and the sounds played. The main rule they hold is that a flag changes and a sound plays
 * only when a door really moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/DoorSlide.h"
#include "game/cab/TrainDoor.h"
#include "game/cab/TrainDoorsController.h"
#include "tests/game/cab/cab_display_support.h"
#include "tests/support/scoped_test_stores.h"

namespace {

using cabtest::kFrame;

// A door with two animators, as a door model with two leaves has.
struct Door {
    // The pointers do not own anything; the scene objects created in the constructor hold the
    // components.
    TrainDoor* door = nullptr;
    std::vector<engine::Animator*> leaves;
    explicit Door(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* o = engine::GameObject::Create(name, parent->transform());
        door = o->AddComponent<TrainDoor>();
        for (int i = 0; i < 2; ++i) {
            leaves.push_back(engine::GameObject::Create("Leaf", o->transform())->AddComponent<engine::Animator>());
            // The door drives its leaves through this list, while the test keeps the same
            // animators in its own list to read them back.
            door->animators.emplace_back(leaves.back());
        }
    }
    // True only when both leaves are open. A false result therefore does not prove the door shut,
    // since a single closed leaf is enough for it.
    bool Swung() const {
        for (const engine::Animator* leaf : leaves)
            if (!leaf->GetBool("Open")) return false;
        return true;
    }
};

// A vehicle's door controller with both cab doors, their sounds, and two doors on each side.
struct Doors {
    // Members are initialised in the order they are declared, and the doors and sounds below
    // attach to the vehicle, so it has to come first. The tests create their Runtime before this
    // struct.
    engine::GameObject* vehicle = engine::GameObject::Create("Vehicle");
    TrainDoorsController* controller = vehicle->AddComponent<TrainDoorsController>();
    Door cabLeft{vehicle, "CabLeft"}, cabRight{vehicle, "CabRight"};
    // A Door holds only pointers to its components, so it stays valid when the vector grows and
    // moves its elements.
    std::vector<Door> left, right;
    // Each kind of sound has its own source, so the play counts can be told apart.
    engine::AudioSource* opening = vehicle->AddComponent<engine::AudioSource>();
    engine::AudioSource* closing = vehicle->AddComponent<engine::AudioSource>();
    engine::AudioSource* passengerOpening = vehicle->AddComponent<engine::AudioSource>();

    Doors() {
        controller->cabinDoorLeft = cabLeft.door;
        controller->cabinDoorRight = cabRight.door;
        controller->openCabinDoorSFX = opening;
        controller->closeCabinDoorSFX = closing;
        controller->openPassengerDoorSFX = passengerOpening;
        for (int i = 0; i < 2; ++i) {
            left.emplace_back(vehicle, "Left");
            right.emplace_back(vehicle, "Right");
            controller->passengerDoorsLeft.emplace_back(left.back().door);
            controller->passengerDoorsRight.emplace_back(right.back().door);
        }
    }
};

TEST(CabDoors, TheButtonTogglesEachDoorOnItsOwn) {
    test_support::ScopedTestStores stores;  // the display reads the stored choices when it starts
    engine::Runtime runtime;
    Doors doors;
    cabtest::DisplayParts display = cabtest::MakeDisplay();
    // The vehicle carries a door controller but no locomotive, and the cab door button works all
    // the same.
    display.display->setLocomotive(doors.vehicle);
    runtime.Frame(kFrame);

    // Both doors start closed, so toggling each of them opens both and plays the opening sound
    // twice.
    display.display->CabinDoor();
    EXPECT_TRUE(doors.controller->CabinLeftDoorOpen());
    EXPECT_TRUE(doors.controller->CabinRightDoorOpen());
    EXPECT_TRUE(doors.cabLeft.Swung() && doors.cabRight.Swung());
    EXPECT_EQ(doors.opening->playCount(), 2) << "each door that opens plays the opening sound";

    // One door closed by someone else: the button keeps them opposite rather than aligning them.
    doors.controller->CloseCabinDoorLeft();
    EXPECT_EQ(doors.closing->playCount(), 1);
    // The left door is closed and the right one open at this point, so the press swaps them: left
    // opens, right closes.
    display.display->CabinDoor();
    EXPECT_FALSE(doors.controller->CabinRightDoorOpen());
    EXPECT_TRUE(doors.controller->CabinLeftDoorOpen());
    // The leaf is read directly, because Swung() would also be false if only the other leaf had
    // closed.
    EXPECT_FALSE(doors.cabRight.leaves[0]->GetBool("Open"));
    EXPECT_TRUE(doors.cabLeft.Swung());
}

TEST(CabDoors, AMissingOrAlreadyMovedDoorMovesNothingAndPlaysNothing) {
    engine::Runtime runtime;
    Doors doors;
    // With no door to move, the call must leave the flag false and the sound unplayed.
    doors.controller->cabinDoorLeft = nullptr;
    doors.controller->OpenCabinDoorLeft();
    EXPECT_FALSE(doors.controller->CabinLeftDoorOpen()) << "the flag follows what really happened";
    EXPECT_EQ(doors.opening->playCount(), 0);

    doors.cabRight.door->Open();  // opened behind the controller's back
    // The door is open already, so this call moves nothing. The controller's flag stays false
    // although the door stands open.
    doors.controller->OpenCabinDoorRight();
    EXPECT_FALSE(doors.controller->CabinRightDoorOpen());
    EXPECT_EQ(doors.opening->playCount(), 0);
    doors.controller->CloseCabinDoorRight();  // the flag says closed: nothing to do
    EXPECT_TRUE(doors.cabRight.door->IsOpen());
}

TEST(PassengerDoors, OpenOnThePlatformSideOnly) {
    struct Case {
        StationDoorDirection side;
        bool left;
        bool right;
    };
    const Case cases[] = {
        {StationDoorDirection::BothSides, true, true},
        {StationDoorDirection::Left, true, false},
        {StationDoorDirection::Right, false, true},
    };
    for (const auto& c : cases) {
        // Each case gets a new world, so flags and play counts start from zero.
        engine::Runtime runtime;
        Doors doors;
        runtime.Frame(kFrame);
        doors.controller->OpenPassengersDoors(c.side);
        // The controller also keeps the side it was last asked to open.
        EXPECT_EQ(doors.controller->StationDoorDirection(), c.side);
        EXPECT_EQ(doors.controller->PassengerLeftDoorOpen(), c.left) << static_cast<int>(c.side);
        EXPECT_EQ(doors.controller->PassengerRightDoorOpen(), c.right) << static_cast<int>(c.side);
        // The last door on one side and the first on the other are read, so the check does not
        // rest on one position in the lists.
        EXPECT_EQ(doors.left[1].Swung(), c.left);
        EXPECT_EQ(doors.right[0].Swung(), c.right);
        // Each side has two doors but sounds once: both sides give 1 + 1 = 2 plays, a single side
        // gives 1.
        EXPECT_EQ(doors.passengerOpening->playCount(), int(c.left) + int(c.right)) << "once per side";

        doors.controller->ClosePassengersDoors();
        EXPECT_FALSE(doors.controller->PassengerLeftDoorOpen());
        EXPECT_FALSE(doors.controller->PassengerRightDoorOpen());
        EXPECT_FALSE(doors.left[0].door->IsOpen() || doors.right[1].door->IsOpen());
    }
}

TEST(PassengerDoors, ASideCountsAsOpenOnlyWhenItsLastDoorOpened) {
    engine::Runtime runtime;
    Doors doors;
    runtime.Frame(kFrame);
    doors.right[1].door->Open();  // the last right door is stuck open already
    // Called without a side, it works on both. The right side moves its first door, but its last
    // one does not move, so that side is neither flagged open nor heard. The single play comes
    // from the left.
    doors.controller->OpenPassengersDoors();
    EXPECT_TRUE(doors.controller->PassengerLeftDoorOpen());
    EXPECT_FALSE(doors.controller->PassengerRightDoorOpen());
    EXPECT_TRUE(doors.right[0].door->IsOpen()) << "the doors before it still opened";
    EXPECT_EQ(doors.passengerOpening->playCount(), 1);

    // The left side is flagged open here. With its list emptied no last door can report that it
    // closed, so the flag stays as it was.
    doors.controller->passengerDoorsLeft.clear();
    doors.controller->ClosePassengersLeftDoors();
    EXPECT_TRUE(doors.controller->PassengerLeftDoorOpen()) << "an empty side never counts as closed";
}

// A door leaf with a slide moves aside at its speed while its door is open, and back when shut.
TEST(PassengerDoors, ASlidingLeafFollowsItsDoor) {
    engine::Runtime runtime;
    engine::GameObject* leaf = engine::GameObject::Create("Leaf");
    // A closed position away from the origin shows that the offset is added to where the leaf
    // stood, not used as a position of its own.
    leaf->transform()->localPosition = {1.5f, 2.5f, 6.0f};
    auto* animator = leaf->AddComponent<engine::Animator>();
    auto* door = leaf->AddComponent<TrainDoor>();
    door->animators.emplace_back(animator);
    auto* slide = leaf->AddComponent<DoorSlide>();
    // An offset of 1.2 at a speed of 1.2 per second makes the full travel last one second.
    slide->openOffset = {0.0f, 0.0f, 1.2f};
    slide->speed = 1.2f;
    // The slide runs once with the door shut before anything moves.
    runtime.Frame(kFrame);

    door->Open();
    for (int i = 0; i < 30; ++i) runtime.Frame(kFrame);  // half a second: half way
    // Half a second covers 0.6, so z goes from 6.0 to 6.6. The tolerance of 0.05 leaves room for a
    // frame or two, at 0.02 each.
    EXPECT_NEAR(leaf->transform()->localPosition.z, 6.6f, 0.05f);
    // This makes 1.5 seconds in total for a travel of one second, so a leaf that did not stop
    // would be past 7.2.
    for (int i = 0; i < 60; ++i) runtime.Frame(kFrame);
    EXPECT_NEAR(leaf->transform()->localPosition.z, 7.2f, 1e-4f) << "stops where it is open";
    EXPECT_FLOAT_EQ(leaf->transform()->localPosition.x, 1.5f);

    door->Close();
    // Again half a second longer than the way back takes, to show that it stops at the closed
    // position.
    for (int i = 0; i < 90; ++i) runtime.Frame(kFrame);
    EXPECT_NEAR(leaf->transform()->localPosition.z, 6.0f, 1e-4f) << "back where it stood closed";
}

}  // namespace
