#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "game/progress/TrainProfile.h"
#include "game/rail/Route.h"

class ILocomotive;

// Composes the computer-driven traffic trains of a level: two whole trains drawn from the train
// profiles, put on the level's traffic route, the first starting halfway round it. Passenger duty
// asks once per level; custom mode at every trip, and each trip replaces both trains.
//
// It composes through the game's one train composition (game/modes/train_composition.h), which is
// why it lives with the mode controllers rather than with the rest of the rail kit.
class TrafficManager final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrafficManager);

public:
    static engine::Ref<TrafficManager> _instance;
    static TrafficManager* Instance() { return _instance.Get(); }

    // Profiles 0 to 5 are drawn.
    static constexpr int kTrainProfilesDrawn = 6;

    const std::vector<Route>& Routes() const { return _routes; }
    void SetRoutes(std::vector<Route> routes) { _routes = std::move(routes); }
    float PositionAlongRails() const { return _positionAlongRails; }
    void SetPositionAlongRails(float value) { _positionAlongRails = value; }
    // For code that sets a manager up without content (tools, tests); like the editor-set lists,
    // routes given before activation are prepared on activation.
    void SetCustomRoutes(std::vector<Route> routes) { _Customroutes = std::move(routes); }
    void SetTrainsets(std::vector<engine::Ref<TrainProfile>> profiles) { _Trainsets = std::move(profiles); }

    // Passenger-duty traffic of a level. Trains of an earlier call stay in the scene.
    void SpwanCarrierTraffic(int level);
    // Custom-mode traffic of a trip's level; the trains of the previous trip are removed first.
    void SpwanCustomTraffic(int Level);
    // Repeats the request of the stored play mode for the last level asked for; missions have no
    // traffic.
    void SpwanNewTrain();

    // One traffic train on `route`, starting at this manager's position along the first piece.
    engine::GameObject* ConvertToTrainTemplate(const TrainProfile* profile, const Route& route);
    // The same, always starting in the middle of the first piece.
    engine::GameObject* CustomConvertToTrainTemplate(const TrainProfile* profile, const Route& route);

    bool ApplyRoute(ILocomotive* locomotive, const Route& route, bool applyCustomPositionAlongRails);
    bool ApplyCustomRoute(ILocomotive* locomotive, const Route& route, bool applyCustomPositionAlongRails);

    void CreateRoute();
    void DeleteRoute(int routeIndex);

    // The two trains last composed (absent once destroyed).
    engine::GameObject* locomotiveInstance1() const { return _locomotiveInstance1.Get(); }
    engine::GameObject* locomotiveInstance2() const { return _locomotiveInstance2.Get(); }
    int CurrentLevel() const { return currentlevel; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    enum class Mode { Carrier, Custom };

    void NormalizeRoutes();
    // The second half of the route's pieces, then the first half: a train on it starts halfway
    // round. The same pieces, not copies, and not sampled.
    Route SortSplitRoute(const Route& inputroute) const;
    // What both requests share; the custom one removes each slot's previous train first.
    void SpawnTraffic(Mode mode, int level);
    const TrainProfile* DrawProfile() const;
    engine::GameObject* Compose(const TrainProfile* profile, const Route& route, bool custom);

    float _positionAlongRails = 0.5f;  // share of a route's first piece
    std::vector<Route> _routes;        // passenger duty, by level number
    std::vector<Route> _Customroutes;  // custom mode, by the trip's level number
    int currentlevel = 0;
    engine::Ref<engine::GameObject> _locomotiveInstance1;
    engine::Ref<engine::GameObject> _locomotiveInstance2;
    std::vector<engine::Ref<TrainProfile>> _Trainsets;
};

RAILDUTY_BEHAVIOUR(TrafficManager, FIELD(_positionAlongRails), FIELD(_routes), FIELD(_Customroutes), FIELD(_Trainsets),
                   OPERATION(SpwanCarrierTraffic), OPERATION(SpwanCustomTraffic), OPERATION(SpwanNewTrain),
                   OPERATION(CreateRoute), OPERATION(DeleteRoute));
