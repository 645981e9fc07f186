#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/physics/cell_index.h"
#include "engine/physics/shapes.h"

// The trigger physics: collider proxies, one fixed step of overlap search with Enter/Stay/Exit
// events, and ray casts. It knows nothing of scene objects: the collider components own a proxy
// each (by handle) and turn the events into their behaviours' trigger callbacks.
namespace engine::physics {

// Handles count up from 1 and are never reused, so an Exit that arrives after a proxy was removed
// cannot be mistaken for a newer proxy. The world keeps 4 bytes per handle ever issued.
using ProxyHandle = std::uint32_t;
inline constexpr ProxyHandle kNoProxy = 0;

// Layers 0 to 31. A proxy on kIgnoreRaycastLayer is skipped by every ray cast that uses the
// default mask; that is how terrain probing passes through the objects marked to be ignored.
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }
inline constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~LayerBit(kIgnoreRaycastLayer);

struct ProxyDesc {
    Shape shape = OrientedBox{};
    bool isTrigger = false;
    bool enabled = true;
    int layer = kDefaultLayer;  // outside 0-31: never matched by a ray cast's mask
    std::uint64_t userId = 0;   // opaque; handed back in events and hits
};

enum class TriggerEventKind : std::uint8_t { Enter, Stay, Exit };

// One pair's change in one step; a < b. The user ids and trigger flags are those the pair had in
// contact, so an Exit still names a proxy that has been removed since.
struct TriggerEvent {
    TriggerEventKind kind = TriggerEventKind::Enter;
    ProxyHandle a = kNoProxy;
    ProxyHandle b = kNoProxy;
    std::uint64_t userA = 0;
    std::uint64_t userB = 0;
    bool aIsTrigger = false;
    bool bIsTrigger = false;

    bool operator==(const TriggerEvent&) const = default;
};

struct RaycastFilter {
    std::uint32_t layerMask = kDefaultRaycastLayers;
    bool hitTriggers = true;
    // Returns true for a proxy the ray passes through. Asked only for proxies the ray would hit.
    std::function<bool(ProxyHandle, std::uint64_t userId)> ignore;
};

struct RaycastResult {
    ProxyHandle handle = kNoProxy;
    std::uint64_t userId = 0;
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};

// What the last Step did, for benchmarks and the debug inspector.
struct StepStats {
    std::size_t activeProxies = 0;  // moved, added or changed since the step before
    std::size_t narrowPhaseTests = 0;
    std::size_t contacts = 0;
    std::size_t events = 0;
    float cellSize = 0.0f;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    ProxyHandle Add(const ProxyDesc& desc);
    // Removing or disabling a proxy in contact gives that contact's Exit on the next Step, so the
    // events of one step always arrive together, in the frame loop's trigger dispatch, and never
    // from inside the call that disabled the collider. Calls with an unknown or removed handle
    // change nothing and return false.
    bool Remove(ProxyHandle handle);
    bool SetShape(ProxyHandle handle, const Shape& shape);  // an unchanged shape costs nothing
    bool SetTrigger(ProxyHandle handle, bool isTrigger);
    bool SetEnabled(ProxyHandle handle, bool enabled);
    bool SetLayer(ProxyHandle handle, int layer);
    // SetShape, SetTrigger and SetLayer at once, as the collider components sync every step.
    bool Sync(ProxyHandle handle, const Shape& shape, bool isTrigger, int layer);
    bool SetUserId(ProxyHandle handle, std::uint64_t userId);

    // The proxy's current description, or nullptr for an unknown or removed handle. The pointer
    // is valid until the next Add or change of that proxy.
    const ProxyDesc* Find(ProxyHandle handle) const;
    std::size_t ProxyCount() const { return liveCount_; }

    // One fixed step. Only pairs with at least one trigger among enabled proxies are considered.
    // The events are grouped Exit, then Enter, then Stay, each group ordered by (a, b): a pair's
    // first step of contact gives Enter and then Stay; a pair that stops touching, or whose side
    // was disabled or removed, gives Exit; disabling and re-enabling a proxy between two steps
    // ends its contacts and starts them afresh (Exit, Enter, Stay). The list stays valid until
    // the next Step; proxies may be changed while it is being dispatched.
    const std::vector<TriggerEvent>& Step();

    bool InContact(ProxyHandle a, ProxyHandle b) const;  // as of the last Step
    std::size_t ContactCount() const { return contacts_.size(); }
    const StepStats& LastStepStats() const { return stats_; }

    // The nearest enabled proxy along the ray within maxDistance, on the current shapes (no Step
    // needed): those whose layer is in the filter's mask (the default leaves out
    // kIgnoreRaycastLayer), triggers only if the filter says so, and none the filter's predicate
    // ignores. A proxy the ray starts inside is not hit. Ties go to the lower handle; a zero or
    // non-finite direction or origin hits nothing.
    std::optional<RaycastResult> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                         const RaycastFilter& filter = {}) const;

private:
    enum class Placement : std::uint8_t {
        Idle,     // disabled or without a finite shape: in no structure
        Loose,    // moved or changed lately: queried each step, in no resting index
        Base,     // unchanged for a while: in its group's base index
        Overlay,  // came to rest since the base was built: in the overlay index
    };

    // What every query touches, kept small and apart from the rest so that the broad phase's
    // working set stays in cache with tens of thousands of proxies.
    struct Body {
        BoxFrame frame;  // a sphere keeps its centre here and its radius in halfExtents.x
        bool isBox = true;
    };
    struct Hot {
        Placement placement = Placement::Idle;
        bool dirty = false;  // listed in dirty_ since the last Step
        bool isTrigger = false;
    };
    struct Meta {
        std::uint64_t userId = 0;
        std::uint32_t epoch = 0;        // bumped on disable, so a contact from before is ended
        ProxyHandle handle = kNoProxy;  // kNoProxy: free slot
    };
    struct Cold {
        ProxyDesc desc;
        bool valid = false;            // finite shape
        std::uint32_t overlayPos = 0;  // index in its group's overlay list, while Overlay
    };

    // The resting proxies of one group (solids or triggers): a base index rebuilt now and then,
    // and a small overlay of those that came to rest since. Leaving either only changes the
    // proxy's placement; index entries whose placement no longer matches are skipped.
    struct RestingSet {
        CellIndex base;
        CellIndex overlay;
        std::vector<std::uint32_t> overlaySlots;
        std::size_t baseCount = 0;
        std::size_t leftBase = 0;
        bool overlayChanged = false;
    };

    // One side of a pair as the step sees it.
    struct Side {
        std::uint32_t slot;
        ProxyHandle handle;
        std::uint32_t epoch;
        bool isTrigger;
        std::uint64_t userId;
    };

    // Also a pair found in this step, before merging.
    struct Contact {
        std::uint64_t key;  // a << 32 | b
        std::uint64_t userA, userB;
        std::uint32_t epochA, epochB;
        bool triggerA, triggerB;
        bool entered;  // began this step
    };

    static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
    std::uint32_t SlotOf(ProxyHandle handle) const {
        return handle < handleToSlot_.size() ? handleToSlot_[handle] : kNoSlot;
    }
    void Solve(std::uint32_t slot);  // shape -> frame, bounds, validity
    void Touch(std::uint32_t slot);  // marks for the next Step and takes it out of rest
    void Unplace(std::uint32_t slot);
    void Rest(std::uint32_t slot);  // into its group's overlay
    void RebuildBase(RestingSet& set, bool triggers);
    void MaybeResize();
    RestingSet& Group(std::uint32_t slot) { return resting_[hot_[slot].isTrigger ? 1 : 0]; }

    Side SideOf(std::uint32_t slot) const {
        const Meta& m = meta_[slot];
        return {slot, m.handle, m.epoch, hot_[slot].isTrigger, m.userId};
    }
    void TestPair(const Side& query, std::uint32_t other);
    void RunQuery(std::uint32_t slot);
    void SortPairs();
    void MergeContacts();
    bool StillTouching(const Contact& c) const;  // both sides unchanged since the last Step

    void RaycastSlot(std::uint32_t slot, glm::vec3 origin, glm::vec3 direction, const RaycastFilter& filter,
                     std::optional<RaycastResult>& best, float maxDistance) const;
    void RaycastIndex(const CellIndex& index, Placement placement, glm::vec3 origin, glm::vec3 direction,
                      const RaycastFilter& filter, std::optional<RaycastResult>& best, float maxDistance) const;

    // Per slot.
    std::vector<Body> bodies_;
    std::vector<Aabb> bounds_;
    std::vector<Hot> hot_;
    std::vector<Meta> meta_;
    std::vector<Cold> cold_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> handleToSlot_;  // by handle
    ProxyHandle nextHandle_ = 1;
    std::size_t liveCount_ = 0;
    std::size_t enabledCount_ = 0;

    std::vector<ProxyHandle> dirty_;   // touched since the last Step
    std::vector<ProxyHandle> moving_;  // active in the last Step, still Loose
    std::vector<std::uint32_t> active_;

    RestingSet resting_[2];     // [0] solids, [1] triggers
    CellIndex movingTriggers_;  // rebuilt every step
    std::vector<CellIndex::Item> items_;
    float cellSize_ = 0.0f;  // 0 until the first Step sees a proxy
    std::size_t sizedForCount_ = 0;

    std::vector<Contact> pairs_;
    std::vector<Contact> pairScratch_;
    struct SortKey {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<SortKey> sortKeys_;
    std::vector<SortKey> sortScratch_;
    std::vector<Contact> contacts_;  // sorted by key
    std::vector<Contact> nextContacts_;
    std::vector<TriggerEvent> events_;
    StepStats stats_;
};

}  // namespace engine::physics
