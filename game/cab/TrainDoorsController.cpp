/*
 * Opens and closes the cab doors of one vehicle and the passenger doors of a whole train. Opening
 * and closing calls check a flag first, then move the door objects, and both flag and sound follow
 * from what those report. Passenger calls work on the vehicle's own doors, then repeat themselves
 * on the wagon controllers and copy back their passenger flags. The list of those controllers
 * comes from the locomotive's connected wagons, filled at Start and rebuilt by
 * UpdateWagonsDoorsControllers.
 */
#include "game/cab/TrainDoorsController.h"

#include "engine/media/media.h"
#include "game/cab/TrainDoor.h"
#include "game/rail/ILocomotive.h"

namespace {

void Play(const engine::Ref<engine::AudioSource>& sound) {
    if (engine::AudioSource* source = sound.Get()) source->Play();
}

// A missing door never opens or closes.
bool OpenDoor(const engine::Ref<TrainDoor>& door) { return door && door->Open(); }
bool CloseDoor(const engine::Ref<TrainDoor>& door) { return door && door->Close(); }

// A side counts as moved when its last door moved; an empty side never does.
template <class MoveOne>
bool MoveAll(const std::vector<engine::Ref<TrainDoor>>& doors, MoveOne move) {
    // The loop has no early exit, so a missing or already moved door does not keep the ones after
    // it from moving.
    bool lastMoved = false;
    for (const auto& door : doors) lastMoved = move(door);
    return lastMoved;
}

}  // namespace

void TrainDoorsController::Start() {
    // Must come before the rebuild, which returns at once when no locomotive is set.
    _locomotive = GetComponent<ILocomotive>();
    UpdateWagonsDoorsControllers();
}

void TrainDoorsController::OpenCabinDoorLeft() {
    if (_cabinLeftDoorOpen) return;
    // The flag takes the door's own answer, so a missing door leaves it false, plays nothing and
    // lets a later call try again.
    _cabinLeftDoorOpen = OpenDoor(cabinDoorLeft);
    if (_cabinLeftDoorOpen) Play(openCabinDoorSFX);
}

void TrainDoorsController::OpenCabinDoorRight() {
    if (_cabinRightDoorOpen) return;
    _cabinRightDoorOpen = OpenDoor(cabinDoorRight);
    if (_cabinRightDoorOpen) Play(openCabinDoorSFX);
}

void TrainDoorsController::CloseCabinDoorLeft() {
    if (!_cabinLeftDoorOpen) return;
    const bool closed = CloseDoor(cabinDoorLeft);
    if (closed) Play(closeCabinDoorSFX);
    // Only a door that reports movement clears the flag; otherwise it stays set and the next call
    // tries again.
    _cabinLeftDoorOpen = !closed;
}

void TrainDoorsController::CloseCabinDoorRight() {
    if (!_cabinRightDoorOpen) return;
    const bool closed = CloseDoor(cabinDoorRight);
    if (closed) Play(closeCabinDoorSFX);
    _cabinRightDoorOpen = !closed;
}

void TrainDoorsController::SetStationDoorDirection(::StationDoorDirection value) {
    _stationDoorDirection = value;
    for (const auto& wagon : _wagonsDoorsControllers)
        if (wagon) wagon->SetStationDoorDirection(value);
}

bool TrainDoorsController::OpenSide(Side side) {
    const bool opened = MoveAll(side == Side::Left ? passengerDoorsLeft : passengerDoorsRight, OpenDoor);
    if (opened) Play(openPassengerDoorSFX);
    return opened;
}

bool TrainDoorsController::CloseSide(Side side) {
    const bool closed = MoveAll(side == Side::Left ? passengerDoorsLeft : passengerDoorsRight, CloseDoor);
    if (closed) Play(closePassengerDoorSFX);
    return closed;
}

// Takes over the passenger flags alone; the cab door flags stay the vehicle's own.
void TrainDoorsController::CopyFlagsFrom(const TrainDoorsController& wagon) {
    _passengerLeftDoorOpen = wagon._passengerLeftDoorOpen;
    _passengerRightDoorOpen = wagon._passengerRightDoorOpen;
}

void TrainDoorsController::OpenPassengersDoors() {
    // A side is ruled out only by the opposite value: Left gives left true and right false, while
    // BothSides leaves both true.
    const bool left = _stationDoorDirection != ::StationDoorDirection::Right;
    const bool right = _stationDoorDirection != ::StationDoorDirection::Left;
    if (left && !_passengerLeftDoorOpen) _passengerLeftDoorOpen = OpenSide(Side::Left);
    if (right && !_passengerRightDoorOpen) _passengerRightDoorOpen = OpenSide(Side::Right);
    // The train's flags end as the last wagon's.
    for (const auto& wagon : _wagonsDoorsControllers) {
        if (!wagon) continue;
        wagon->OpenPassengersDoors();
        CopyFlagsFrom(*wagon);
    }
}

void TrainDoorsController::OpenPassengersDoors(::StationDoorDirection direction) {
    // The direction is stored first because the overload without arguments reads it, here and on
    // each wagon.
    SetStationDoorDirection(direction);
    OpenPassengersDoors();
}

void TrainDoorsController::ClosePassengersDoors() {
    if (_passengerLeftDoorOpen) _passengerLeftDoorOpen = !CloseSide(Side::Left);
    if (_passengerRightDoorOpen) _passengerRightDoorOpen = !CloseSide(Side::Right);
    for (const auto& wagon : _wagonsDoorsControllers) {
        if (!wagon) continue;
        wagon->ClosePassengersDoors();
        CopyFlagsFrom(*wagon);
    }
}

void TrainDoorsController::ClosePassengersLeftDoors() {
    if (_passengerLeftDoorOpen) _passengerLeftDoorOpen = !CloseSide(Side::Left);
    for (const auto& wagon : _wagonsDoorsControllers) {
        if (!wagon) continue;
        wagon->ClosePassengersLeftDoors();
        CopyFlagsFrom(*wagon);
    }
}

void TrainDoorsController::ClosePassengersRightDoors() {
    if (_passengerRightDoorOpen) _passengerRightDoorOpen = !CloseSide(Side::Right);
    for (const auto& wagon : _wagonsDoorsControllers) {
        if (!wagon) continue;
        wagon->ClosePassengersRightDoors();
        CopyFlagsFrom(*wagon);
    }
}

void TrainDoorsController::CloseDoorWarning() {
    Play(closeDoorsWarningSFX);
    for (const auto& wagon : _wagonsDoorsControllers)
        if (wagon) wagon->CloseDoorWarning();
}

void TrainDoorsController::UpdateWagonsDoorsControllers() {
    ILocomotive* locomotive = _locomotive.Get();
    if (!locomotive) return;
    // Reached only with a locomotive, so a call without one leaves the list alone. Wagons lacking
    // a door controller are skipped, so list positions need not match wagon positions.
    _wagonsDoorsControllers.clear();
    for (engine::GameObject* wagon : locomotive->ConnectedWagons())
        if (wagon)
            if (auto* doors = wagon->GetComponent<TrainDoorsController>()) _wagonsDoorsControllers.emplace_back(doors);
}
