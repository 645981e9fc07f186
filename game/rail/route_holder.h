#pragma once
#include <vector>

#include "game/rail/Route.h"

class ILocomotive;

// The route operations every object that places trains on track by route number shares: the mode
// controllers, the traffic manager and the stand-alone RouteManager. Each holder keeps its own
// `_routes` and `_positionAlongRails` fields (editor-set, registered on the holder) and hands them
// in; where holders differ, the difference is a parameter or the by-route variant below.
struct RouteHolder {
    // The start position most holders hand over when asked for the custom one; the traffic
    // manager's default is the middle of the piece.
    static constexpr float kDefaultPositionAlongRails = 0.6f;
    static constexpr float kTrafficPositionAlongRails = 0.5f;
    // What is handed over when the custom position is not asked for.
    static constexpr float kMiddleOfFirstPiece = 0.5f;
    // The spacing of a piece sampled for a route: its real length over its whole number of units.
    static constexpr float kResolution = 10.0f;

    // Samples every piece of every route that has pieces, once, at about one unit apart; a route
    // without pieces keeps the samples it had. An absent piece leaves its slot empty; a piece
    // shorter than one unit is one step long (its two end nodes).
    static void NormalizeRoutes(std::vector<Route>& routes);
    static void NormalizeRoute(Route& route);

    // Appends "Route {n}", n being the new number of routes; names need not be unique.
    static void CreateRoute(std::vector<Route>& routes);
    // Removes the route at routeIndex; an index outside the list does nothing.
    static void DeleteRoute(std::vector<Route>& routes, int routeIndex);

    // Puts the locomotive on the route at |routeIndex| with its start at positionAlongRails of the
    // first piece when applyCustomPositionAlongRails, else in the middle of it. False (and the
    // locomotive untouched) for an index beyond the list or without a locomotive.
    static bool ApplyRoute(const std::vector<Route>& routes, ILocomotive* locomotive, int routeIndex,
                           bool applyCustomPositionAlongRails, float positionAlongRails);
    // The traffic manager's variant: the route itself is given, and one without pieces is refused.
    static bool ApplyRoute(const Route& route, ILocomotive* locomotive, bool applyCustomPositionAlongRails,
                           float positionAlongRails);

    static float StartPosition(bool applyCustomPositionAlongRails, float positionAlongRails) {
        return applyCustomPositionAlongRails ? positionAlongRails : kMiddleOfFirstPiece;
    }
};
