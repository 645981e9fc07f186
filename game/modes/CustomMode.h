#pragma once
#include <memory>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/modes/levels_customMode.h"
#include "game/progress/CoachProfile.h"
#include "game/progress/LocoProfile.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/Route.h"

// Runs a custom journey in one gameplay scene: a chain of trips, each a custom level with its own
// root, scenery and route. The chosen train is composed once on the first trip's route; each stop
// at a trip's goal swaps the finished trip's scenery for the next one's and switches the same
// standing train to the next route, on which it drives on. The stop at the last goal wins.
// Trip i uses custom level sequence[i]: the root customLevels[sequence[i]], the route
// _routes[sequence[i]].
class CustomMode final : public engine::Behaviour {
    RAILDUTY_REFLECT(CustomMode);

public:
    static engine::Ref<CustomMode> instance;

    // False while a trip runs; true during a trip change, after the journey is won and after a
    // failure.
    bool GameWin = false;
    // The scenery copies of the current trip: the list of the custom level root activated last,
    // shared with its streamer (see levels_customMode).
    std::shared_ptr<SpawnedObjects> _SpwanedAssets = std::make_shared<SpawnedObjects>();

    std::vector<engine::Ref<LocoProfile>> Locomotives;  // indexed by "customlocomotive"
    std::vector<engine::Ref<CoachProfile>> coaches;     // indexed by "customcoach"

    void NormalizeRoutes();
    void CreateRoute();
    void DeleteRoute(int routeIndex);
    bool ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails);

    // Composes the chosen train on route CurrentLevel at the custom start position and fills the
    // camera targets; the root is named after the locomotive template. Null when nothing could be
    // composed.
    engine::GameObject* ConvertToTrainTemplate(const engine::Ref<engine::GameObject>& locomotiveTemplate,
                                               const std::vector<engine::Ref<engine::GameObject>>& coachTemplates);

    // Asked by the trip's goal sensor every physics step while the train stands in it; a stop only
    // counts below 5 km/h either way.
    void LevelCompleted();
    // Told by the end-of-line sensor; final, even during a trip change.
    void LevelFail();

    // What the journey chose and built (tests, the journey checker, the debug inspector).
    const std::vector<int>& Sequence() const { return sequence; }
    int TripsStarted() const { return no_of_rounds; }
    int PlayedLevel() const { return CurrentLevel; }
    bool Failed() const { return _failed; }
    const std::vector<Route>& Routes() const { return _routes; }
    engine::GameObject* LocomotiveInstance() const { return _LocomotiveInstance.Get(); }
    ILocomotive* Locomotive() const { return _locomotive.Get(); }
    const std::vector<engine::Ref<engine::Transform>>& CameraTargets() const { return Alltargets; }
    const std::vector<engine::Ref<engine::GameObject>>& CustomLevels() const { return customLevels; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    // The journey start's checks of the stored choices against the scene's lists; false (with an
    // error line naming the key and its value) when the journey cannot be driven.
    bool CanStartJourney(int locomotiveChoice, int coachChoice) const;

    bool CheckNextTrip() const { return no_of_rounds != static_cast<int>(sequence.size()); }
    int getLevel() const { return sequence[static_cast<std::size_t>(no_of_rounds)]; }
    void AddNewRoute();
    void SetLevelRootActive(int level, bool active);

    engine::Routine LoadEnvironmentandTrain();
    engine::Routine LoadNextEnvironmentAndTrain();
    engine::Routine Loadnextlevel();
    engine::Routine unloadPreviousAssets();

    std::vector<Route> _routes;
    float _positionAlongRails = 0.6f;                        // share of the route's first piece
    std::vector<engine::Ref<engine::Transform>> Alltargets;  // the locomotive, then each coach
    std::vector<int> sequence;
    int no_of_rounds = 0;  // trips started, and the index in sequence of the next trip
    int CurrentLevel = 0;
    std::vector<engine::Ref<engine::GameObject>> customLevels;  // custom level roots, inactive at load
    engine::Ref<engine::GameObject> _LocomotiveInstance;
    engine::Ref<ILocomotive> _locomotive;
    engine::Ref<engine::GameObject> _locomotiveTemplate;
    std::vector<engine::Ref<engine::GameObject>> _coachList;
    // A failure is final: a trip change under way when it comes stops instead of reopening the trip.
    bool _failed = false;
};

RAILDUTY_BEHAVIOUR(CustomMode, FIELD(_routes), FIELD(customLevels), FIELD(Locomotives), FIELD(coaches),
                   OPERATION(NormalizeRoutes), OPERATION(CreateRoute), OPERATION(DeleteRoute),
                   OPERATION(LevelCompleted), OPERATION(LevelFail));
