/*
 * Checks trigger callbacks, collider shapes and ray casts through game objects and a running
 * Runtime, rather than on the physics world directly. Scene sets up a trigger "board" and a solid
 * "train", and its Step runs one frame and returns the journal lines that remain after filtering.
 * Tests write localPosition between steps and compare the lines, order included. Anything that
 * journals lifecycle lines between steps has to be followed by TakeJournal, or those lines show up
 * in the next Step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/media/media.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/runtime.h"
#include "tests/engine/core/recorder.h"

using engine::GameObject;
using Lines = std::vector<std::string>;

namespace {

constexpr double kFixed = 0.02;  // one frame, one fixed step

// The runtime is the first member, so it exists before the constructor creates objects and is
// destroyed after the other members.
struct Scene {
    engine::Runtime runtime;
    GameObject* board = nullptr;
    GameObject* train = nullptr;
    engine::BoxCollider* trainCollider = nullptr;

    Scene() {
        board = GameObject::Create("board");
        auto* volume = board->AddComponent<engine::BoxCollider>();
        volume->isTrigger = true;
        // The board reaches from -1 to 1 on x and the train is 3 long, so they meet while the
        // train's x lies within 2.5 of the board's. The start at -10 is clear of it.
        volume->size = {2, 2, 2};
        test::AddRecorder(board, "board");
        train = GameObject::Create("train");
        train->tag = "Train";
        train->transform()->localPosition = {-10, 0, 0};
        trainCollider = train->AddComponent<engine::BoxCollider>();
        trainCollider->size = {3, 1, 1};
        // Drops the lines the setup journalled, so the first Step starts from an empty journal.
        test::TakeJournal();
    }
    // Filters by substring over the whole line, so an object name or label containing "Update" or
    // "Start" would vanish as well. Awake, OnEnable, OnDisable and OnDestroy lines are kept.
    Lines Step() {
        runtime.Frame(kFixed);
        Lines triggerLines;
        for (const auto& line : test::TakeJournal())
            if (line.find("Update") == std::string::npos && line.find("Start") == std::string::npos)
                triggerLines.push_back(line);
        return triggerLines;
    }
};

}  // namespace

TEST(Triggers, EnterThenStayOnTheFirstStepStayOnEveryStepExitWhenContactEnds) {
    Scene s;
    EXPECT_TRUE(s.Step().empty());
    s.train->transform()->localPosition = {0, 0, 0};
    EXPECT_EQ(s.Step(), (Lines{"board.Enter:train", "board.Stay:train"}));
    EXPECT_EQ(s.Step(), (Lines{"board.Stay:train"}));
    // At x = 1 the train covers -0.5 to 2.5 and still overlaps the board, so a move inside the
    // volume brings no second Enter.
    s.train->transform()->localPosition = {1, 0, 0};
    EXPECT_EQ(s.Step(), (Lines{"board.Stay:train"}));
    s.train->transform()->localPosition = {10, 0, 0};
    EXPECT_EQ(s.Step(), (Lines{"board.Exit:train"}));
    EXPECT_TRUE(s.Step().empty());
}

TEST(Triggers, ExitArrivesWhenAColliderIsDisabledOrItsObjectDeactivatedInsideTheVolume) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> leave;
    };
    const Case cases[] = {
        {"collider disabled", [](Scene& s) { s.trainCollider->SetEnabled(false); }},
        {"object deactivated", [](Scene& s) { s.train->SetActive(false); }},
    };
    for (const Case& c : cases) {
        Scene s;
        s.train->transform()->localPosition = {0, 0, 0};
        // Makes the contact that the case then ends; its Enter and Stay lines are not needed.
        s.Step();
        c.leave(s);
        EXPECT_EQ(s.Step(), (Lines{"board.Exit:train"})) << c.what;
        // Exit comes once; the step after it is silent.
        EXPECT_TRUE(s.Step().empty()) << c.what;
    }
}

TEST(Triggers, BothObjectsOfAPairHearAndTwoSolidsAreIgnored) {
    Scene s;
    test::AddRecorder(s.train, "train");
    test::TakeJournal();
    s.train->transform()->localPosition = {0, 0, 0};
    const Lines lines = s.Step();
    EXPECT_EQ(lines, (Lines{"board.Enter:train", "train.Enter:board", "board.Stay:train", "train.Stay:board"}));

    auto* wall = GameObject::Create("wall");
    wall->AddComponent<engine::BoxCollider>();
    test::AddRecorder(wall, "wall");
    test::TakeJournal();
    // The wall stands in the board's volume too: the board hears it, the train and the wall do not.
    for (const auto& line : s.Step()) {
        // rfind with position 0 tests for a prefix: the listener's label stands before the dot and
        // the other object's name after the colon.
        EXPECT_FALSE(line.rfind("wall.", 0) == 0 && line.find(":train") != std::string::npos) << line;
        EXPECT_FALSE(line.rfind("train.", 0) == 0 && line.find(":wall") != std::string::npos) << line;
    }
}

// The dispatch keeps, per collider, the list of components that take trigger callbacks: a
// component added or removed during a contact must be heard, or no longer heard, from the next
// event on.
TEST(Triggers, ComponentsAddedOrRemovedDuringAContactHearFromTheNextEventOn) {
    Scene s;
    s.train->transform()->localPosition = {0, 0, 0};
    s.Step();
    // Added straight to an active object, so its first lines carry the default label; they are
    // dropped below before the comparison.
    auto* late = s.board->AddComponent<test::Recorder>();
    late->label = "late";
    test::TakeJournal();
    EXPECT_EQ(s.Step(), (Lines{"board.Stay:train", "late.Stay:train"}));

    // GetComponent returns the earlier recorder, labelled "board"; the lines left afterwards come
    // from "late" alone.
    engine::DestroyImmediate(s.board->GetComponent<test::Recorder>());
    test::TakeJournal();
    EXPECT_EQ(s.Step(), (Lines{"late.Stay:train"}));

    // A component without trigger callbacks of its own changes nothing.
    s.board->AddComponent<engine::Light>();
    EXPECT_EQ(s.Step(), (Lines{"late.Stay:train"}));
    s.train->transform()->localPosition = {10, 0, 0};
    EXPECT_EQ(s.Step(), (Lines{"late.Exit:train"}));
}

// A collider's world shape comes from one walk up its parents; it must be the shape the
// Transform's own world getters give, to the bit, through moved, turned and scaled parents.
TEST(Triggers, AColliderOnANestedObjectHasTheShapeOfItsWorldTransform) {
    engine::Runtime runtime;
    auto* top = GameObject::Create("top");
    top->transform()->localPosition = {3.1f, -2.0f, 7.7f};
    top->transform()->localRotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
    top->transform()->localScale = {1.5f, 0.5f, 2.0f};
    auto* middle = GameObject::Create("middle", top->transform());
    middle->transform()->localPosition = {-1.3f, 0.4f, 11.0f};
    middle->transform()->localRotation = glm::angleAxis(-0.3f, glm::vec3(1.0f, 0.0f, 0.0f));
    auto* leaf = GameObject::Create("leaf", middle->transform());
    leaf->transform()->localPosition = {0.25f, 1.05f, -9.0f};
    // The negative x scale mirrors the leaf, which is why the expected extents and radius below
    // take absolute values.
    leaf->transform()->localScale = {-1.0f, 2.0f, 1.0f};
    auto* box = leaf->AddComponent<engine::BoxCollider>();
    box->center = {0.1f, 0.2f, 0.3f};
    box->size = {0.8f, 0.6f, 0.4f};
    auto* ball = leaf->AddComponent<engine::SphereCollider>();
    ball->center = {-0.5f, 0.0f, 1.0f};
    ball->radius = 0.7f;

    const engine::Transform* t = leaf->transform();
    // std::get throws if the shape holds the other alternative, so the kind of shape is checked
    // here as well.
    const auto shape = std::get<engine::physics::OrientedBox>(box->WorldShape());
    EXPECT_EQ(shape.center, t->TransformPoint(box->center));
    EXPECT_EQ(shape.rotation, t->rotation());
    EXPECT_EQ(shape.halfExtents, glm::abs(box->size * t->lossyScale()) * 0.5f);
    const auto sphere = std::get<engine::physics::Sphere>(ball->WorldShape());
    EXPECT_EQ(sphere.center, t->TransformPoint(ball->center));
    const glm::vec3 scale = glm::abs(t->lossyScale());
    // A sphere cannot be stretched, so its radius follows the largest of the three axis scales.
    EXPECT_EQ(sphere.radius, 0.7f * std::max({scale.x, scale.y, scale.z}));
}

TEST(Triggers, FixedStepsStopWithTheClock) {
    Scene s;
    s.train->transform()->localPosition = {0, 0, 0};
    engine::Time::SetTimeScale(0);
    // The objects already overlap, so the silence can only come from the stopped fixed step; the
    // same scene reports as soon as the scale is 1 again.
    EXPECT_TRUE(s.Step().empty());
    engine::Time::SetTimeScale(1);
    EXPECT_FALSE(s.Step().empty());
}

TEST(Raycast, FindsTheNearestColliderAndSkipsTheIgnoreLayer) {
    engine::Runtime runtime;
    auto* ground = GameObject::Create("ground");
    ground->AddComponent<engine::BoxCollider>()->size = {100, 1, 100};
    // With a height of 1 and its centre at -0.5, the ground's top face lies at y = 0, where the
    // hit is expected.
    ground->transform()->localPosition = {0, -0.5f, 0};
    auto* track = GameObject::Create("track");
    // The track hangs at y = 2 in the ray's path and would be the nearer hit without this layer.
    track->layer = engine::layers::IgnoreRaycast;
    track->transform()->localPosition = {0, 2, 0};
    track->AddComponent<engine::BoxCollider>();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), ground);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
    // x = 200 is beyond the ground's edge at 50, so nothing lies below.
    EXPECT_FALSE(engine::Physics::Raycast({200, 10, 0}, {0, -1, 0}, hit));
}
