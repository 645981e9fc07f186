#pragma once
#include "engine/core/lifecycle.h"
#include "engine/core/object.h"

namespace engine {

// The single-instance rule, called from Awake: the first live copy takes `instance`; a later copy
// destroys its own object and gets false, and its Awake should stop there. `instance` is a Ref, so
// it reads absent once its holder's object is gone and the next scene's copy can take it.
template <class T>
bool TakeSingleInstance(Ref<T>& instance, T* self) {
    if (instance && instance.Get() != self) {
        Destroy(self->gameObject());
        return false;
    }
    instance = self;
    return true;
}

}  // namespace engine
