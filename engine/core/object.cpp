#include "engine/core/object.h"

namespace engine {

Object::Object() {
    std::uint32_t index;
    if (!registryFree.empty()) {
        index = registryFree.back();
        registryFree.pop_back();
    } else {
        index = static_cast<std::uint32_t>(registrySlots.size());
        registrySlots.push_back({});
    }
    RegistrySlot& slot = registrySlots[index];
    slot.object = this;
    if (++slot.generation == 0) slot.generation = 1;
    id_ = {index, slot.generation};
}

Object::~Object() { ReleaseId(); }

void Object::ReleaseId() {
    if (!id_) return;
    RegistrySlot& slot = registrySlots[id_.index];
    slot.object = nullptr;
    // Bumping the generation here (not at reuse) makes every id of this object stale at once.
    if (++slot.generation == 0) slot.generation = 1;
    registryFree.push_back(id_.index);
    id_ = {};
}

}  // namespace engine
