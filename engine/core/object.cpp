#include "engine/core/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
};

// All game objects live on the main thread, so the registry needs no lock.
struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so that index 0 means nothing
    std::vector<std::uint32_t> free;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

Object::Object() {
    auto& r = registry();
    std::uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.push_back({});
    }
    Slot& slot = r.slots[index];
    slot.object = this;
    if (++slot.generation == 0) slot.generation = 1;
    id_ = {index, slot.generation};
}

Object::~Object() { ReleaseId(); }

void Object::ReleaseId() {
    if (!id_) return;
    auto& r = registry();
    Slot& slot = r.slots[id_.index];
    slot.object = nullptr;
    // Bumping the generation here (not at reuse) makes every id of this object stale at once.
    if (++slot.generation == 0) slot.generation = 1;
    r.free.push_back(id_.index);
    id_ = {};
}

Object* Object::Find(ObjectId id) {
    const auto& slots = registry().slots;
    if (id.index >= slots.size()) return nullptr;
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace engine
