#pragma once
#include <vector>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/Spline.h"

class ILocomotive;

// A track switch, operated by its switch triggers. A spline-driven locomotive is moved onto the
// route of the setting in force when it arrives; any other kind of locomotive gets the alternative
// rail colliders shown or hidden. Either way the switch then turns to its other setting, so
// trains take the two ways in turn.
class RailroadSwitch_v3 final : public engine::Behaviour {
    RAILDUTY_REFLECT(RailroadSwitch_v3);

public:
    bool Activated() const { return _activated; }
    const std::vector<engine::Ref<engine::GameObject>>& RailsColliders() const { return _railsColliders; }
    void SetRailsColliders(std::vector<engine::Ref<engine::GameObject>> value) { _railsColliders = std::move(value); }
    const std::vector<engine::Ref<Spline>>& RailsSplines() const { return _railsSplines; }
    void SetRailsSplines(std::vector<engine::Ref<Spline>> value) { _railsSplines = std::move(value); }
    // Validated (pruned against the route manager) before it is read.
    const std::vector<int>& AffectedRoutes();
    void SetAffectedRoutes(std::vector<int> value) { _affectedRoutes = std::move(value); }
    engine::ConfiguredEvent& OnActivate() { return _onActivate; }
    engine::ConfiguredEvent& OnDeactivate() { return _onDeactivate; }
    engine::ConfiguredEvent& OnSwitch() { return _onSwitch; }

    // The collider switch: every alternative rail object changes its active state.
    void SwitchRails();
    // Positions of `indexes` become active exactly when `activation` is true, the others the
    // opposite; the setting does not flip.
    void SwitchRailsByIndex(const std::vector<int>& indexes, bool activation);
    // The route switch: left and right are positions in the affected routes, used while the
    // switch is activated and deactivated respectively.
    void SplineBasedSwitchRails(ILocomotive* locomotive, int leftRouteIndex, int rightRouteIndex);
    // False without a live route manager or without affected routes; otherwise drops the entries
    // that name routes the manager does not have.
    bool ValidateAffectedRoutes();

private:
    void UpdateActivationStatus();

    bool _activated = false;  // never loaded: every switch starts deactivated
    std::vector<engine::Ref<engine::GameObject>> _railsColliders;
    std::vector<engine::Ref<Spline>> _railsSplines;
    std::vector<int> _affectedRoutes;
    engine::ConfiguredEvent _onActivate;
    engine::ConfiguredEvent _onDeactivate;
    engine::ConfiguredEvent _onSwitch;
};

RAILDUTY_BEHAVIOUR(RailroadSwitch_v3, FIELD(_railsColliders), FIELD(_railsSplines), FIELD(_affectedRoutes),
                   FIELD(_onActivate), FIELD(_onDeactivate), FIELD(_onSwitch), OPERATION(SwitchRails));
