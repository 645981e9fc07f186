/*
 * Edits route lists owned by the caller, prepares their pieces for following, and hands a chosen
 * route to a locomotive. Normalising samples each piece at a spacing worked out from its length
 * and stores the arrays on the route. Both ways of applying a route build the start position from
 * the same two arguments, and a false result means the locomotive was assigned nothing.
 */
#include "game/rail/route_holder.h"

#include <cstdlib>
#include <string>

#include "game/rail/ILocomotive.h"
#include "game/rail/Spline.h"

void RouteHolder::NormalizeRoute(Route& route) {
    if (route.Splines().empty()) return;
    std::vector<rail::PieceSamples> samples(route.Splines().size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Spline* piece = route.Splines()[i].Get();
        // A null piece keeps an empty sample array, so array i still belongs to spline i.
        if (!piece) continue;
        const float length = piece->GetTotalDistance(true);
        samples[i] = piece->CalculateOrientedPoints(rail::FollowerSpacing(length), false, kResolution);
    }
    route.SetNormalizedRoute(std::move(samples));
}

void RouteHolder::NormalizeRoutes(std::vector<Route>& routes) {
    for (Route& route : routes) NormalizeRoute(route);
}

void RouteHolder::CreateRoute(std::vector<Route>& routes) {
    routes.emplace_back("Route " + std::to_string(routes.size() + 1));
}

void RouteHolder::DeleteRoute(std::vector<Route>& routes, int routeIndex) {
    if (routeIndex < 0 || routeIndex >= static_cast<int>(routes.size())) return;
    // Routes after the erased one move down by one index.
    routes.erase(routes.begin() + routeIndex);
}

bool RouteHolder::ApplyRoute(const std::vector<Route>& routes, ILocomotive* locomotive, int routeIndex,
                             bool applyCustomPositionAlongRails, float positionAlongRails) {
    if (!locomotive) return false;
    // Negative indices name the same route (-2 is route 2); taken in 64 bits so that the most
    // negative int has a magnitude too.
    const long long index = std::llabs(static_cast<long long>(routeIndex));
    // With three routes, -2 becomes 2 and is accepted, while 3 and -3 are refused.
    if (index >= static_cast<long long>(routes.size())) return false;
    locomotive->AssignRoute(routes[static_cast<std::size_t>(index)],
                            StartPosition(applyCustomPositionAlongRails, positionAlongRails));
    return true;
}

bool RouteHolder::ApplyRoute(const Route& route, ILocomotive* locomotive, bool applyCustomPositionAlongRails,
                             float positionAlongRails) {
    if (!locomotive || !route.IsValid()) return false;
    locomotive->AssignRoute(route, StartPosition(applyCustomPositionAlongRails, positionAlongRails));
    return true;
}
