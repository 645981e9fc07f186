#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace engine::physics {
namespace {

constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

// A proxy touching more cells than this is kept out of the grid and checked against everything:
// inserting a kilometre-long volume into thousands of cells would cost more than the scan.
constexpr std::int64_t kMaxCellsPerProxy = 64;

// Cells below this edge length would turn ordinary boxes into oversize ones.
constexpr float kMinCellSize = 0.01f;

bool SameShape(const Shape& x, const Shape& y) {
    if (x.index() != y.index()) return false;
    if (const auto* a = std::get_if<OrientedBox>(&x)) {
        const auto& b = std::get<OrientedBox>(y);
        return a->center == b.center && a->halfExtents == b.halfExtents && a->rotation == b.rotation;
    }
    const auto& a = std::get<Sphere>(x);
    const auto& b = std::get<Sphere>(y);
    return a.center == b.center && a.radius == b.radius;
}

bool IsFinite(const Aabb& box) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i])) return false;
    return true;
}

std::uint64_t PairKey(ProxyHandle low, ProxyHandle high) {
    return (std::uint64_t(low) << 32) | high;
}

Sphere SphereOf(const BoxFrame& frame) { return {frame.center, frame.halfExtents.x}; }

// Least significant digit first radix sort on the low `keyBits` of key(x); stable. With tens of
// thousands of records per step this is several times faster than a comparison sort.
template <class T, class Key>
void RadixSort(std::vector<T>& records, std::vector<T>& scratch, int keyBits, Key key) {
    constexpr int kDigitBits = 11;
    constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
    std::size_t counts[kBuckets];
    scratch.resize(records.size());
    for (int shift = 0; shift < keyBits; shift += kDigitBits) {
        std::fill(std::begin(counts), std::end(counts), 0);
        for (const T& r : records) ++counts[(key(r) >> shift) & (kBuckets - 1)];
        std::size_t running = 0;
        for (std::size_t& c : counts) {
            const std::size_t n = c;
            c = running;
            running += n;
        }
        for (const T& r : records) scratch[counts[(key(r) >> shift) & (kBuckets - 1)]++] = r;
        records.swap(scratch);
    }
}

// Spreads the low 16 bits of v to the even bit positions.
std::uint32_t SpreadBits(std::uint32_t v) {
    v &= 0xFFFFu;
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

}  // namespace

PhysicsWorld::PhysicsWorld() { handleToSlot_.push_back(kNoSlot); }  // handle 0 is never issued

PhysicsWorld::~PhysicsWorld() = default;

std::uint32_t PhysicsWorld::SlotOf(ProxyHandle handle) const {
    return handle < handleToSlot_.size() ? handleToSlot_[handle] : kNoSlot;
}

void PhysicsWorld::Solve(std::uint32_t slot) {
    Cold& c = cold_[slot];
    Body& body = bodies_[slot];
    if (const auto* box = std::get_if<OrientedBox>(&c.desc.shape)) {
        body.isBox = true;
        body.frame = BoxFrame::From(*box);
        bounds_[slot] = WorldAabb(body.frame);
    } else {
        const auto& sphere = std::get<Sphere>(c.desc.shape);
        body.isBox = false;
        body.frame = BoxFrame{};
        body.frame.center = sphere.center;
        body.frame.halfExtents = glm::vec3(std::abs(sphere.radius));
        bounds_[slot] = WorldAabb(SphereOf(body.frame));
    }
    body.isTrigger = c.desc.isTrigger;
    // A NaN from a broken transform must not reach the grid; such a proxy touches nothing until
    // it is given a finite shape again.
    c.valid = IsFinite(bounds_[slot]);
}

void PhysicsWorld::Unplace(std::uint32_t slot) {
    Hot& h = hot_[slot];
    switch (h.placement) {
        case Placement::Base:
            ++Group(slot).leftBase;  // its entry stays in the index, skipped from now on
            break;
        case Placement::Overlay: {
            RestingSet& set = Group(slot);
            const std::uint32_t pos = cold_[slot].overlayPos;
            set.overlaySlots[pos] = set.overlaySlots.back();
            cold_[set.overlaySlots[pos]].overlayPos = pos;
            set.overlaySlots.pop_back();
            set.overlayChanged = true;
            break;
        }
        case Placement::Oversize: {
            auto it = std::find(oversize_.begin(), oversize_.end(), slot);
            if (it != oversize_.end()) {
                *it = oversize_.back();
                oversize_.pop_back();
            }
            break;
        }
        case Placement::Idle:
        case Placement::Loose:
            break;
    }
    h.placement = Placement::Idle;
}

void PhysicsWorld::Touch(std::uint32_t slot) {
    Hot& h = hot_[slot];
    const Cold& c = cold_[slot];
    const bool resting = h.placement == Placement::Base || h.placement == Placement::Overlay;
    if (resting || !c.desc.enabled || !c.valid) Unplace(slot);
    if (c.desc.enabled && c.valid && h.placement == Placement::Idle) h.placement = Placement::Loose;
    if (!h.dirty) {
        h.dirty = true;
        dirty_.push_back(meta_[slot].handle);
    }
}

void PhysicsWorld::Rest(std::uint32_t slot) {
    if (movingTriggers_.RangeOf(bounds_[slot]).CellCount() > kMaxCellsPerProxy) {
        oversize_.push_back(slot);
        hot_[slot].placement = Placement::Oversize;
        return;
    }
    RestingSet& set = Group(slot);
    cold_[slot].overlayPos = std::uint32_t(set.overlaySlots.size());
    set.overlaySlots.push_back(slot);
    set.overlayChanged = true;
    hot_[slot].placement = Placement::Overlay;
}

void PhysicsWorld::RebuildBase(RestingSet& set, bool triggers) {
    items_.clear();
    for (std::uint32_t slot = 0; slot < hot_.size(); ++slot) {
        const Placement p = hot_[slot].placement;
        if ((p != Placement::Base && p != Placement::Overlay) || bodies_[slot].isTrigger != triggers) continue;
        items_.push_back({slot, bounds_[slot]});
        hot_[slot].placement = Placement::Base;
    }
    // Neighbours in space become neighbours in memory, so that a query's cells share cache lines.
    const CellIndex& grid = set.base;
    std::stable_sort(items_.begin(), items_.end(), [&](const CellIndex::Item& a, const CellIndex::Item& b) {
        const CellCoord ca = grid.CellOf(a.box.min), cb = grid.CellOf(b.box.min);
        if (ca.x != cb.x) return ca.x < cb.x;
        if (ca.z != cb.z) return ca.z < cb.z;
        return ca.y < cb.y;
    });
    set.base.Build(items_);
    set.baseCount = items_.size();
    set.leftBase = 0;
    set.overlay.Clear();
    set.overlaySlots.clear();
    set.overlayChanged = false;
}

ProxyHandle PhysicsWorld::Add(const ProxyDesc& desc) {
    assert(nextHandle_ != 0 && "proxy handles exhausted");
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = std::uint32_t(hot_.size());
        bodies_.emplace_back();
        bounds_.emplace_back();
        hot_.emplace_back();
        meta_.emplace_back();
        cold_.emplace_back();
    }
    const ProxyHandle handle = nextHandle_++;
    handleToSlot_.push_back(slot);
    hot_[slot] = Hot{};
    meta_[slot] = Meta{desc.userId, 0, handle};
    cold_[slot] = Cold{desc, false, 0};
    Solve(slot);
    ++liveCount_;
    if (desc.enabled) ++enabledCount_;
    Touch(slot);
    return handle;
}

bool PhysicsWorld::Remove(ProxyHandle handle) {
    const std::uint32_t slot = SlotOf(handle);
    if (slot == kNoSlot) return false;
    Unplace(slot);
    if (cold_[slot].desc.enabled) --enabledCount_;
    handleToSlot_[handle] = kNoSlot;
    meta_[slot].handle = kNoProxy;
    hot_[slot].dirty = false;
    freeSlots_.push_back(slot);
    --liveCount_;
    return true;
}

bool PhysicsWorld::SetShape(ProxyHandle handle, const Shape& shape) {
    const std::uint32_t slot = SlotOf(handle);
    if (slot == kNoSlot) return false;
    if (SameShape(cold_[slot].desc.shape, shape)) return true;
    cold_[slot].desc.shape = shape;
    Solve(slot);
    Touch(slot);
    return true;
}

bool PhysicsWorld::SetTrigger(ProxyHandle handle, bool isTrigger) {
    const std::uint32_t slot = SlotOf(handle);
    if (slot == kNoSlot) return false;
    if (cold_[slot].desc.isTrigger == isTrigger) return true;
    Unplace(slot);  // while the flag still names the group it rests in
    cold_[slot].desc.isTrigger = isTrigger;
    bodies_[slot].isTrigger = isTrigger;
    Touch(slot);
    return true;
}

bool PhysicsWorld::SetEnabled(ProxyHandle handle, bool enabled) {
    const std::uint32_t slot = SlotOf(handle);
    if (slot == kNoSlot) return false;
    Cold& c = cold_[slot];
    if (c.desc.enabled == enabled) return true;
    c.desc.enabled = enabled;
    if (enabled) {
        ++enabledCount_;
        Touch(slot);
    } else {
        --enabledCount_;
        Unplace(slot);
        ++meta_[slot].epoch;
    }
    return true;
}

bool PhysicsWorld::SetLayer(ProxyHandle handle, int layer) {
    const std::uint32_t slot = SlotOf(handle);
    if (slot == kNoSlot) return false;
    cold_[slot].desc.layer = layer;  // only ray casts read the layer
    return true;
}

bool PhysicsWorld::SetUserId(ProxyHandle handle, std::uint64_t userId) {
    const std::uint32_t slot = SlotOf(handle);
    if (slot == kNoSlot) return false;
    cold_[slot].desc.userId = userId;
    meta_[slot].userId = userId;
    return true;
}

const ProxyDesc* PhysicsWorld::Find(ProxyHandle handle) const {
    const std::uint32_t slot = SlotOf(handle);
    return slot == kNoSlot ? nullptr : &cold_[slot].desc;
}

void PhysicsWorld::MaybeResize() {
    if (enabledCount_ == 0) return;
    const bool grown = enabledCount_ > 2 * std::max<std::size_t>(sizedForCount_, 16);
    const bool shrunk = sizedForCount_ > 64 && enabledCount_ * 4 < sizedForCount_;
    if (cellSize_ > 0.0f && !grown && !shrunk) return;

    // A cell about as large as the typical proxy keeps each one in a few cells and each cell
    // short. The median ignores the odd huge terrain box that would skew a mean.
    std::vector<float> extents;
    extents.reserve(enabledCount_);
    for (std::uint32_t slot = 0; slot < hot_.size(); ++slot) {
        if (meta_[slot].handle == kNoProxy || hot_[slot].placement == Placement::Idle) continue;
        const glm::vec3 size = bounds_[slot].max - bounds_[slot].min;
        extents.push_back(std::max({size.x, size.y, size.z}));
    }
    if (extents.empty()) return;
    auto middle = extents.begin() + std::ptrdiff_t(extents.size() / 2);
    std::nth_element(extents.begin(), middle, extents.end());
    cellSize_ = std::max(*middle, kMinCellSize);
    sizedForCount_ = enabledCount_;

    for (RestingSet& set : resting_) {
        set.base.SetCellSize(cellSize_);
        set.overlay.SetCellSize(cellSize_);
        set.overlaySlots.clear();
    }
    movingTriggers_.SetCellSize(cellSize_);
    oversize_.clear();
    for (std::uint32_t slot = 0; slot < hot_.size(); ++slot) {
        Hot& h = hot_[slot];
        const bool placed = h.placement == Placement::Base || h.placement == Placement::Overlay ||
                            h.placement == Placement::Oversize;
        if (!placed) continue;
        // A changed oversize proxy is sorted out with the other changed ones in Step.
        h.placement = Placement::Loose;
        if (h.dirty) continue;
        if (movingTriggers_.RangeOf(bounds_[slot]).CellCount() > kMaxCellsPerProxy) {
            oversize_.push_back(slot);
            h.placement = Placement::Oversize;
        } else {
            h.placement = Placement::Base;
        }
    }
    RebuildBase(resting_[0], false);
    RebuildBase(resting_[1], true);
}

const std::vector<TriggerEvent>& PhysicsWorld::Step() {
    stats_ = StepStats{};
    events_.clear();
    enters_.clear();
    stays_.clear();
    pairs_.clear();

    MaybeResize();

    // Proxies that moved in the last step and stood still since come to rest now: from here on
    // only those that move are queried, and static ones are indexed once.
    for (ProxyHandle h : moving_) {
        const std::uint32_t slot = SlotOf(h);
        if (slot != kNoSlot && !hot_[slot].dirty && hot_[slot].placement == Placement::Loose) Rest(slot);
    }
    moving_.clear();
    for (int group = 0; group < 2; ++group) {
        RestingSet& set = resting_[group];
        // Rebuilding costs about as much as a few steps of queries; do it once the overlay or
        // the skipped entries have grown to a good part of the base.
        if (set.overlaySlots.size() + set.leftBase > set.baseCount / 4 + 64) {
            RebuildBase(set, group == 1);
        } else if (set.overlayChanged) {
            items_.clear();
            for (std::uint32_t slot : set.overlaySlots) items_.push_back({slot, bounds_[slot]});
            set.overlay.Build(items_);
            set.overlayChanged = false;
        }
    }

    active_.clear();
    for (ProxyHandle h : dirty_) {
        const std::uint32_t slot = SlotOf(h);
        if (slot == kNoSlot) continue;
        if (hot_[slot].placement == Placement::Idle) {  // disabled or not finite: only Exits remain
            hot_[slot].dirty = false;
            continue;
        }
        active_.push_back(slot);
    }
    dirty_.clear();

    items_.clear();
    activeRanges_.clear();
    for (std::uint32_t slot : active_) {
        Hot& h = hot_[slot];
        const CellRange range = movingTriggers_.RangeOf(bounds_[slot]);
        activeRanges_.push_back(range);
        if (range.CellCount() > kMaxCellsPerProxy) {
            if (h.placement != Placement::Oversize) {
                oversize_.push_back(slot);
                h.placement = Placement::Oversize;
            }
            continue;
        }
        if (h.placement == Placement::Oversize) Unplace(slot);
        h.placement = Placement::Loose;
        if (bodies_[slot].isTrigger) items_.push_back({slot, bounds_[slot]});
        moving_.push_back(meta_[slot].handle);
    }
    movingTriggers_.Build(items_);

    OrderQueriesBySpace();
    for (const QueryOrder& q : queryOrder_) QueryLoose(active_[q.index], activeRanges_[q.index]);
    QueryOversize();

    SortPairs();
    MergeContacts();

    for (std::uint32_t slot : active_) hot_[slot].dirty = false;

    stats_.activeProxies = active_.size();
    stats_.contacts = contacts_.size();
    stats_.events = events_.size();
    stats_.cellSize = cellSize_;
    return events_;
}

void PhysicsWorld::TestPair(std::uint32_t slotA, std::uint32_t slotB) {
    ++stats_.narrowPhaseTests;
    // Always the lower handle first: the test is not bit-for-bit symmetric at a touch, and which
    // side happens to query must not change the answer.
    if (meta_[slotB].handle < meta_[slotA].handle) std::swap(slotA, slotB);
    const Body& a = bodies_[slotA];
    const Body& b = bodies_[slotB];
    bool touching;
    if (a.isBox && b.isBox) touching = Overlaps(a.frame, b.frame);
    else if (a.isBox) touching = Overlaps(a.frame, SphereOf(b.frame));
    else if (b.isBox) touching = Overlaps(b.frame, SphereOf(a.frame));
    else touching = Overlaps(SphereOf(a.frame), SphereOf(b.frame));
    if (touching) pairs_.push_back({PairKey(meta_[slotA].handle, meta_[slotB].handle), slotA, slotB});
}

// Every pair with a changed side is found exactly once: a changed proxy looks up the resting
// triggers, a changed trigger also the resting solids, and every changed proxy the changed
// triggers (two changed triggers meet from the lower handle's side). Pairs of two unchanged
// proxies keep their state from the last step without a test.
void PhysicsWorld::QueryLoose(std::uint32_t slot, const CellRange& range) {
    const Aabb& box = bounds_[slot];
    const bool trigger = bodies_[slot].isTrigger;
    auto resting = [&](const CellIndex& index, Placement placement) {
        index.Query(box, range, [&](const CellIndex::Entry& e) {
            if (hot_[e.slot].placement == placement) TestPair(slot, e.slot);
        });
    };
    resting(resting_[1].base, Placement::Base);
    resting(resting_[1].overlay, Placement::Overlay);
    if (trigger) {
        resting(resting_[0].base, Placement::Base);
        resting(resting_[0].overlay, Placement::Overlay);
    }
    const ProxyHandle self = meta_[slot].handle;
    movingTriggers_.Query(box, range, [&](const CellIndex::Entry& e) {
        if (e.slot == slot) return;
        if (trigger && meta_[e.slot].handle < self) return;
        TestPair(slot, e.slot);
    });
}

void PhysicsWorld::QueryOversize() {
    for (std::uint32_t big : oversize_) {
        const ProxyHandle bigHandle = meta_[big].handle;
        const bool bigDirty = hot_[big].dirty;
        const bool bigTrigger = bodies_[big].isTrigger;
        for (std::uint32_t slot = 0; slot < hot_.size(); ++slot) {
            const Hot& x = hot_[slot];
            if (slot == big || x.placement == Placement::Idle || meta_[slot].handle == kNoProxy) continue;
            if (x.placement == Placement::Oversize && meta_[slot].handle < bigHandle) continue;
            if (!bigDirty && !x.dirty) continue;
            if (!bigTrigger && !bodies_[slot].isTrigger) continue;
            if (!bounds_[big].Overlaps(bounds_[slot])) continue;
            TestPair(big, slot);
        }
    }
}

void PhysicsWorld::SortPairs() {
    if (pairs_.size() < 256) {
        std::sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
        return;
    }
    // The key squeezed to the bits that handles use.
    const int handleBits = std::bit_width(nextHandle_);
    RadixSort(pairs_, pairScratch_, 2 * handleBits, [handleBits](const Pair& p) {
        return ((p.key >> 32) << handleBits) | (p.key & 0xFFFFFFFFu);
    });
}

// With many changed proxies, querying them in an order that follows space (a Morton curve over
// the ground plane) keeps the cells and entries of one query in cache for the next. The order
// does not change the result: pairs are sorted afterwards.
void PhysicsWorld::OrderQueriesBySpace() {
    queryOrder_.clear();
    for (std::uint32_t i = 0; i < active_.size(); ++i)
        if (hot_[active_[i]].placement == Placement::Loose) queryOrder_.push_back({0, i});
    if (queryOrder_.size() < 1024) return;
    CellCoord lo = activeRanges_[queryOrder_[0].index].lo, hi = lo;
    for (const QueryOrder& q : queryOrder_) {
        const CellCoord c = activeRanges_[q.index].lo;
        lo = {std::min(lo.x, c.x), 0, std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), 0, std::max(hi.z, c.z)};
    }
    // Coarsen the axes until each fits 16 bits.
    int shiftX = std::max(0, int(std::bit_width(std::uint32_t(std::int64_t(hi.x) - lo.x))) - 16);
    int shiftZ = std::max(0, int(std::bit_width(std::uint32_t(std::int64_t(hi.z) - lo.z))) - 16);
    int bits = 0;
    for (QueryOrder& q : queryOrder_) {
        const CellCoord c = activeRanges_[q.index].lo;
        const auto x = std::uint32_t(std::int64_t(c.x) - lo.x) >> shiftX;
        const auto z = std::uint32_t(std::int64_t(c.z) - lo.z) >> shiftZ;
        q.key = SpreadBits(x) | (SpreadBits(z) << 1);
        bits = std::max(bits, int(std::bit_width(q.key)));
    }
    RadixSort(queryOrder_, queryScratch_, bits, [](const QueryOrder& q) { return q.key; });
}

PhysicsWorld::Contact PhysicsWorld::MakeContact(const Pair& pair) const {
    const Meta& a = meta_[pair.slotA];
    const Meta& b = meta_[pair.slotB];
    return {pair.key, a.epoch, b.epoch, a.userId, b.userId, bodies_[pair.slotA].isTrigger,
            bodies_[pair.slotB].isTrigger};
}

bool PhysicsWorld::StillTouching(const Contact& c) const {
    const std::uint32_t a = SlotOf(ProxyHandle(c.key >> 32));
    const std::uint32_t b = SlotOf(ProxyHandle(c.key & 0xFFFFFFFFu));
    if (a == kNoSlot || b == kNoSlot) return false;
    return hot_[a].placement != Placement::Idle && hot_[b].placement != Placement::Idle &&
           !hot_[a].dirty && !hot_[b].dirty && meta_[a].epoch == c.epochA && meta_[b].epoch == c.epochB;
}

void PhysicsWorld::MergeContacts() {
    auto event = [](TriggerEventKind kind, const Contact& c) {
        return TriggerEvent{kind, ProxyHandle(c.key >> 32), ProxyHandle(c.key & 0xFFFFFFFFu),
                            c.userA, c.userB, c.triggerA, c.triggerB};
    };
    nextContacts_.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < contacts_.size() || j < pairs_.size()) {
        if (j == pairs_.size() || (i < contacts_.size() && contacts_[i].key < pairs_[j].key)) {
            // Not found this step: either untested because neither side changed, or ended.
            Contact c = contacts_[i++];
            if (StillTouching(c)) {
                c.userA = meta_[SlotOf(ProxyHandle(c.key >> 32))].userId;
                c.userB = meta_[SlotOf(ProxyHandle(c.key & 0xFFFFFFFFu))].userId;
                stays_.push_back(event(TriggerEventKind::Stay, c));
                nextContacts_.push_back(c);
            } else {
                events_.push_back(event(TriggerEventKind::Exit, c));
            }
        } else if (i == contacts_.size() || pairs_[j].key < contacts_[i].key) {
            const Contact c = MakeContact(pairs_[j++]);
            enters_.push_back(event(TriggerEventKind::Enter, c));
            stays_.push_back(event(TriggerEventKind::Stay, c));
            nextContacts_.push_back(c);
        } else {
            const Contact& before = contacts_[i++];
            const Contact c = MakeContact(pairs_[j++]);
            if (c.epochA != before.epochA || c.epochB != before.epochB) {
                // Disabled and enabled again since the last step: a new contact.
                events_.push_back(event(TriggerEventKind::Exit, before));
                enters_.push_back(event(TriggerEventKind::Enter, c));
            }
            stays_.push_back(event(TriggerEventKind::Stay, c));
            nextContacts_.push_back(c);
        }
    }
    contacts_.swap(nextContacts_);
    events_.insert(events_.end(), enters_.begin(), enters_.end());
    events_.insert(events_.end(), stays_.begin(), stays_.end());
}

bool PhysicsWorld::InContact(ProxyHandle a, ProxyHandle b) const {
    const std::uint64_t key = a < b ? PairKey(a, b) : PairKey(b, a);
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, std::uint64_t k) { return c.key < k; });
    return it != contacts_.end() && it->key == key;
}

void PhysicsWorld::RaycastSlot(std::uint32_t slot, glm::vec3 origin, glm::vec3 direction,
                               const RaycastFilter& filter, std::optional<RaycastResult>& best,
                               float maxDistance) const {
    if (meta_[slot].handle == kNoProxy || hot_[slot].placement == Placement::Idle) return;
    const Body& body = bodies_[slot];
    if (body.isTrigger && !filter.hitTriggers) return;
    if ((filter.layerMask & LayerBit(cold_[slot].desc.layer)) == 0) return;
    const float limit = best ? best->distance : maxDistance;
    const std::optional<RayHit> hit = body.isBox
                                          ? physics::Raycast(origin, direction, limit, body.frame)
                                          : physics::Raycast(origin, direction, limit, SphereOf(body.frame));
    if (!hit) return;
    const ProxyHandle handle = meta_[slot].handle;
    if (best && (hit->distance > best->distance ||
                 (hit->distance == best->distance && handle >= best->handle)))
        return;
    if (filter.ignore && filter.ignore(handle, meta_[slot].userId)) return;
    best = RaycastResult{handle, meta_[slot].userId, hit->distance, hit->point, hit->normal};
}

// Walks the ray in pieces one cell long and looks into the cells each piece's bounds touch.
// That revisits some cells, but unlike a cell-by-cell walk it cannot skip a cell the ray only
// grazes through rounding. The walk stops once the nearest hit lies within the pieces done.
void PhysicsWorld::RaycastIndex(const CellIndex& index, Placement placement, glm::vec3 origin,
                                glm::vec3 direction, const RaycastFilter& filter,
                                std::optional<RaycastResult>& best, float maxDistance) const {
    if (index.Empty()) return;
    const std::optional<RayInterval> span = RayThroughAabb(origin, direction, index.Bounds());
    if (!span) return;
    const double start = std::max(0.0f, span->enter);
    const double end = std::min(maxDistance, span->exit);
    if (start > end) return;
    const double piece = index.CellSize();
    // Rounding in a piece's end points must not leave out a cell the ray touches.
    const glm::vec3 pad(index.CellSize() * 1e-3f);
    const auto pieces = std::int64_t(std::ceil((end - start) / piece));
    for (std::int64_t k = 0; k <= pieces; ++k) {
        const double t0 = start + double(k) * piece;
        if (t0 > end) return;
        if (best && best->distance < t0) return;
        const double t1 = std::min(t0 + piece, end);
        const glm::vec3 p0 = origin + direction * float(t0);
        const glm::vec3 p1 = origin + direction * float(t1);
        const CellRange range = index.RangeOf({glm::min(p0, p1) - pad, glm::max(p0, p1) + pad});
        for (std::int32_t x = range.lo.x; x <= range.hi.x; ++x)
            for (std::int32_t y = range.lo.y; y <= range.hi.y; ++y)
                for (std::int32_t z = range.lo.z; z <= range.hi.z; ++z)
                    for (const CellIndex::Entry& e : index.Find({x, y, z}))
                        if (hot_[e.slot].placement == placement)
                            RaycastSlot(e.slot, origin, direction, filter, best, maxDistance);
    }
}

std::optional<RaycastResult> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                   float maxDistance,
                                                   const RaycastFilter& filter) const {
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !std::isfinite(length) || !(maxDistance >= 0.0f)) return std::nullopt;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return std::nullopt;
    const glm::vec3 unit = direction / length;

    std::optional<RaycastResult> best;
    // Proxies changed or moving lately are in no index: test them one by one.
    for (const auto* list : {&dirty_, &moving_}) {
        for (ProxyHandle h : *list) {
            const std::uint32_t slot = SlotOf(h);
            if (slot != kNoSlot && hot_[slot].placement == Placement::Loose)
                RaycastSlot(slot, origin, unit, filter, best, maxDistance);
        }
    }
    for (std::uint32_t slot : oversize_) RaycastSlot(slot, origin, unit, filter, best, maxDistance);
    for (int group = filter.hitTriggers ? 1 : 0; group >= 0; --group) {
        RaycastIndex(resting_[group].base, Placement::Base, origin, unit, filter, best, maxDistance);
        RaycastIndex(resting_[group].overlay, Placement::Overlay, origin, unit, filter, best, maxDistance);
    }
    return best;
}

}  // namespace engine::physics
