/*
 * Tests the numbered camera list of cameraManager together with the trains that fill it. A
 * coupling or decoupling raises an event shared by all rigs; each active rig then rebuilds its
 * list of vehicles for the orbit camera, and a coupled coach's components put their cameras into
 * numbers 5 to 10. The second cab view is held outside the list, so ActiveCams does not report it.
 * Several tests differ only in whether the train is coupled before or after the first frame,
 * because the rig looks for its orbit camera in that frame only if it has targets.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/FillCam.h"
#include "game/cab/LastCoach_CM.h"
#include "game/cab/MiddleCoach_CM.h"
#include "game/cab/MyAnimationController.h"
#include "game/cab/cameraManager.h"
#include "tests/game/cab/cab_rig_support.h"

using cab_test::ActiveCams;
using cab_test::Child;
using cab_test::CoupleBehind;
using cab_test::kFrame;
using cab_test::RigOf;
using cab_test::Spawn;
using engine::GameObject;
using Numbers = std::vector<int>;

namespace {

// Gives null both for a rig that has not found its orbit camera and for a camera that follows
// nothing, so tests that care about the difference check Orbit() first.
engine::Transform* Followed(const cameraManager& rig) { return rig.Orbit() ? rig.Orbit()->Follow.Get() : nullptr; }

}  // namespace

TEST(CameraRig, ShippedRigStartsOnTheOrbitCameraWithItsNumberedViews) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    ASSERT_NE(rig, nullptr);
    // Numbers 0 to 10 need eleven entries. It stops the test if the list is shorter.
    ASSERT_GE(rig->cams.size(), 11u);
    for (int number : {0, 1, 2, 3, 4}) EXPECT_NE(rig->Cam(number), nullptr) << number;
    // These entries exist but are empty: coaches fill them when they couple.
    for (int number : {5, 6, 7, 8, 9, 10}) EXPECT_EQ(rig->Cam(number), nullptr) << number;
    EXPECT_NE(rig->SecondCabView(), nullptr);
    EXPECT_EQ(ActiveCams(*rig), Numbers{0});
    EXPECT_EQ(engine::Camera::Active(), rig->Cam(0)->GetComponent<engine::Camera>());
    EXPECT_EQ(rig->CurrentCam(), 0);
    EXPECT_TRUE(rig->Cab1());
}

TEST(CameraRig, ChoosingACameraShowsOnlyThatOne) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);

    // The order goes up and down the list, so the camera to turn off lies sometimes before and
    // sometimes after the new one. It ends on 0 to cover the return to the orbit camera.
    for (int number : {2, 4, 1, 0}) {
        rig->ToggleCam(number);
        EXPECT_EQ(ActiveCams(*rig), Numbers{number});
        EXPECT_EQ(rig->CurrentCam(), number);
        EXPECT_EQ(engine::Camera::Active(), rig->Cam(number)->GetComponent<engine::Camera>()) << number;
    }

    // Empty and out-of-list numbers are ignored: the view and the current number stay.
    rig->ToggleCam(2);
    // 7 and 10 are empty entries, 42 lies past the end and -1 before the start. Starting from
    // camera 2 instead of 0 shows that the current number is kept, not reset.
    for (int number : {7, 10, 42, -1}) {
        rig->ToggleCam(number);
        EXPECT_EQ(ActiveCams(*rig), Numbers{2}) << number;
        EXPECT_EQ(rig->CurrentCam(), 2) << number;
    }
}

TEST(CameraRig, CabCameraFollowsTheCabSwitch) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    GameObject* cab2 = rig->SecondCabView();

    rig->ToggleCam(3);
    EXPECT_EQ(ActiveCams(*rig), Numbers{3});
    EXPECT_FALSE(cab2->activeSelf());

    // With camera 3 chosen the switch takes effect at once: the listed cab camera goes off and the
    // separate second view comes on, which leaves no listed camera active.
    rig->CabSwitch();
    EXPECT_FALSE(rig->Cab1());
    EXPECT_TRUE(ActiveCams(*rig).empty());
    EXPECT_TRUE(cab2->activeSelf());
    EXPECT_EQ(engine::Camera::Active(), cab2->GetComponent<engine::Camera>());

    // Choosing camera 3 again keeps the second cab view; any other number hides it.
    rig->ToggleCam(3);
    EXPECT_TRUE(cab2->activeSelf());
    rig->ToggleCam(2);
    EXPECT_FALSE(cab2->activeSelf());
    EXPECT_EQ(ActiveCams(*rig), Numbers{2});

    // Hiding the second view by choosing camera 2 did not change the cab, so Cab1() is still false
    // here and a single switch leads back to the first cab.
    rig->ToggleCam(3);
    rig->CabSwitch();  // back to the first cab
    EXPECT_TRUE(rig->Cab1());
    EXPECT_EQ(ActiveCams(*rig), Numbers{3});
    EXPECT_FALSE(cab2->activeSelf());
}

TEST(CameraRig, PantographViewReturnsToTheCameraChosenLast) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);

    rig->ToggleCam(4);
    // Shows camera 1 without making it the current number. That is what lets NormalCam() find its
    // way back to 4.
    rig->PantoCam();
    EXPECT_EQ(ActiveCams(*rig), Numbers{1});
    EXPECT_EQ(rig->CurrentCam(), 4);
    rig->NormalCam();
    EXPECT_EQ(ActiveCams(*rig), Numbers{4});

    // The list-only operations leave the second cab view alone; the pantograph camera still
    // shows over it.
    rig->ToggleCam(3);
    rig->CabSwitch();
    rig->PantoCam();
    EXPECT_TRUE(rig->SecondCabView()->activeSelf());
    EXPECT_EQ(engine::Camera::Active(), rig->Cam(1)->GetComponent<engine::Camera>());

    rig->TurnoffCameras();
    EXPECT_TRUE(ActiveCams(*rig).empty());
}

TEST(CameraRig, FillingAndEmptyingNumbers) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    auto* c = GameObject::Create("C");

    // The list is laid out from number 7 upwards: a goes to 7, b to 8, and 9 stays empty.
    rig->FillCams({a, b});
    EXPECT_EQ(rig->Cam(7), a);
    EXPECT_EQ(rig->Cam(8), b);
    EXPECT_EQ(rig->Cam(9), nullptr);
    // The back camera has a fixed number, 6, just below the ones FillCams uses.
    rig->FillBackCam(c);
    EXPECT_EQ(rig->Cam(6), c);
    rig->FillCam(5, a);
    EXPECT_EQ(rig->Cam(5), a);
    // 100 is not a place in the list: it selects the second cab view, so the camera is stored
    // there.
    rig->FillCam(100, b);
    EXPECT_EQ(rig->SecondCabView(), b);

    // A number beyond the list grows it instead of writing past its end.
    rig->FillCams({a, b, c, a, b});
    // Five cameras starting at 7 end at 7 + 4 = 11.
    EXPECT_EQ(rig->Cam(11), b);

    // Clears just the four numbers 7 to 10, so the camera at 11 stays behind.
    rig->DefillCams();
    for (int number : {7, 8, 9, 10}) EXPECT_EQ(rig->Cam(number), nullptr) << number;
    EXPECT_EQ(rig->Cam(11), b);
    rig->DefillBackCam();
    EXPECT_EQ(rig->Cam(6), nullptr);

    // A destroyed camera reads as an empty number.
    rig->FillCam(2, c);
    // The entry is still in the list but now reads as null, so ToggleCam() ignores the number. No
    // camera was chosen earlier in this test, so the current one remains 0.
    engine::DestroyImmediate(c);
    rig->ToggleCam(2);
    EXPECT_EQ(rig->CurrentCam(), 0);
}

TEST(CameraRig, DoorCamerasSwitchOnlyToAFilledInactiveCamera) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);

    rig->LeftDoor_cam();  // nothing filled yet
    rig->RightDoor_cam();
    EXPECT_EQ(ActiveCams(*rig), Numbers{0});

    auto* right = GameObject::Create("Right");
    auto* left = GameObject::Create("Left");
    // Both have to be off, since a door button switches only to a camera that is not showing yet.
    right->SetActive(false);
    left->SetActive(false);
    // The right door is number 9 and the left door 10; each button looks at its own number only.
    rig->FillCam(9, right);
    rig->FillCam(10, left);
    rig->ToggleCam(9);
    EXPECT_EQ(ActiveCams(*rig), Numbers{9});
    rig->RightDoor_cam();  // already showing
    EXPECT_EQ(ActiveCams(*rig), Numbers{9});
    rig->LeftDoor_cam();
    EXPECT_EQ(ActiveCams(*rig), Numbers{10});
    // A second press must leave the view as it is and not toggle the camera off.
    rig->LeftDoor_cam();
    EXPECT_EQ(ActiveCams(*rig), Numbers{10});
    rig->RightDoor_cam();
    EXPECT_EQ(ActiveCams(*rig), Numbers{9});
}

TEST(CameraRig, CouplingRebuildsTheTrainTargetsLocomotiveFirst) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* first = Spawn(runtime, "coach.json", -20.0f);
    GameObject* second = Spawn(runtime, "coach.json", -40.0f);
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    // The list is empty until the first coupling: a locomotive standing alone is not listed, not
    // even as its own target.
    EXPECT_TRUE(rig->Targets.empty());

    CoupleBehind(loco, first);
    CoupleBehind(first, second);
    // Stops the test before the lines below index into a list that is too short.
    ASSERT_EQ(rig->Targets.size(), 3u);
    EXPECT_EQ(rig->Targets[0].Get(), loco->transform());
    EXPECT_EQ(rig->Targets[1].Get(), first->transform());
    EXPECT_EQ(rig->Targets[2].Get(), second->transform());
    EXPECT_EQ(rig->Locomotive(), loco->GetComponent<SplineBasedLocomotive>());

    // Decoupling is a change of make-up as well: the list shrinks with the train.
    loco->GetComponent<SplineBasedLocomotive>()->DecoupleLastWagon();
    ASSERT_EQ(rig->Targets.size(), 2u);
    loco->GetComponent<SplineBasedLocomotive>()->DecoupleFirstWagon();
    // With both coaches gone the locomotive itself stays listed, so after the first coupling the
    // size goes 3, 2, 1 and not down to 0.
    ASSERT_EQ(rig->Targets.size(), 1u);
    EXPECT_EQ(rig->Targets[0].Get(), loco->transform());
}

TEST(CameraRig, AnotherTrainsCouplingRebuildsFromTheRigsOwnLocomotive) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* coach = Spawn(runtime, "coach.json", -20.0f);
    GameObject* other = Spawn(runtime, "loco.json", 200.0f);
    GameObject* otherCoach = Spawn(runtime, "coach.json", 180.0f);
    runtime.Frame(kFrame);
    CoupleBehind(loco, coach);

    // The event is shared, so this coupling makes the first rig rebuild as well. It has to start
    // from its own locomotive and come out with its own coach again.
    CoupleBehind(other, otherCoach);
    cameraManager* rig = RigOf(loco);
    ASSERT_EQ(rig->Targets.size(), 2u);
    EXPECT_EQ(rig->Targets[1].Get(), coach->transform());
    ASSERT_EQ(RigOf(other)->Targets.size(), 2u);
    EXPECT_EQ(RigOf(other)->Targets[1].Get(), otherCoach->transform());
}

TEST(CameraRig, ARigWithoutALocomotiveKeepsItsTargets) {
    engine::Runtime runtime;
    auto* holder = GameObject::Create("Holder");
    auto* rigObject = GameObject::Create("Rig", holder->transform());
    auto* rig = rigObject->AddComponent<cameraManager>();
    auto* somewhere = GameObject::Create("Somewhere");
    // One target put in by hand, so that a rebuild which cleared the list without finding a
    // locomotive would show.
    rig->Targets = {somewhere->transform()};

    rig->UpdateTargets();  // a parent with no locomotive under it
    ASSERT_EQ(rig->Targets.size(), 1u);
    rigObject->transform()->SetParent(nullptr);
    rig->UpdateTargets();  // no parent at all
    EXPECT_EQ(rig->Targets.size(), 1u);

    // Subscribed only while active: a deactivated rig ignores the coupling event.
    rigObject->SetActive(false);
    // The event is static and can be raised with no train in the scene. After reactivation the rig
    // hears it again, but it finds no locomotive and keeps its one target.
    SplineBasedLocomotive::_couplingHappned.Invoke();
    rigObject->SetActive(true);
    SplineBasedLocomotive::_couplingHappned.Invoke();
    EXPECT_EQ(rig->Targets.size(), 1u);
}

TEST(CameraRig, OrbitCameraStepsAlongTheTrainAndStopsAtBothEnds) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* first = Spawn(runtime, "coach.json", -20.0f);
    GameObject* second = Spawn(runtime, "coach.json", -40.0f);
    // Composed before the first frame, as the mode controllers do: the rig finds its orbit camera.
    CoupleBehind(loco, first);
    CoupleBehind(first, second);
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    // The targets were there when the first frame ran, so the rig has already found its orbit
    // camera before any step.
    ASSERT_NE(rig->Orbit(), nullptr);
    EXPECT_EQ(rig->Orbit()->gameObject(), rig->Cam(0));

    // Target 0 is the locomotive, so the first step leads to the first coach.
    rig->incrementTarget();
    EXPECT_EQ(rig->CurrentTarget(), 1);
    EXPECT_EQ(Followed(*rig), first->transform());
    // Follow and LookAt have to change together, or the camera would travel with one vehicle while
    // pointing at another.
    EXPECT_EQ(rig->Orbit()->LookAt.Get(), first->transform());
    rig->incrementTarget();
    EXPECT_EQ(Followed(*rig), second->transform());

    rig->Orbit()->Follow = loco->transform();  // to see that the clamped step does not move it
    // The target is already 2, the last of three. The step has to be refused entirely: writing the
    // same target again would move Follow back to the second coach.
    rig->incrementTarget();
    EXPECT_EQ(rig->CurrentTarget(), 2);
    EXPECT_EQ(Followed(*rig), loco->transform());

    // Two steps lead from 2 back to 0, and the locomotive is followed again.
    rig->decrementTarget();
    rig->decrementTarget();
    EXPECT_EQ(rig->CurrentTarget(), 0);
    EXPECT_EQ(Followed(*rig), loco->transform());
    // The same trick at the front end: the second coach set by hand shows that a refused step
    // writes nothing.
    rig->Orbit()->Follow = second->transform();
    rig->decrementTarget();
    EXPECT_EQ(rig->CurrentTarget(), 0);
    EXPECT_EQ(Followed(*rig), second->transform());

    // The orbit camera places itself behind the vehicle it follows.
    rig->incrementTarget();
    // The step above moved the target from 0 to the first coach. A frame has to run before the
    // camera's position catches up, and the limit of 30 bounds only the distance, not the side the
    // camera is on.
    rig->ToggleCam(0);
    runtime.Frame(kFrame);
    EXPECT_LT(glm::distance(rig->Cam(0)->transform()->position(), first->transform()->position()), 30.0f);
}

TEST(CameraRig, OrbitCameraLeftUnsetWithoutTargetsIsFoundAtTheFirstStep) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* coach = Spawn(runtime, "coach.json", -20.0f);
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    // Nothing is coupled, so there were no targets in the first frame and the rig did not pick up
    // its orbit camera.
    EXPECT_EQ(rig->Orbit(), nullptr);

    // The mode controller hands the targets over after the first frame.
    rig->Targets = {loco->transform(), coach->transform()};
    // One call does both: it finds the orbit camera and then moves from target 0 to 1, the coach.
    rig->incrementTarget();
    ASSERT_NE(rig->Orbit(), nullptr);
    EXPECT_EQ(Followed(*rig), coach->transform());
}

TEST(CameraRig, AfterTheTrainShrinksTheOrbitCameraFollowsAVehicleOfTheTrain) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* first = Spawn(runtime, "coach.json", -20.0f);
    GameObject* second = Spawn(runtime, "coach.json", -40.0f);
    CoupleBehind(loco, first);
    CoupleBehind(first, second);
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    // Two steps put the camera on target 2, the coach that is about to leave the train.
    rig->incrementTarget();
    rig->incrementTarget();
    ASSERT_EQ(Followed(*rig), second->transform());

    loco->GetComponent<SplineBasedLocomotive>()->DecoupleLastWagon();
    // Index 2 does not exist in a list of two, so it is pulled back to 1. The camera has to move
    // with it without a further step, or it would stay with the decoupled coach.
    EXPECT_EQ(rig->CurrentTarget(), 1);
    EXPECT_EQ(Followed(*rig), first->transform()) << "the last vehicle left is followed at once";
    loco->GetComponent<SplineBasedLocomotive>()->DecoupleFirstWagon();
    EXPECT_EQ(rig->CurrentTarget(), 0);
    EXPECT_EQ(Followed(*rig), loco->transform());
    // Both ways the steps keep to the train.
    rig->incrementTarget();
    // With one target left, index 0 is both the first and the last, so a step either way stays on
    // the locomotive.
    EXPECT_EQ(Followed(*rig), loco->transform());
    rig->decrementTarget();
    EXPECT_EQ(rig->CurrentTarget(), 0);
    EXPECT_EQ(Followed(*rig), loco->transform());
}

TEST(CoachCameras, CoupledCoachFillsTheMiddleBackAndExtraCameras) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* coach = Spawn(runtime, "coach.json", -20.0f);
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    EXPECT_EQ(rig->Cam(7), nullptr);  // standing apart, it contributes nothing

    CoupleBehind(loco, coach);
    GameObject* set = Child(coach, "CoachCameras");
    // The next four are the coach's middle cameras in the order of its MiddleCoachCams list, from
    // 7 to 10.
    EXPECT_EQ(rig->Cam(7), Child(set, "RoofCamera"));
    EXPECT_EQ(rig->Cam(8), Child(set, "LeftSideCamera"));
    EXPECT_EQ(rig->Cam(9), Child(set, "RightDoorCamera"));
    EXPECT_EQ(rig->Cam(10), Child(set, "LeftDoorCamera"));
    // Two more components add to the same list: the last-coach one supplies number 6 and FillCam
    // number 5.
    EXPECT_EQ(rig->Cam(6), Child(set, "BackCamera"));
    EXPECT_EQ(rig->Cam(5), Child(set, "WindowCamera"));
    // Each of the three components looks up the rig for itself, so each has to arrive at the same
    // one.
    EXPECT_EQ(set->GetComponent<MiddleCoach_CM>()->Rig(), rig);
    EXPECT_EQ(set->GetComponent<LastCoach_CM>()->Rig(), rig);
    EXPECT_EQ(set->GetComponent<FillCam>()->Rig(), rig);

    // The coach's cameras then serve the rig like its own, doors included.
    rig->ToggleCam(9);
    EXPECT_TRUE(Child(set, "RightDoorCamera")->activeSelf());
    // The rig treats a coach's camera like its own, so this button has to turn off number 9 on the
    // coach as well as turn on number 10.
    rig->LeftDoor_cam();
    EXPECT_TRUE(Child(set, "LeftDoorCamera")->activeSelf());
    EXPECT_FALSE(Child(set, "RightDoorCamera")->activeSelf());
    EXPECT_EQ(engine::Camera::Active(), Child(set, "LeftDoorCamera")->GetComponent<engine::Camera>());

    // Contributions are only added: a decoupled coach leaves its cameras in the list.
    loco->GetComponent<SplineBasedLocomotive>()->DecoupleFirstWagon();
    EXPECT_EQ(rig->Cam(7), Child(set, "RoofCamera"));
}

// The back view is showing when another coach couples behind and takes camera 6 over: the view
// passes to the new back camera, and every switch afterwards turns the old one off as well.
TEST(CoachCameras, ANewLastCoachTakesTheBackViewOverAndSwitchingStillWorks) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* first = Spawn(runtime, "coach.json", -20.0f);
    GameObject* second = Spawn(runtime, "coach.json", -40.0f);
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    CoupleBehind(loco, first);
    GameObject* oldBack = Child(Child(first, "CoachCameras"), "BackCamera");
    // Checks the starting point: if another camera held number 6, the handover below would prove
    // nothing.
    ASSERT_EQ(rig->Cam(6), oldBack);
    rig->ToggleCam(6);
    ASSERT_TRUE(oldBack->activeSelf());

    // Replaces entry 6 while its camera is showing. The old camera has to be turned off at this
    // moment, because afterwards the list no longer refers to it.
    CoupleBehind(first, second);
    GameObject* newBack = Child(Child(second, "CoachCameras"), "BackCamera");
    ASSERT_EQ(rig->Cam(6), newBack);
    EXPECT_FALSE(oldBack->activeSelf());
    EXPECT_TRUE(newBack->activeSelf());
    for (int key : {1, 2, 3, 4}) {
        // ToggleCam() ignores an empty number, which would leave the back view showing and fail
        // the checks below for the wrong reason.
        if (!rig->Cam(key)) continue;
        rig->ToggleCam(key);
        EXPECT_EQ(ActiveCams(*rig).size(), 1u) << "camera " << key;
        // ActiveCams looks only at listed cameras, and the old back camera has left the list, so
        // it needs a check of its own.
        EXPECT_FALSE(oldBack->activeSelf()) << "camera " << key;
        EXPECT_FALSE(newBack->activeSelf()) << "camera " << key;
    }
}

TEST(CoachCameras, CouplingThroughTheCouplerVolumesFillsCamerasSevenToTen) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    // The coach's front coupler (10 m ahead of its centre) meets the locomotive's rear one (9 m
    // behind the locomotive's centre).
    GameObject* coach = Spawn(runtime, "coach.json", -19.0f);
    // Nothing calls Connect() here; the couplers have to meet while frames run. The coach's front
    // coupler is at -19 + 10 = -9, exactly where the locomotive's rear one is.
    runtime.RunFrames(5, kFrame);

    ASSERT_TRUE(coach->GetComponent<SplineBasedWagon>()->IsConected());
    cameraManager* rig = RigOf(loco);
    GameObject* set = Child(coach, "CoachCameras");
    const auto& middle = set->GetComponent<MiddleCoach_CM>()->MiddleCoachCams;
    ASSERT_EQ(middle.size(), 4u);
    // Entry i of the coach's list goes to number 7 + i, so the last one, i = 3, is camera 10.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig->Cam(7 + i), middle[i].Get()) << 7 + i;
    ASSERT_EQ(rig->Targets.size(), 2u);
}

TEST(CoachCameras, SecondCabViewFromACoach) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* coach = Spawn(runtime, "coach.json", -20.0f);
    auto* fill = Child(coach, "CoachCameras")->GetComponent<FillCam>();
    // Set before the vehicles couple, since the number decides where the coach's camera goes: 100
    // sends it to the second cab view in place of a list entry.
    fill->CamId = 100;
    runtime.Frame(kFrame);
    cameraManager* rig = RigOf(loco);
    // Kept so that the test can show the rig's own view was replaced and not merely present.
    GameObject* ownCab2 = rig->SecondCabView();

    CoupleBehind(loco, coach);
    EXPECT_EQ(rig->SecondCabView(), fill->_Cam.Get());
    EXPECT_NE(rig->SecondCabView(), ownCab2);
    EXPECT_EQ(rig->Cam(5), nullptr);  // no list entry was touched
}

TEST(CoachCameras, CoachPantographIsDrivenFromTheCab) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* coach = Spawn(runtime, "coach.json", -20.0f);
    auto* coachPanto = GameObject::Create("CoachPantograph", coach->transform())->AddComponent<engine::Animator>();
    // The animator has to be set before coupling, because that is when the coach offers it to the
    // cab.
    Child(coach, "CoachCameras")->GetComponent<FillCam>()->PantoAnimator = coachPanto;
    CoupleBehind(loco, coach);  // composed before the first frame
    runtime.Frame(kFrame);

    auto* cab = loco->GetComponentInChildren<MyAnimationController>();
    // The coach's pantograph takes the place of the locomotive's own in the controller, so the cab
    // button now moves the one on the coach.
    EXPECT_EQ(cab->pantograph.Get(), coachPanto);
    cab->TogglePanto();
    EXPECT_TRUE(coachPanto->GetBool("panto"));
}

TEST(CoachCameras, UncoupledCoachKeepsItsPantographToItself) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "loco.json");
    GameObject* coach = Spawn(runtime, "coach.json", -20.0f);
    auto* coachPanto = GameObject::Create("CoachPantograph", coach->transform())->AddComponent<engine::Animator>();
    Child(coach, "CoachCameras")->GetComponent<FillCam>()->PantoAnimator = coachPanto;
    runtime.Frame(kFrame);
    auto* cab = loco->GetComponentInChildren<MyAnimationController>();
    // Having a PantoAnimator is not enough: without a coupling the controller keeps the pantograph
    // of its own cab rig.
    EXPECT_EQ(cab->pantograph.Get(), Child(loco, "CabRig/Pantograph")->GetComponent<engine::Animator>());
}

// The vehicle templates with the rig and the camera set placed as children, as the shipped
// templates carry them.
TEST(CoachCameras, ShippedVehiclesWithTheirSets) {
    engine::Runtime runtime;
    GameObject* loco = Spawn(runtime, "shipped_locomotive.json");
    // Coach couplers 11 m from the centre, the locomotive's rear one 9 m: touching at 20 m.
    GameObject* coach = Spawn(runtime, "shipped_coach.json", -20.0f);
    // The coupling comes from the couplers meeting, as with the small fixtures, so a few frames
    // have to pass before the train is complete.
    runtime.RunFrames(5, kFrame);

    auto* locomotive = loco->GetComponent<SplineBasedLocomotive>();
    ASSERT_NE(locomotive, nullptr);
    ASSERT_TRUE(coach->GetComponent<SplineBasedWagon>()->IsConected());
    cameraManager* rig = RigOf(loco);
    ASSERT_NE(rig, nullptr);
    // Numbers 5 to 10 are the ones a coupled coach fills, so an empty one would mean that a part
    // of its camera set was not connected.
    for (int number = 5; number <= 10; ++number) EXPECT_NE(rig->Cam(number), nullptr) << number;
    ASSERT_EQ(rig->Targets.size(), 2u);
    EXPECT_EQ(rig->Targets[1].Get(), coach->transform());
    EXPECT_EQ(locomotive->WheelsSFX()->clip, "rolling_band_0");
    EXPECT_EQ(coach->GetComponent<SplineBasedWagon>()->WheelsSFX()->clip, "rolling_band_0");
    // Asks only that some pantograph is wired; it may be the locomotive's own or one handed over
    // by the coach.
    EXPECT_NE(loco->GetComponentInChildren<MyAnimationController>()->pantograph.Get(), nullptr);
}
