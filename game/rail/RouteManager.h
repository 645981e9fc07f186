#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/Route.h"

class ILocomotive;

// A route holder on its own, for track switches and other trackside kit that apply routes by
// index. Single instance: a second copy removes its own object.
//
// Content form: {"type": "RouteManager", "_positionAlongRails": 0.6,
//                "_routes": [{"_name": "Route 1", "_splines": [{"ref": "#a", "component": "Spline"}]}]}
class RouteManager final : public engine::Behaviour {
    RAILDUTY_REFLECT(RouteManager);

public:
    static RouteManager* Instance() { return _instance.Get(); }

    const std::vector<Route>& Routes() const { return _routes; }
    void SetRoutes(std::vector<Route> routes) { _routes = std::move(routes); }
    float PositionAlongRails() const { return _positionAlongRails; }
    void SetPositionAlongRails(float value) { _positionAlongRails = value; }

    void CreateRoute();
    void DeleteRoute(int routeIndex);
    bool ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void NormalizeRoutes();

    static engine::Ref<RouteManager> _instance;

    std::vector<Route> _routes;
    float _positionAlongRails = 0.6f;  // share of a route's first piece, 0 to 1
};

RAILDUTY_BEHAVIOUR(RouteManager, FIELD(_routes), FIELD(_positionAlongRails), OPERATION(CreateRoute),
                   OPERATION(DeleteRoute));
