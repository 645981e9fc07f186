/*
 * Drives a custom journey as a chain of trips with one train. Start reads the stored choices,
 * checks them and starts the coroutine that shows the first level root, composes the train on that
 * level's route and asks for traffic. A stop reported through LevelCompleted either runs the trip
 * change, which clears the old scenery and moves the same train to the next route, or wins the
 * journey. CurrentLevel and no_of_rounds link these steps: the level must be set before a route is
 * applied, and the counter raised only after the level has been read from sequence.
 */
#include "game/modes/CustomMode.h"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "game/cab/DemoUI_v3.h"
#include "game/cab/cameraManager.h"
#include "game/modes/play_modes.h"
#include "game/modes/scene_name.h"
#include "game/modes/train_composition.h"
#include "game/progress/progress.h"
#include "game/rail/SplineBasedLocomotive.h"
#include "game/rail/route_holder.h"
#include "game/traffic/TrafficManager.h"

engine::Ref<CustomMode> CustomMode::instance;

namespace {

// Locomotive 7 is the steam engine, which always runs with its own heritage coach set.
constexpr int kSteamLocomotive = 7;
// An index into coaches, so that list needs at least 12 profiles for the steam engine to start a
// journey.
constexpr int kHeritageCoaches = 11;

// For a list of 4 entries, 0 to 3 pass while -1 and 4 fail; the sign is tested before the cast to
// an unsigned type.
template <class T>
bool Holds(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace

void CustomMode::Awake() { engine::TakeSingleInstance(instance, this); }

void CustomMode::OnEnable() {
    // A copy on its way out prepares nothing.
    if (instance.Get() != this) return;
    // Start puts the train on one of these routes, and a locomotive needs a sampled route to have
    // a pose.
    NormalizeRoutes();
}

void CustomMode::NormalizeRoutes() { RouteHolder::NormalizeRoutes(_routes); }
void CustomMode::CreateRoute() { RouteHolder::CreateRoute(_routes); }
void CustomMode::DeleteRoute(int routeIndex) { RouteHolder::DeleteRoute(_routes, routeIndex); }

bool CustomMode::ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails) {
    return RouteHolder::ApplyRoute(_routes, locomotive, routeIndex, applyCustomPositionAlongRails, _positionAlongRails);
}

// Stops at the first problem found and reports only that one. The whole sequence is checked before
// the first trip, because later trip changes index customLevels without a bounds check of their
// own.
bool CustomMode::CanStartJourney(int locomotiveChoice, int coachChoice) const {
    std::string wrong;
    const auto key = [](const progress::PrefKey& k) { return std::string(k.name); };
    if (!Holds(Locomotives, locomotiveChoice) || !Locomotives[static_cast<std::size_t>(locomotiveChoice)])
        wrong = fmt::format("stored \"{}\" {} names no profile of Locomotives ({} listed)",
                            key(progress::keys::CustomLocomotive), locomotiveChoice, Locomotives.size());
    else if (!Holds(coaches, coachChoice) || !coaches[static_cast<std::size_t>(coachChoice)])
        wrong = fmt::format("stored \"{}\" {} names no profile of coaches ({} listed)",
                            key(progress::keys::CustomCoach), coachChoice, coaches.size());
    else if (sequence.empty())
        wrong = fmt::format("stored \"{}\" holds no trip", progress::keys::RouteSequence.name);
    else
        for (const int level : sequence)
            if (!Holds(customLevels, level) || !customLevels[static_cast<std::size_t>(level)] ||
                !Holds(_routes, level)) {
                // With sequence 0,4 and four custom levels, trip 0 passes and the message names
                // trip 4.
                wrong = fmt::format("stored \"{}\" {} names trip {}, outside customLevels ({}) or _routes ({})",
                                    progress::keys::RouteSequence.name, fmt::join(sequence, ","), level,
                                    customLevels.size(), _routes.size());
                break;
            }
    if (wrong.empty()) return true;
    engine::Debug::LogError(fmt::format("{}: CustomMode: {}; no train is composed", modes::SceneNameOf(*this), wrong));
    return false;
}

void CustomMode::Start() {
    if (instance.Get() != this) return;
    const int locomotiveChoice = progress::Get(progress::keys::CustomLocomotive);
    // Must come before the coach key is read below: for locomotive 7 the stored coach choice is
    // replaced, and the read then returns 11.
    if (locomotiveChoice == kSteamLocomotive) progress::Set(progress::keys::CustomCoach, kHeritageCoaches);
    const int coachChoice = progress::Get(progress::keys::CustomCoach);
    // Loaded ahead of the check, which reads this member rather than taking the trips as a
    // parameter.
    sequence = progress::Load(progress::keys::RouteSequence);
    if (!CanStartJourney(locomotiveChoice, coachChoice)) return;

    _locomotiveTemplate = Locomotives[static_cast<std::size_t>(locomotiveChoice)]->locomotiveTemplate;
    _coachList = coaches[static_cast<std::size_t>(coachChoice)]->coachTemplates;
    StartCoroutine(LoadEnvironmentandTrain());
}

engine::GameObject* CustomMode::ConvertToTrainTemplate(
    const engine::Ref<engine::GameObject>& locomotiveTemplate,
    const std::vector<engine::Ref<engine::GameObject>>& coachTemplates) {
    CompositionOptions options;
    // The callback reads CurrentLevel when it is called, so the caller has to set the level before
    // composing.
    options.applyRoute = [this](SplineBasedLocomotive& locomotive) { ApplyRoute(&locomotive, CurrentLevel, true); };
    ComposedTrain train =
        ::ConvertToTrainTemplate(TrainTemplates::FromLocomotive(locomotiveTemplate, coachTemplates), options);
    if (train.ok() && train.locomotive) {
        Alltargets = std::move(train.targets);
        return train.root.Get();
    }
    // A train without its locomotive cannot be driven, bound or won with: what was copied of it
    // goes, so that no dead train stands on the trip's track.
    engine::Debug::LogError(fmt::format("{}: CustomMode: {}; no train is composed", modes::SceneNameOf(*this),
                                        train.ok() ? "the composed train has no locomotive" : train.error));
    if (engine::GameObject* partial = train.root.Get()) engine::DestroyImmediate(partial);
    return nullptr;
}

// Needs no_of_rounds at 0, so that getLevel returns the first trip.
engine::Routine CustomMode::LoadEnvironmentandTrain() {
    CurrentLevel = getLevel();
    SetLevelRootActive(CurrentLevel, true);
    engine::GameObject* train = ConvertToTrainTemplate(_locomotiveTemplate, _coachList);
    // On this exit no_of_rounds stays 0 and _locomotive stays empty, so a later LevelCompleted
    // returns without effect.
    if (!train) co_return;
    _LocomotiveInstance = train;
    _locomotive = train->GetComponentInChildren<ILocomotive>();
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->setLocomotive(train);
    if (cameraManager* rig = train->GetComponentInChildren<cameraManager>()) rig->Targets = Alltargets;
    GameWin = false;
    // From here the counter is the index of the next trip: with sequence 2,5 it goes from 0 to 1,
    // and the next getLevel returns 5.
    no_of_rounds += 1;
    if (TrafficManager* traffic = TrafficManager::Instance()) traffic->SpwanCustomTraffic(CurrentLevel);
    co_await engine::nextFrame();
}

void CustomMode::SetLevelRootActive(int level, bool active) {
    // Checked at the journey start; a root destroyed since is simply not shown.
    if (engine::GameObject* root = customLevels[static_cast<std::size_t>(level)].Get()) root->SetActive(active);
}

// Puts the existing train on the route of CurrentLevel, again at the custom start position;
// nothing is composed anew, so the camera targets and the display's locomotive stay valid.
void CustomMode::AddNewRoute() {
    engine::GameObject* train = _LocomotiveInstance.Get();
    if (!train) return;
    if (auto* locomotive = train->GetComponentInChildren<SplineBasedLocomotive>())
        ApplyRoute(locomotive, CurrentLevel, true);
}

void CustomMode::LevelCompleted() {
    // Without a train (a journey that never started) there is nothing that could have stopped.
    ILocomotive* locomotive = _locomotive.Get();
    // The sign of the speed is dropped so that reversing counts as moving: with the limit at 5
    // km/h, -8 is refused and -3 accepted.
    if (!locomotive || std::abs(locomotive->Speed_KPH()) >= modes::kStandingStillKph) return;
    // With two trips, the first stop compares 1 with 2 and changes trips; the second compares 2
    // with 2 and falls through to the win.
    if (CheckNextTrip()) {
        // Its first step sets GameWin inside this call, so the goal sensor asks no more.
        StartCoroutine(Loadnextlevel());
        return;
    }
    GameWin = true;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->GameWin();
    // Paid on each call that gets this far, so the caller must stop asking once GameWin is set.
    progress::AddCash(progress::kWinCash);
}

engine::Routine CustomMode::Loadnextlevel() {
    GameWin = true;
    DemoUI_v3* display = DemoUI_v3::instance.Get();
    if (display) display->Showloadingscreen();
    // The display is fetched again after each wait, since the object behind the earlier pointer
    // may be gone by the time the routine resumes.
    co_await unloadPreviousAssets();
    if (_failed) {
        // The train ran into the end of the line while the scenery went: the journey is over, and
        // the fail panel must not stay hidden under the loading panel.
        if ((display = DemoUI_v3::instance.Get())) display->Hideloadingscreen();
        co_return;
    }
    co_await LoadNextEnvironmentAndTrain();
    if ((display = DemoUI_v3::instance.Get())) {
        display->resetcontrols();
        display->Hideloadingscreen();
    }
}

engine::Routine CustomMode::unloadPreviousAssets() {
    if (_SpwanedAssets)
        for (const engine::Ref<engine::GameObject>& copy : *_SpwanedAssets)
            if (engine::GameObject* object = copy.Get()) engine::Destroy(object);
    // CurrentLevel still names the finished trip here; it moves on only in
    // LoadNextEnvironmentAndTrain, so this step has to run first.
    SetLevelRootActive(CurrentLevel, false);
    co_await engine::nextFrame();
}

engine::Routine CustomMode::LoadNextEnvironmentAndTrain() {
    engine::Debug::Log("newAssets");
    // The new level is set before AddNewRoute and the traffic call, which both use it, and before
    // the counter is raised, which would make getLevel skip a trip.
    CurrentLevel = getLevel();
    SetLevelRootActive(CurrentLevel, true);
    AddNewRoute();
    GameWin = false;
    no_of_rounds += 1;
    if (TrafficManager* traffic = TrafficManager::Instance()) traffic->SpwanCustomTraffic(CurrentLevel);
    co_await engine::nextFrame();
}

void CustomMode::LevelFail() {
    GameWin = true;
    // Loadnextlevel reads this flag once the old scenery is unloaded, because GameWin is also true
    // during an ordinary trip change and cannot tell the two apart.
    _failed = true;
    if (DemoUI_v3* display = DemoUI_v3::instance.Get()) display->GameFail();
}
