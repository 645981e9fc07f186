#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

// A slot in the registry of live objects. The generation changes whenever a slot is reused, so an
// id of a destroyed object never matches a newer one.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never issued: a default id is "nothing"

    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return generation != 0; }
};

class Object;

struct RegistrySlot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
};

// Base of everything a reference can point at: scene objects, components, data assets. Each
// object holds one registry slot for its lifetime.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    // Unique while the object lives; stable across frames (the "instance id" content scripts key by).
    std::int64_t GetInstanceID() const { return (std::int64_t(id_.generation) << 32) | id_.index; }

    // The object behind an id, or nullptr once it is gone. Inline: every Ref read comes here.
    static Object* Find(ObjectId id) {
        if (id.index >= registrySlots.size()) return nullptr;
        const RegistrySlot& slot = registrySlots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

protected:
    // Makes every reference to this object read absent now, before the memory is freed (the
    // runtime frees destroyed objects at the end of the frame).
    void ReleaseId();

private:
    friend class Lifecycle;
    // The table of live objects; slot 0 stays empty so that index 0 means nothing. Objects live
    // on the main thread only, so it needs no lock. Only objects made after static start-up use it.
    // Only Object itself writes it: a slot changed from outside would make Refs lie.
    static inline std::vector<RegistrySlot> registrySlots{RegistrySlot{}};
    static inline std::vector<std::uint32_t> registryFree;
    ObjectId id_;
};

// A weak reference: reads as absent once its target is destroyed. T may be an Object type or an
// interface implemented by one (found through dynamic_cast).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), id_(IdOf(target)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Get()), id_(other.Get() ? other.id() : ObjectId{}) {}

    T* Get() const { return ptr_ && Object::Find(id_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    ObjectId id() const { return id_; }
    // The raw pointer as stored, without the liveness test; only for remapping copies.
    T* Unchecked() const { return ptr_; }

    // Comparing with a pointer or nullptr goes through the conversion to T*.
    bool operator==(const Ref& other) const { return Get() == other.Get(); }

private:
    static ObjectId IdOf(T* target) {
        if (!target) return {};
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(target)->id();
        } else {
            const auto* object = dynamic_cast<const Object*>(target);
            return object ? object->id() : ObjectId{};
        }
    }

    T* ptr_ = nullptr;
    ObjectId id_;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    std::size_t operator()(const engine::ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>()((std::uint64_t(id.generation) << 32) | id.index);
    }
};
