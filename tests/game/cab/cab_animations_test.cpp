/*
 * Presses the cab's buttons through MyAnimationController and reads the effect from the parts they
 * drive: the animators' "wipe" and "panto" parameters, the horn's play count and the marker
 * lights' active flag. The controller keeps the wiping and pantograph states itself, so they can
 * be checked against the animators or without them. Each test creates its Runtime before the
 * objects. Activating the locomotive is the point at which the controller writes its pantograph
 * state to the animator, so the order of wiring and activation matters.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/MyAnimationController.h"

using engine::Animator;
using engine::AudioSource;
using engine::GameObject;

namespace {

// A cab with two wipers, a pantograph, a second horn and the white marker lights, wired while the
// locomotive is inactive so that activation sees the fields as an editor would leave them.
struct Cab {
    GameObject* loco = GameObject::Create("Loco");
    MyAnimationController* cab = nullptr;
    Animator* wiperLeft = nullptr;
    Animator* wiperRight = nullptr;
    Animator* panto = nullptr;
    AudioSource* horn = nullptr;
    GameObject* markers = nullptr;

    Cab() {
        loco->SetActive(false);
        cab = loco->AddComponent<MyAnimationController>();
        wiperLeft = GameObject::Create("WiperLeft", loco->transform())->AddComponent<Animator>();
        wiperRight = GameObject::Create("WiperRight", loco->transform())->AddComponent<Animator>();
        panto = GameObject::Create("Pantograph", loco->transform())->AddComponent<Animator>();
        horn = GameObject::Create("Horn2", loco->transform())->AddComponent<AudioSource>();
        markers = GameObject::Create("MarkerLightsWhite", loco->transform());
        markers->AddComponent<engine::Light>();
        // Starts the lights off, so the first press turns them on.
        markers->SetActive(false);
        cab->wipers = {wiperLeft, wiperRight};
        cab->pantograph = panto;
        cab->SecondHorn = horn;
        cab->MarkerLight_White = markers;
        // Has to come last: activation writes the pantograph state to the animator, and a
        // pantograph assigned afterwards would miss that write.
        loco->SetActive(true);
    }
};

}  // namespace

TEST(CabAnimations, WipersRunTogetherAndStopOnTheSecondPress) {
    engine::Runtime runtime;
    Cab c;
    c.cab->ToggleWipers();
    EXPECT_TRUE(c.wiperLeft->GetBool("wipe"));
    EXPECT_TRUE(c.wiperRight->GetBool("wipe"));
    c.cab->ToggleWipers();
    EXPECT_FALSE(c.wiperLeft->GetBool("wipe"));
    EXPECT_FALSE(c.wiperRight->GetBool("wipe"));
    // The controller's own flag has to agree with the animators, because the next press goes by
    // it.
    EXPECT_FALSE(c.cab->IsWiping());
}

TEST(CabAnimations, MissingPartsMakeTheirButtonsDoNothing) {
    engine::Runtime runtime;
    auto* loco = GameObject::Create("Loco");
    auto* cab = loco->AddComponent<MyAnimationController>();
    cab->ToggleWipers();
    cab->TogglePanto();
    cab->Honk2();
    cab->ToggleMarkerLights_white();
    EXPECT_TRUE(cab->IsWiping()) << "an empty wiper list still flips the wiping state";
    // Unlike the wiping state, the pantograph state does not flip when there is no animator to
    // move.
    EXPECT_FALSE(cab->PantoRaised());

    // A wiper list with a hole: the wipers that are there still run.
    auto* wiper = GameObject::Create("Wiper", loco->transform())->AddComponent<Animator>();
    cab->wipers = {nullptr, wiper};
    // The press with the empty list left the wiping state on, so this press turns it off and only
    // the next one starts the wiper. The null entry must be skipped both times.
    cab->ToggleWipers();
    EXPECT_FALSE(cab->IsWiping());
    cab->ToggleWipers();
    EXPECT_TRUE(wiper->GetBool("wipe"));
}

TEST(CabAnimations, PantographRaisesAndLowers) {
    engine::Runtime runtime;
    Cab c;
    c.cab->TogglePanto();
    EXPECT_TRUE(c.panto->GetBool("panto"));
    EXPECT_TRUE(c.cab->PantoRaised());
    c.cab->TogglePanto();
    EXPECT_FALSE(c.panto->GetBool("panto"));
}

TEST(CabAnimations, ReactivatedLocomotiveShowsThePantographAsLastSet) {
    engine::Runtime runtime;
    Cab c;
    c.cab->TogglePanto();
    c.loco->SetActive(false);
    c.panto->SetBool("panto", false);  // what a state machine reset on deactivation would leave
    c.loco->SetActive(true);
    // The raised state is kept in the controller and written again on activation, which replaces
    // the false set by hand above.
    EXPECT_TRUE(c.panto->GetBool("panto"));
}

TEST(CabAnimations, ActivationOverridesTheAnimatorDefault) {
    engine::Runtime runtime;
    auto* loco = GameObject::Create("Loco");
    loco->SetActive(false);
    auto* cab = loco->AddComponent<MyAnimationController>();
    auto* panto = GameObject::Create("Pantograph", loco->transform())->AddComponent<Animator>();
    // Makes the animator start raised by itself, so a lowered pantograph after activation can only
    // come from the controller.
    panto->initialParameters = {{"panto", true}};
    cab->pantograph = panto;
    loco->SetActive(true);
    // The pantograph starts lowered, whatever the animator's own default.
    EXPECT_FALSE(panto->GetBool("panto"));
}

TEST(CabAnimations, SecondHornPlaysOncePerSounding) {
    engine::Runtime runtime;
    Cab c;
    c.cab->Honk2();
    // Comes while the clip is still playing, so it must not start it again: the count stays at 1.
    c.cab->Honk2();
    EXPECT_TRUE(c.horn->isPlaying());
    EXPECT_EQ(c.horn->playCount(), 1);
    c.horn->MarkFinished();  // the clip has ended
    // With the source stopped, the press counts as a new sounding and the count goes from 1 to 2.
    c.cab->Honk2();
    EXPECT_EQ(c.horn->playCount(), 2);
}

TEST(CabAnimations, MarkerLightsToggleByActivation) {
    engine::Runtime runtime;
    Cab c;
    c.cab->ToggleMarkerLights_white();
    // Reads the object's own flag, which the helper left off: the first press gives true and the
    // second false.
    EXPECT_TRUE(c.markers->activeSelf());
    c.cab->ToggleMarkerLights_white();
    EXPECT_FALSE(c.markers->activeSelf());
}
