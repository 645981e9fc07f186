#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/progress/TrainProfile.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/Route.h"

// Runs one passenger-duty level: shows its scenery, composes the player's train on the level's
// route, binds it to the cab and the camera rig, starts the traffic, and pays out on a win.
// Level number i uses the level root levels[i] and the route _routes[i].
class Game_Controller final : public engine::Behaviour {
    RAILDUTY_REFLECT(Game_Controller);

public:
    static engine::Ref<Game_Controller> instance;

    // False while the level runs; true once it has been won or failed, for the rest of the scene.
    bool GameWin = false;

    const std::vector<Route>& Routes() const { return _routes; }
    void SetRoutes(std::vector<Route> routes) { _routes = std::move(routes); }
    float PositionAlongRails() const { return _positionAlongRails; }
    void SetPositionAlongRails(float value) { _positionAlongRails = value; }

    void NormalizeRoutes();
    void CreateRoute();
    void DeleteRoute(int routeIndex);
    bool ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails);

    // Composes a train from the profile, puts it on route CurrentLevel at the custom start position
    // and fills the camera targets. The train root, or null when there is none to give.
    engine::GameObject* ConvertToTrainTemplate(const TrainProfile* profile);

    // Asked by the goal sensor every physics step while the train stands in it; a stop only counts
    // below 5 km/h either way.
    void LevelCompleted();
    // Told by the end-of-line sensor.
    void LevelFail();

    // What the level start chose and built (tests, the level checker, the debug inspector).
    // CurrentLevel: a win in zones 0 to 2 moves it on to the level it opened.
    int PlayedLevel() const { return CurrentLevel; }
    int TrainInUse() const { return CurrentTrain; }
    engine::GameObject* LocomotiveInstance() const { return _LocomotiveInstance.Get(); }
    ILocomotive* Locomotive() const { return _locomotive.Get(); }
    const std::vector<engine::Ref<engine::Transform>>& CameraTargets() const { return Alltargets; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    // The level start's checks of the scene's content; false (with an error line naming the scene)
    // when the level cannot be played.
    bool CanStartLevel() const;

    std::vector<engine::Ref<engine::GameObject>> levels;  // level roots, inactive at load
    std::vector<engine::Ref<TrainProfile>> TrainsSets;    // only the first two are drawn
    engine::Ref<ILocomotive> _locomotive;
    int CurrentLevel = 0;
    int CurrentTrain = 0;
    engine::Ref<engine::GameObject> _LocomotiveInstance;
    std::vector<engine::Ref<engine::Transform>> Alltargets;  // the locomotive, then each wagon
    float _positionAlongRails = 0.6f;                        // share of the route's first piece
    std::vector<Route> _routes;
};

RAILDUTY_BEHAVIOUR(Game_Controller, FIELD(levels), FIELD(TrainsSets), FIELD(_positionAlongRails), FIELD(_routes),
                   OPERATION(NormalizeRoutes), OPERATION(CreateRoute), OPERATION(DeleteRoute),
                   OPERATION(LevelCompleted), OPERATION(LevelFail));
