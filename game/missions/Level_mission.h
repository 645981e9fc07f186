#pragma once
#include <utility>
#include <vector>

#include "engine/content/asset_reference.h"
#include "engine/content/configured_event.h"
#include "engine/content/fields.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "game/progress/TrainProfile.h"
#include "game/rail/Route.h"
#include "game/rail/Spline.h"

// Coupling: the locomotive starts alone and one wagon waits on the track to be coupled.
// FullTrain: the whole train is composed at start.
enum class Missiontype { Coupling = 0, FullTrain = 1 };

namespace engine {
template <>
struct EnumNames<Missiontype> {
    static constexpr std::pair<const char*, Missiontype> names[] = {{"Coupling", Missiontype::Coupling},
                                                                    {"FullTrain", Missiontype::FullTrain}};
    static constexpr int count = 2;
};
}  // namespace engine

// The script of one mission slot, on the slot's level root. It streams the mission's track, places
// the extra vehicle and the self-driving train, and turns checkpoint reports, couplings and
// decouplings into the mission's step lists (wired in content). The mission controller reads its
// settings when it activates the root.
class Level_mission final : public engine::Behaviour {
    RAILDUTY_REFLECT(Level_mission);

public:
    std::vector<engine::AssetReference> segments;
    engine::Ref<engine::GameObject> loadingScreen;
    std::vector<engine::ConfiguredEvent> CheckpointEvents;  // by checkpoint id; 0 runs at start
    engine::ConfiguredEvent CouplingHappenEvent;            // first coupling, again after each switch
    engine::ConfiguredEvent DecouplingHappenEvent;          // every decoupling
    float CoachPosition = 0.0f;
    float locoPosition = 0.0f;
    float ExtraVehiclepos = 0.0f;
    int CoachSpline = 0;
    Missiontype currentmissiontype = Missiontype::Coupling;
    engine::Ref<engine::GameObject> ExtraRailwayVehicle;
    std::vector<engine::Ref<Spline>> ExtraSpline;
    engine::Ref<TrainProfile> FullTrainSet;

    void ExecuteEvent(int id);
    void ExecuteOnCouplingHappened();
    void ExecuteOnDeCouplingHappened();
    // Hands the driving over to the extra vehicle; nothing without one.
    void SwitchTrain();

    float getCoachposition() const { return CoachPosition; }
    float getLocoposition() const { return locoPosition; }
    int getCoachSpline() const { return CoachSpline; }
    Missiontype getMissionType() const { return currentmissiontype; }

    // Always on targetRails[0]; an empty list or a missing template places nothing.
    engine::GameObject* SpawnRailwayVehicle(const engine::GameObject* vehicleTemplate,
                                            const std::vector<engine::Ref<Spline>>& targetRails, float t);
    // The self-driving train on ExtraSpline: composed, started and set off at full throttle.
    engine::GameObject* ConvertToFullTrainTemplate(const TrainProfile* profile);

    bool CouplingArmed() const { return firstimecoupling; }
    engine::GameObject* SpawnedExtra() const { return spwanedExtra.Get(); }

    static constexpr float kRivalMaxSpeed = 180.0f;
    static constexpr float kRivalAccelerationRate = 25.0f;

protected:
    void Awake() override;
    void Start() override;

private:
    // The route of the extra vehicle and the rival: ExtraSpline, entered at ExtraVehiclepos.
    Route ExtraRoute() const;

    bool firstimecoupling = true;
    engine::Ref<engine::GameObject> spwanedExtra;
};

RAILDUTY_BEHAVIOUR(Level_mission, FIELD(segments), FIELD(loadingScreen), FIELD(CheckpointEvents),
                   FIELD(CouplingHappenEvent), FIELD(DecouplingHappenEvent), FIELD(CoachPosition), FIELD(locoPosition),
                   FIELD(ExtraVehiclepos), FIELD(CoachSpline), FIELD(currentmissiontype), FIELD(ExtraRailwayVehicle),
                   FIELD(ExtraSpline), FIELD(FullTrainSet), OPERATION(ExecuteEvent), OPERATION(SwitchTrain),
                   OPERATION(ExecuteOnCouplingHappened), OPERATION(ExecuteOnDeCouplingHappened));
