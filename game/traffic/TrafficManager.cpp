/*
 * Puts two computer-driven trains on a level's traffic route. Requests for either mode go through
 * SpawnTraffic, which checks the level and the profiles, draws a profile for each train and has
 * Compose build it. The first train gets the route as reordered by SortSplitRoute, the second gets
 * it as it stands. The requested level is kept so that SpwanNewTrain can repeat it. OnEnable
 * relies on Awake having settled which copy is the instance.
 */
#include "game/traffic/TrafficManager.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/single_instance.h"
#include "engine/runtime/runtime.h"
#include "game/modes/train_composition.h"
#include "game/progress/progress.h"
#include "game/rail/Spline.h"
#include "game/rail/route_holder.h"
#include "game/traffic/AiSplinebasedLocomotive.h"

engine::Ref<TrafficManager> TrafficManager::_instance;

void TrafficManager::Awake() { engine::TakeSingleInstance(_instance, this); }

void TrafficManager::OnEnable() {
    // A copy on its way out prepares nothing.
    if (_instance.Get() != this) return;
    NormalizeRoutes();
}

void TrafficManager::NormalizeRoutes() {
    RouteHolder::NormalizeRoutes(_routes);
    RouteHolder::NormalizeRoutes(_Customroutes);
}

void TrafficManager::CreateRoute() { RouteHolder::CreateRoute(_routes); }
void TrafficManager::DeleteRoute(int routeIndex) { RouteHolder::DeleteRoute(_routes, routeIndex); }

bool TrafficManager::ApplyRoute(ILocomotive* locomotive, const Route& route, bool applyCustomPositionAlongRails) {
    return RouteHolder::ApplyRoute(route, locomotive, applyCustomPositionAlongRails, _positionAlongRails);
}

bool TrafficManager::ApplyCustomRoute(ILocomotive* locomotive, const Route& route, bool applyCustomPositionAlongRails) {
    return RouteHolder::ApplyRoute(route, locomotive, applyCustomPositionAlongRails, _positionAlongRails);
}

Route TrafficManager::SortSplitRoute(const Route& inputroute) const {
    const auto& pieces = inputroute.Splines();
    // Rounded up: with 5 pieces half is 3, and the order 0 1 2 3 4 becomes 3 4 0 1 2. A route of
    // one piece keeps its order, and an empty one stays empty.
    const std::size_t half = (pieces.size() + 1) / 2;
    std::vector<engine::Ref<Spline>> split(pieces.begin() + static_cast<std::ptrdiff_t>(half), pieces.end());
    split.insert(split.end(), pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(half));
    Route route("tempRoute");
    route.SetSplines(std::move(split));
    return route;
}

void TrafficManager::SpwanCarrierTraffic(int level) { SpawnTraffic(Mode::Carrier, level); }

void TrafficManager::SpwanCustomTraffic(int Level) { SpawnTraffic(Mode::Custom, Level); }

void TrafficManager::SpwanNewTrain() {
    switch (progress::Get(progress::keys::GameMode)) {
        case 0: SpwanCarrierTraffic(currentlevel); break;
        case 1: SpwanCustomTraffic(currentlevel); break;
        default: break;  // missions have no traffic
    }
}

void TrafficManager::SpawnTraffic(Mode mode, int level) {
    // Stored before the checks, so SpwanNewTrain repeats this level even if it turns out to have
    // no route.
    currentlevel = level;
    const bool custom = mode == Mode::Custom;
    const std::vector<Route>& routes = custom ? _Customroutes : _routes;
    // Each trip replaces both trains; when the trip has no traffic, the previous trip's trains go
    // all the same rather than keep running on the track of a trip that is over.
    const auto replace = [custom](engine::Ref<engine::GameObject>& slot) {
        if (custom && slot) engine::Destroy(slot.Get());
        // Emptied at once, so that the early returns below leave no reference to the destroyed
        // train.
        if (custom) slot = nullptr;
    };

    // The level indexes the list of its own mode, so a number can be valid in one mode and not in
    // the other.
    if (level < 0 || level >= static_cast<int>(routes.size())) {
        replace(_locomotiveInstance1);
        replace(_locomotiveInstance2);
        engine::Debug::LogError(fmt::format("TrafficManager: no {} traffic route for level {} ({} routes)",
                                            custom ? "custom" : "carrier", level, routes.size()));
        return;
    }
    if (_Trainsets.empty()) {
        replace(_locomotiveInstance1);
        replace(_locomotiveInstance2);
        engine::Debug::LogError("TrafficManager: no train profiles to compose traffic from");
        return;
    }
    if (static_cast<int>(_Trainsets.size()) < kTrainProfilesDrawn)
        engine::Debug::LogError(
            fmt::format("TrafficManager: {} train profiles where {} are drawn from; "
                        "traffic is drawn from those there are",
                        _Trainsets.size(), kTrainProfilesDrawn));

    const Route& route = routes[static_cast<std::size_t>(level)];
    replace(_locomotiveInstance1);
    _locomotiveInstance1 = Compose(DrawProfile(), SortSplitRoute(route), custom);
    replace(_locomotiveInstance2);
    _locomotiveInstance2 = Compose(DrawProfile(), route, custom);
}

const TrainProfile* TrafficManager::DrawProfile() const {
    // With 4 profiles the draw is from 0 to 3, with 9 it is still from 0 to 5. The list must not
    // be empty, which SpawnTraffic checks first.
    const int count = std::min(static_cast<int>(_Trainsets.size()), kTrainProfilesDrawn);
    return _Trainsets[static_cast<std::size_t>(engine::Random::Range(0, count))].Get();
}

engine::GameObject* TrafficManager::ConvertToTrainTemplate(const TrainProfile* profile, const Route& route) {
    return Compose(profile, route, false);
}

engine::GameObject* TrafficManager::CustomConvertToTrainTemplate(const TrainProfile* profile, const Route& route) {
    return Compose(profile, route, true);
}

engine::GameObject* TrafficManager::Compose(const TrainProfile* profile, const Route& route, bool custom) {
    CompositionOptions options;
    options.makeTargets = false;
    options.locomotive = LocomotiveLookup::Of<AiSplinebasedLocomotive>("AiSplinebasedLocomotive");
    // The route is captured by reference and may be the temporary that SortSplitRoute returned, so
    // this callback must not be kept beyond the call to Compose.
    options.applyRoute = [this, &route, custom](SplineBasedLocomotive& locomotive) {
        // Custom-mode traffic always enters in the middle of the first piece.
        if (custom)
            ApplyCustomRoute(&locomotive, route, false);
        else
            ApplyRoute(&locomotive, route, true);
    };
    options.afterWagons = [this](SplineBasedLocomotive& locomotive) {
        // The cast relies on options.locomotive above asking for this very type; change the two
        // together.
        static_cast<AiSplinebasedLocomotive&>(locomotive).Tm = this;
    };

    // The leading :: picks the shared composition function; without it the name would find this
    // class's own member, which takes a route.
    const ComposedTrain train = ::ConvertToTrainTemplate(profile, options);
    if (!train.ok()) {
        engine::Debug::LogError("TrafficManager: " + train.error);
        // The root is returned after an error too, so whatever it holds lands in the caller's
        // slot, where the next custom request can remove it.
        return train.root.Get();
    }
    return train.root.Get();
}
