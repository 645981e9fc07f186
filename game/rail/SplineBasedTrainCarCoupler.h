#pragma once
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "game/rail/ITrainCarCoupler.h"
#include "game/rail/TrainEnums.h"

class SplineBasedLocomotive;
class SplineBasedWagon;

// A coupler at one end of a spline-driven vehicle: a child object of the vehicle with a trigger
// volume. A wagon's coupler that touches another vehicle's coupler joins the wagon to that
// vehicle's train.
class SplineBasedTrainCarCoupler final : public engine::Behaviour, public ITrainCarCoupler {
    RAILDUTY_REFLECT(SplineBasedTrainCarCoupler);

public:
    CarCouplerType couplerType = CarCouplerType::FrontCoupler;

    SplineBasedLocomotive* Locomotive() const { return _locomotive.Get(); }
    SplineBasedWagon* Wagon() const { return _wagon.Get(); }
    bool IsBackJoint() const override { return couplerType == CarCouplerType::BackCoupler; }
    bool IsLocomotive() const override { return _isLocomotive; }
    bool IsWagon() const override { return _isWagon; }

protected:
    void Awake() override;
    // Entering couples with the clank; staying (a wagon whose recoupling timeout ran out while it
    // still touches) couples silently.
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;

private:
    void FindVehicle();
    void TryToCouple(engine::Collider* other, bool playClank);

    engine::Ref<SplineBasedLocomotive> _locomotive;
    engine::Ref<SplineBasedWagon> _wagon;
    bool _isLocomotive = false;
    bool _isWagon = false;
};

RAILDUTY_BEHAVIOUR(SplineBasedTrainCarCoupler, FIELD(couplerType));
