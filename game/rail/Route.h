#pragma once
#include <string>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/rail/Spline.h"
#include "game/rail/follower_math.h"

// A named chain of track pieces in driving order. The sampled points are worked out by route
// preparation (RouteHolder::NormalizeRoutes), one array per piece at the piece's index; they are
// never saved with the scene, only the name and the pieces are.
//
// Content form: {"_name": "Route 1", "_splines": [{"ref": "#piece1", "component": "Spline"}, ...]}
class Route {
    RAILDUTY_REFLECT(Route);

public:
    Route() = default;
    explicit Route(std::string name) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::vector<engine::Ref<Spline>>& Splines() const { return _splines; }
    std::vector<engine::Ref<Spline>>& Splines() { return _splines; }
    void SetSplines(std::vector<engine::Ref<Spline>> splines) { _splines = std::move(splines); }
    // Empty until the route is normalised.
    const std::vector<rail::PieceSamples>& NormalizedRoute() const { return _normalizedRoute; }
    void SetNormalizedRoute(std::vector<rail::PieceSamples> samples) { _normalizedRoute = std::move(samples); }

    int Length() const { return static_cast<int>(_splines.size()); }
    bool IsValid() const { return !_splines.empty(); }

private:
    std::string _name;
    std::vector<engine::Ref<Spline>> _splines;
    std::vector<rail::PieceSamples> _normalizedRoute;
};

// The samples are worked out at run time and never stored with the scene.
RAILDUTY_RECORD(Route, FIELD(_name), FIELD(_splines));
