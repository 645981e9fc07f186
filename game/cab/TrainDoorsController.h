#pragma once
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/media/media.h"
#include "game/cab/TrainDoor.h"
#include "game/rail/ITrainDoorsController.h"

class ILocomotive;

// The doors of a locomotive or a wagon. The cab doors are worked from the driving display; the
// passenger doors open on the platform side, here and on every connected wagon, whose controllers
// a locomotive keeps in train order.
class TrainDoorsController final : public engine::Behaviour, public ITrainDoorsController {
    RAILDUTY_REFLECT(TrainDoorsController);

public:
    // Cab doors: one pair of sounds for both doors.
    engine::Ref<engine::AudioSource> openCabinDoorSFX;
    engine::Ref<engine::AudioSource> closeCabinDoorSFX;
    engine::Ref<TrainDoor> cabinDoorLeft;
    engine::Ref<TrainDoor> cabinDoorRight;

    // Passenger doors: a sound plays once for a whole side.
    engine::Ref<engine::AudioSource> openPassengerDoorSFX;
    engine::Ref<engine::AudioSource> closePassengerDoorSFX;
    engine::Ref<engine::AudioSource> closeDoorsWarningSFX;
    std::vector<engine::Ref<TrainDoor>> passengerDoorsLeft;
    std::vector<engine::Ref<TrainDoor>> passengerDoorsRight;

    ::StationDoorDirection StationDoorDirection() const override { return _stationDoorDirection; }
    // Passed on to the wagons, so the whole train opens on the platform side.
    void SetStationDoorDirection(::StationDoorDirection value) override;
    bool CabinLeftDoorOpen() const override { return _cabinLeftDoorOpen; }
    bool CabinRightDoorOpen() const override { return _cabinRightDoorOpen; }
    bool PassengerLeftDoorOpen() const override { return _passengerLeftDoorOpen; }
    bool PassengerRightDoorOpen() const override { return _passengerRightDoorOpen; }

    void OpenCabinDoorLeft() override;
    void OpenCabinDoorRight() override;
    void CloseCabinDoorLeft() override;
    void CloseCabinDoorRight() override;
    void OpenPassengersDoors() override;
    void OpenPassengersDoors(::StationDoorDirection direction) override;
    void ClosePassengersDoors() override;
    void ClosePassengersLeftDoors() override;
    void ClosePassengersRightDoors() override;
    void UpdateWagonsDoorsControllers() override;
    void CloseDoorWarning();

    const std::vector<engine::Ref<TrainDoorsController>>& WagonsDoorsControllers() const {
        return _wagonsDoorsControllers;
    }

protected:
    void Start() override;

private:
    enum class Side { Left, Right };
    bool OpenSide(Side side);
    bool CloseSide(Side side);
    void CopyFlagsFrom(const TrainDoorsController& wagon);

    bool _cabinLeftDoorOpen = false;
    bool _cabinRightDoorOpen = false;
    bool _passengerLeftDoorOpen = false;
    bool _passengerRightDoorOpen = false;
    ::StationDoorDirection _stationDoorDirection = ::StationDoorDirection::BothSides;
    engine::Ref<ILocomotive> _locomotive;  // none on a wagon
    std::vector<engine::Ref<TrainDoorsController>> _wagonsDoorsControllers;
};

RAILDUTY_BEHAVIOUR(TrainDoorsController, FIELD(openCabinDoorSFX), FIELD(closeCabinDoorSFX), FIELD(cabinDoorLeft),
                   FIELD(cabinDoorRight), FIELD(openPassengerDoorSFX), FIELD(closePassengerDoorSFX),
                   FIELD(closeDoorsWarningSFX), FIELD(passengerDoorsLeft), FIELD(passengerDoorsRight),
                   OPERATION(OpenCabinDoorLeft), OPERATION(OpenCabinDoorRight), OPERATION(CloseCabinDoorLeft),
                   OPERATION(CloseCabinDoorRight), OPERATION_OF(OpenPassengersDoors, void (TrainDoorsController::*)()),
                   OPERATION(ClosePassengersDoors), OPERATION(ClosePassengersLeftDoors),
                   OPERATION(ClosePassengersRightDoors), OPERATION(CloseDoorWarning));
