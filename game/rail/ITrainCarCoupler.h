#pragma once

enum class CarCouplerType { FrontCoupler = 0, BackCoupler = 1 };

// A coupler at one end of a railway vehicle, as other couplers see it when they touch.
class ITrainCarCoupler {
public:
    virtual ~ITrainCarCoupler() = default;
    virtual bool IsBackJoint() const = 0;
    virtual bool IsLocomotive() const = 0;
    virtual bool IsWagon() const = 0;
};
