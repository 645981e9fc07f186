#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/content/configured_event.h"
#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"

class PassengerTags;
class TrainStationController;

// A trigger volume on a child of a vehicle: objects tagged as passengers that stand in it ride
// along as children of the vehicle. With kinematic-while-moving, a passenger's rigid body is
// kinematic while the train runs and free while it stands at a station.
class TrainAttachPassenger final : public engine::Behaviour {
    RAILDUTY_REFLECT(TrainAttachPassenger);

public:
    // The tags that mark passengers: the list of the train's PassengerTags while that lives (held
    // weakly, so the volume never reads a list that is gone), else one set here; null: nobody is a
    // passenger.
    const std::vector<std::string>* PassengerTagList() const;
    void SetPassengerTags(std::vector<std::string> tags);
    void SharePassengerTags(PassengerTags& owner);
    bool KinematicWhileMoving() const { return _kinematicWhileMoving; }
    void SetKinematicWhileMoving(bool value) { _kinematicWhileMoving = value; }

    // Making kinematic applies only to a passenger that rides on something (has a parent).
    void SetPassengerKinematic(engine::GameObject* passenger, bool isKinematic);

    // Passengers with station callbacks, for inspection.
    int RegisteredPassengerCount() const { return static_cast<int>(_onStopRuntimeEvents.size()); }

protected:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnDestroy() override;

private:
    using ObjectKey = std::int64_t;  // a passenger's object id
    bool IsPassenger(const engine::GameObject& object) const;
    void Board(engine::GameObject* passenger);
    void Unregister(ObjectKey key);

    std::map<ObjectKey, engine::ConfiguredEvent::ListenerId> _onStopRuntimeEvents;
    std::map<ObjectKey, engine::ConfiguredEvent::ListenerId> _onLeaveRuntimeEvents;
    // The station controller the callbacks were added to, so that they come off the same one.
    engine::Ref<TrainStationController> _callbacksStation;
    engine::Ref<PassengerTags> _sharedTags;
    std::vector<std::string> _ownTags;
    bool _hasOwnTags = false;
    bool _kinematicWhileMoving = false;
};

RAILDUTY_BEHAVIOUR(TrainAttachPassenger);
