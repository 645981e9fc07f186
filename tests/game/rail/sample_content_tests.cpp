/*
 * Tests the shipped content through the engine's own loading path, going from single templates to
 * a complete run. The first tests load JSON templates and a train profile, instantiate copies, and
 * check their components or drive them as one train on a straight piece. The sample scene is then
 * run in two ways: as a separate process whose console output is compared line by line, and inside
 * the test with frames stepped by hand so that speeds, coupling and the end of the route can be
 * observed. The expected numbers mirror values in the content files, so retuning a template or the
 * scene means updating them here.
 */
#include <cmath>
// The shipped vehicle templates, the sample train profile and the sample scene, loaded and run as
// the game loads and runs them.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/asset_database.h"
#include "engine/content/instantiate.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/progress/TrainProfile.h"
#include "game/rail/ScriptedThrottle.h"
#include "tests/game/rail/train_fixture.h"
#include "tests/support/scoped_test_stores.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace train_test;

// A load failure is recorded but does not stop the test, and the root is returned regardless, so
// callers must check it for null. The result is the template itself; tests instantiate it and
// examine the copy.
engine::GameObject* Template(engine::Runtime& runtime, const std::string& path) {
    engine::LoadResult result;
    engine::GameObject* root = runtime.assets().LoadTemplate(path, result);
    EXPECT_TRUE(result.ok()) << result.error;
    return root;
}

// Components that later lines dereference are checked with ASSERT, plain values with EXPECT. A
// failed ASSERT ends the whole test, so the remaining templates are then not examined; the path in
// the message tells which one stopped it.
TEST(VehicleTemplates, CarryTheirVehicleCouplersAndTags) {
    engine::Runtime runtime;
    // The length in metres is used twice: as the distance between the couplers and, for wagons, as
    // the following offset. Both kinds of wagon share the tag "Coach".
    struct Case {
        const char* path;
        const char* tag;
        float length;
    };
    const Case cases[] = {
        {"templates/vehicles/locomotive.json", "Train", 18.0f},
        {"templates/vehicles/passenger_coach.json", "Coach", 22.0f},
        {"templates/vehicles/freight_wagon.json", "Coach", 14.0f},
    };
    for (const auto& c : cases) {
        engine::GameObject* root = Template(runtime, c.path);
        ASSERT_NE(root, nullptr) << c.path;
        engine::GameObject* copy = engine::Instantiate(root, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        EXPECT_EQ(copy->tag, c.tag) << c.path;
        auto* vehicle = copy->GetComponent<IRailwayVehicle>();
        ASSERT_NE(vehicle, nullptr) << c.path;
        EXPECT_FLOAT_EQ(vehicle->CouplersDistance(), c.length) << c.path;
        EXPECT_EQ(vehicle->Wheels().size(), 4u) << c.path;
        EXPECT_NE(vehicle->WheelsSFX(), nullptr) << c.path;
        EXPECT_FALSE(vehicle->ExternalLights().empty()) << c.path;
        EXPECT_FALSE(vehicle->InternalLights().empty()) << c.path;
        const auto couplers = copy->GetComponentsInChildren<SplineBasedTrainCarCoupler>();
        ASSERT_EQ(couplers.size(), 2u) << c.path;
        engine::Transform* frame = copy->transform()->Find("Frame");
        ASSERT_NE(frame, nullptr) << c.path;
        auto* frameMesh = frame->gameObject()->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(frameMesh, nullptr) << c.path;
        // Half the frame's depth is its end only if the frame is centred on the vehicle's origin,
        // which this comparison takes for granted.
        const float frameEnd = frameMesh->size.z * 0.5f;
        for (auto* coupler : couplers) {
            auto* volume = coupler->GetComponent<engine::BoxCollider>();
            ASSERT_NE(volume, nullptr) << c.path;
            EXPECT_TRUE(volume->isTrigger) << c.path;
            // The coupler block sits on the buffer beam rather than floating in front of it.
            auto* block = coupler->GetComponent<engine::MeshRenderer>();
            ASSERT_NE(block, nullptr) << c.path;
            // The absolute value folds front and back couplers onto one side, so one comparison
            // serves both. A block centred 9.0 m out and 0.4 m deep, for instance, has its inner
            // face at 8.8 m, which must not lie beyond the frame's end.
            const float innerFace =
                std::abs(coupler->transform()->localPosition.z + block->offset.z) - block->size.z * 0.5f;
            EXPECT_LE(innerFace, frameEnd) << c.path << " " << coupler->gameObject()->name;
        }
        for (const auto& wheel : vehicle->Wheels()) {
            ASSERT_TRUE(wheel) << c.path;
            // The wheels stand on the rail tops, 0.32 m above the track points.
            EXPECT_NEAR(wheel->transform()->localPosition.y - wheel->radius, 0.32f, 1e-4f) << c.path;
        }
        // The component found, not the path, selects the branch, so a template with no locomotive
        // component must prove to be a wagon.
        if (auto* loco = copy->GetComponent<SplineBasedLocomotive>()) {
            // Half of the locomotive's 18 m, measured from its centre to its back coupler, whereas
            // a wagon's following offset below is its full length.
            EXPECT_FLOAT_EQ(loco->followersOffset, 9.0f);
            EXPECT_NE(loco->EngineSFX(), nullptr);
            EXPECT_NE(loco->HornSFX(), nullptr);
            EXPECT_NE(loco->BellSFX(), nullptr);
            EXPECT_NE(loco->BrakesSFX(), nullptr);
            EXPECT_NE(loco->SmokeParticles(), nullptr);
            EXPECT_EQ(loco->BrakingSparksParticles().size(), 2u);
            EXPECT_NE(loco->BellAnimator(), nullptr);
            EXPECT_EQ(loco->EngineSFX()->clip, "engine_diesel");
            EXPECT_EQ(loco->HornSFX()->clip, "horn");
            EXPECT_EQ(loco->BellSFX()->clip, "bell");
            // The copy's references point into the copy, not at the template.
            EXPECT_EQ(loco->EngineSFX()->gameObject()->transform()->root(), copy->transform());
        } else {
            auto* wagon = copy->GetComponent<SplineBasedWagon>();
            ASSERT_NE(wagon, nullptr);
            EXPECT_FLOAT_EQ(wagon->followingOffset, c.length);
            ASSERT_NE(wagon->WagonConnectionSFX(), nullptr);
            EXPECT_EQ(wagon->WagonConnectionSFX()->clip, "coupling_clank");
        }
    }
}

TEST(VehicleTemplates, AComposedSampleTrainStandsCouplerToCouplerAndRunsWithoutCouplingItself) {
    engine::Runtime runtime;
    engine::LoadResult result;
    auto* profile = runtime.assets().LoadData<TrainProfile>("data/profiles/sample_train.json", result);
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->name, "Sample Train");
    // The reference must be set before Get() is handed to Instantiate below.
    ASSERT_TRUE(profile->locomotiveTemplate);
    ASSERT_EQ(profile->wagonsTemplates.size(), 3u);

    // Composed as train composition does it.
    Spline* piece = StraightPiece("Main", {0, 0, 0}, {0, 0, 600});
    const Route route = PreparedRoute("Main", {piece});
    // The vehicles all start at the origin, on top of each other; CalculateWagonsPositions is what
    // spreads them along the route, so it comes after the route and the wagons have been given.
    auto* locoObject = engine::Instantiate(profile->locomotiveTemplate.Get(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    std::vector<engine::GameObject*> wagons;
    for (const auto& t : profile->wagonsTemplates)
        wagons.push_back(engine::Instantiate(t.Get(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0)));
    auto* loco = locoObject->GetComponent<SplineBasedLocomotive>();
    ASSERT_NE(loco, nullptr);
    loco->AssignRoute(route, 0.6f);
    loco->RemoveAllWagons();
    loco->AddWagons(wagons);
    loco->CalculateWagonsPositions();

    // Each wagon's front coupler stands on the back coupler of the vehicle before it.
    std::vector<engine::GameObject*> train{locoObject};
    train.insert(train.end(), wagons.begin(), wagons.end());
    // A vehicle lacking the wanted coupler yields a point absurdly far away, so a coupler missing
    // on one side of a joint fails the distance check instead of crashing.
    auto couplerOf = [](engine::GameObject* vehicle, bool back) -> glm::vec3 {
        for (auto* c : vehicle->GetComponentsInChildren<SplineBasedTrainCarCoupler>())
            if (c->IsBackJoint() == back) return c->transform()->position();
        return glm::vec3(1e9f);
    };
    for (std::size_t k = 1; k < train.size(); ++k) {
        EXPECT_LT(glm::distance(couplerOf(train[k - 1], true), couplerOf(train[k], false)), 0.1f) << "vehicle " << k;
    }

    // Created before the first frame so that couplings during the run are counted. The joined
    // couplers stand within 0.1 m of each other and carry trigger volumes, yet must not be
    // reported as new couplings.
    MakeUpEvents events;
    loco->SetAcceleration(1.0f);
    RunSeconds(runtime, 10.0);
    EXPECT_EQ(events.coupled, 0);
    EXPECT_EQ(loco->linkedFollowers.size(), 3u);
    // Ten seconds at 5 km/h a second gives 50 km/h, still below the top speed of 90. The train
    // covers about 69 m meanwhile, a small part of the 600 m piece.
    EXPECT_NEAR(loco->Speed_KPH(), 50.0f, 0.01f);
}

// The sample scene, headless, exactly as `railduty run content/scenes/sample.json --frames 1800`
// runs it: the scene holds behaviours of every part of the game, so the game itself runs it.
struct RunOutput {
    // Stays -1 if the process could not be started; otherwise it is the raw value from pclose,
    // which is 0 only for a normal exit with code 0.
    int status = -1;
    std::vector<std::string> lines;  // standard output: the information lines
    std::string errors;              // standard error: the error lines
};

// Runs the built game through the shell and collects both output streams. popen carries only
// standard output, so standard error goes to a file in the temporary directory, which also holds
// the game's data.
RunOutput RunGame(const std::string& arguments) {
    RunOutput out;
    const test_support::TempDir dir("sample-run");
    const std::string errorsFile = (dir / "errors.txt").string();
    const std::string command = std::string("\"") + RAILDUTY_APP_PATH + "\" " + arguments + " --data-dir \"" +
                                (dir / "data").string() + "\" 2>\"" + errorsFile + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    std::string line;
    // fgets delivers at most 511 characters at a time, so a long line arrives in pieces and is
    // joined until its newline appears.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            out.lines.push_back(line);
            line.clear();
        }
    }
    // pclose waits for the process to finish, so the error file is complete before it is read.
    out.status = pclose(pipe);
    if (FILE* errors = std::fopen(errorsFile.c_str(), "r")) {
        while (std::fgets(buffer, sizeof buffer, errors)) out.errors += buffer;
        std::fclose(errors);
    }
    return out;
}

TEST(SampleScene, RunsQuietlyOnThePlayersConsole) {
    const RunOutput run = RunGame("run content/scenes/sample.json --frames 1800");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.errors.empty()) << run.errors;
    // The game's own lines and the run's summary; the scripted driver and the timers say nothing.
    const std::vector<std::string> expected{"Railduty Ads Initializing.", "Adapter HouseAdapter is Ready",
                                            "ran 1800 frames (30.00 s of game time)"};
    // Comparing the whole list makes an extra, missing or reordered line fail.
    EXPECT_EQ(run.lines, expected);
}

TEST(SampleScene, DrivesRoundTheRouteCouplesTheStandingWagonAndReachesTheEnd) {
    // Declared before the runtime and therefore destroyed after it, so the test stores outlive
    // whatever the runtime still does while shutting down.
    test_support::ScopedTestStores stores;
    engine::Runtime runtime;
    // In place before the scene loads, so errors logged during loading count in the final check
    // too.
    engine::LogRecorder log;
    const engine::LoadResult loaded = runtime.sceneManager().LoadSceneFileNow("content/scenes/sample.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    engine::GameObject* driver = engine::GameObject::Find("Driver");
    ASSERT_NE(driver, nullptr);
    SplineBasedLocomotive* loco = driver->GetComponent<ScriptedThrottle>()->locomotive.Get();
    ASSERT_NE(loco, nullptr);
    int ends = 0;
    double endAt = 0, coupledAt = 0;
    // The listener writes to these locals by reference, so the frames must be run while they are
    // in scope.
    loco->OnReachedEndOfRoute().AddListener([&] {
        ++ends;
        endAt = engine::Time::timeAsDouble();
    });

    // The speed at each whole second: climbing at the template's 5 km/h a second to its 90 km/h.
    std::vector<long> speeds;
    for (int frame = 1; frame <= 1800; ++frame) {
        runtime.Frame(1.0 / 60.0);
        // Zero can mean "not yet" because the first frame already gives 1/60. Two followers show
        // that the standing wagon has joined, and only the first such frame is kept.
        if (coupledAt == 0 && loco->linkedFollowers.size() == 2) coupledAt = frame / 60.0;
        if (frame % 60 == 0) speeds.push_back(std::lround(loco->Speed_KPH()));
    }
    // Index 0 holds the speed after frame 60, hence second - 1. Eighteen seconds at 5 km/h reach
    // 90; the tolerance of 1 allows for rounding to whole numbers.
    for (int second = 1; second <= 18; ++second) EXPECT_NEAR(speeds[second - 1], 5 * second, 1) << "second " << second;
    EXPECT_EQ(speeds[19], 90);
    EXPECT_EQ(speeds.back(), 0);  // stopped at the end of the line
    // The standing wagon is met at about 16 s, the end of the route at about 27 s.
    EXPECT_GE(coupledAt, 12.0);
    EXPECT_LE(coupledAt, 20.0);
    EXPECT_EQ(ends, 1);
    EXPECT_GT(endAt, coupledAt);
    EXPECT_LT(endAt, 30.0);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
