#pragma once

// Which side of the train a platform is on; the passenger doors open on that side.
enum class StationDoorDirection { BothSides = 0, Left = 1, Right = 2 };

// The door controller of a locomotive or wagon: cab doors, passenger doors and the list of the
// wagons' controllers. The locomotive asks for the refresh whenever its train's make-up changes.
class ITrainDoorsController {
public:
    virtual ~ITrainDoorsController() = default;

    virtual ::StationDoorDirection StationDoorDirection() const = 0;
    virtual void SetStationDoorDirection(::StationDoorDirection value) = 0;
    virtual bool CabinLeftDoorOpen() const = 0;
    virtual bool CabinRightDoorOpen() const = 0;
    virtual bool PassengerLeftDoorOpen() const = 0;
    virtual bool PassengerRightDoorOpen() const = 0;

    virtual void OpenCabinDoorLeft() = 0;
    virtual void OpenCabinDoorRight() = 0;
    virtual void CloseCabinDoorLeft() = 0;
    virtual void CloseCabinDoorRight() = 0;
    virtual void OpenPassengersDoors() = 0;
    virtual void OpenPassengersDoors(::StationDoorDirection direction) = 0;
    virtual void ClosePassengersDoors() = 0;
    virtual void ClosePassengersLeftDoors() = 0;
    virtual void ClosePassengersRightDoors() = 0;
    // Rebuilds the list of the connected wagons' door controllers, in train order.
    virtual void UpdateWagonsDoorsControllers() = 0;
};
