#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/missions/Level_mission.h"
#include "game/progress/TrainProfile.h"
#include "game/rail/ILocomotive.h"
#include "game/rail/Route.h"
#include "game/rail/Spline.h"

// Runs one mission: mission slot "level" uses the level root levels[slot] and the route
// _routes[slot]; the player's train is TrainsSets["train"]. A coupling mission starts the
// locomotive alone with one wagon waiting on the track; a full-train mission composes the whole
// train. A stop below 5 km/h in the mission goal wins 1000 cash.
class MissionMode final : public engine::Behaviour {
    RAILDUTY_REFLECT(MissionMode);

public:
    static engine::Ref<MissionMode> instance;

    // False while the mission runs; true once it has been won or failed.
    bool GameWin = false;

    void NormalizeRoutes();
    bool ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails);

    // Coupling missions: the locomotive on route CurrentLevel at the mission's position and the
    // profile's first wagon standing free on its track piece.
    engine::GameObject* ConvertToTrainTemplate(const TrainProfile* profile);
    // Full-train missions: the whole train on route CurrentLevel at _positionAlongRails.
    engine::GameObject* ConvertToFullTrainTemplate(const TrainProfile* profile);

    // On piece _CoachSpwanSplineIndex of targetRails at t, facing the piece's running direction;
    // null (with an error line) when there is no such piece or no template.
    engine::GameObject* SpawnRailwayVehicle(const engine::GameObject* vehicleTemplate,
                                            const std::vector<engine::Ref<Spline>>& targetRails, float t);

    void LevelCompleted();
    void LevelFail();
    // The locomotive in newTrain's hierarchy decides the win from now on.
    void SetILocomotive(engine::GameObject* newTrain);

    // What the start-up chose and built (tests, the mission checker).
    int PlayedSlot() const { return CurrentLevel; }
    int TrainInUse() const { return CurrentTrain; }
    Missiontype MissionType() const { return _missiontype; }
    Level_mission* Script() const { return _levelmissioninstance.Get(); }
    engine::GameObject* LocomotiveInstance() const { return _LocomotiveInstance.Get(); }
    ILocomotive* Locomotive() const { return _locomotive.Get(); }
    const std::vector<engine::Ref<engine::Transform>>& CameraTargets() const { return Alltargets; }
    float PositionAlongRails() const { return _positionAlongRails; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    // The start-up's checks of the stored slot and train against the scene; false (with an error
    // line naming the scene) when the mission cannot be played.
    bool CanStartMission() const;
    void LogCompositionError(const std::string& what) const;

    std::vector<Route> _routes;
    float _positionAlongRails = 0.6f;
    std::vector<engine::Ref<engine::GameObject>> levels;
    std::vector<engine::Ref<TrainProfile>> TrainsSets;
    engine::Ref<ILocomotive> _locomotive;
    int CurrentLevel = 0;
    int CurrentTrain = 0;
    engine::Ref<engine::GameObject> _LocomotiveInstance;
    std::vector<engine::Ref<engine::Transform>> Alltargets;
    float _coachpos = 0.0f;
    float _locopos = 0.0f;
    engine::Ref<Level_mission> _levelmissioninstance;
    int _CoachSpwanSplineIndex = 0;
    Missiontype _missiontype = Missiontype::Coupling;
};

RAILDUTY_BEHAVIOUR(MissionMode, FIELD(_routes), FIELD(levels), FIELD(TrainsSets), OPERATION(NormalizeRoutes),
                   OPERATION(LevelCompleted), OPERATION(LevelFail), OPERATION(SetILocomotive));
