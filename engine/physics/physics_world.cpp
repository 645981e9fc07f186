#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

namespace engine::physics {
namespace {

// A floor for the cell size, so that a scene of points does not make a grid of specks.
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

std::uint64_t PairKey(ProxyHandle low, ProxyHandle high) { return (std::uint64_t(low) << 32) | high; }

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

}  // namespace

PhysicsWorld::PhysicsWorld() { handleToSlot_.push_back(kNoSlot); }  // handle 0 is never issued

PhysicsWorld::~PhysicsWorld() = default;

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
    hot_[slot].isTrigger = c.desc.isTrigger;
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
        case Placement::Idle:
        case Placement::Loose: break;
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
        if ((p != Placement::Base && p != Placement::Overlay) || hot_[slot].isTrigger != triggers) continue;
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
    assert(hot_.size() < CellIndex::kSlotMask && "too many proxies for the cell index");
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
    hot_[slot].isTrigger = isTrigger;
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

bool PhysicsWorld::Sync(ProxyHandle handle, const Shape& shape, bool isTrigger, int layer) {
    const std::uint32_t slot = SlotOf(handle);
    if (slot == kNoSlot) return false;
    Cold& c = cold_[slot];
    c.desc.layer = layer;
    const bool triggerChanged = c.desc.isTrigger != isTrigger;
    const bool shapeChanged = !SameShape(c.desc.shape, shape);
    if (!triggerChanged && !shapeChanged) return true;
    if (triggerChanged) {
        Unplace(slot);  // while the flag still names the group it rests in
        c.desc.isTrigger = isTrigger;
        hot_[slot].isTrigger = isTrigger;
    }
    if (shapeChanged) {
        c.desc.shape = shape;
        Solve(slot);
    }
    Touch(slot);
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

    // A cell about as large as most proxies keeps each of them in a few cells and each cell short.
    // A high percentile rather than the median: with many small proxies (fittings, people)
    // a cell their size would spread every car over hundreds of cells, while small proxies
    // sharing a larger cell cost only a few more box tests. The few very large ones go to the
    // index's coarser levels; the cap keeps a scene with many of those from crowding the cells.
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
    const float median = *middle;
    auto high = extents.begin() + std::ptrdiff_t(extents.size() * 9 / 10);
    std::nth_element(middle, high, extents.end());
    cellSize_ = std::max(std::min(*high, 16.0f * median), kMinCellSize);
    sizedForCount_ = enabledCount_;

    for (RestingSet& set : resting_) {
        set.base.SetCellSize(cellSize_);
        set.overlay.SetCellSize(cellSize_);
        set.overlaySlots.clear();
    }
    movingTriggers_.SetCellSize(cellSize_);
    for (Hot& h : hot_)
        if (h.placement == Placement::Overlay) h.placement = Placement::Base;
    RebuildBase(resting_[0], false);
    RebuildBase(resting_[1], true);
}

const std::vector<TriggerEvent>& PhysicsWorld::Step() {
    stats_ = StepStats{};
    events_.clear();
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
    items_.clear();
    for (ProxyHandle handle : dirty_) {
        const std::uint32_t slot = SlotOf(handle);
        if (slot == kNoSlot) continue;
        Hot& h = hot_[slot];
        if (h.placement == Placement::Idle) {  // disabled or not finite: only Exits remain
            h.dirty = false;
            continue;
        }
        active_.push_back(slot);
        h.placement = Placement::Loose;
        if (h.isTrigger) items_.push_back({slot, bounds_[slot]});
        moving_.push_back(handle);
    }
    dirty_.clear();
    movingTriggers_.Build(items_);

    for (std::uint32_t slot : active_) RunQuery(slot);

    SortPairs();
    MergeContacts();

    for (std::uint32_t slot : active_) hot_[slot].dirty = false;

    stats_.activeProxies = active_.size();
    stats_.contacts = contacts_.size();
    stats_.events = events_.size();
    stats_.cellSize = cellSize_;
    return events_;
}

void PhysicsWorld::TestPair(const Side& q, std::uint32_t other) {
    ++stats_.narrowPhaseTests;
    // Always the lower handle first: the test is not bit-for-bit symmetric at a touch, and which
    // side happens to query must not change the answer.
    const Meta& m = meta_[other];
    const bool queryFirst = q.handle < m.handle;
    const Body& a = bodies_[queryFirst ? q.slot : other];
    const Body& b = bodies_[queryFirst ? other : q.slot];
    bool touching;
    if (a.isBox && b.isBox)
        touching = Overlaps(a.frame, b.frame);
    else if (a.isBox)
        touching = Overlaps(a.frame, SphereOf(b.frame));
    else if (b.isBox)
        touching = Overlaps(b.frame, SphereOf(a.frame));
    else
        touching = Overlaps(SphereOf(a.frame), SphereOf(b.frame));
    if (!touching) return;
    const bool otherTrigger = hot_[other].isTrigger;
    if (queryFirst)
        pairs_.push_back(
            {PairKey(q.handle, m.handle), q.userId, m.userId, q.epoch, m.epoch, q.isTrigger, otherTrigger, true});
    else
        pairs_.push_back(
            {PairKey(m.handle, q.handle), m.userId, q.userId, m.epoch, q.epoch, otherTrigger, q.isTrigger, true});
}

// Every pair with a changed side is found exactly once: a changed proxy looks up the resting
// triggers, a changed trigger also the resting solids, and every changed proxy the changed
// triggers (two changed triggers meet from the lower handle's side). Pairs of two unchanged
// proxies keep their state from the last step without a test.
void PhysicsWorld::RunQuery(std::uint32_t slot) {
    const Aabb& box = bounds_[slot];
    const Side self = SideOf(slot);
    // An overlay is rebuilt whenever a member leaves, so all its entries are current; a base
    // entry is stale once its proxy has left, which is checked only if any has.
    auto resting = [&](const RestingSet& set) {
        if (set.leftBase == 0) {
            set.base.Query(box, [&](const CellIndex::Entry& e) { TestPair(self, e.Slot()); });
        } else {
            set.base.Query(box, [&](const CellIndex::Entry& e) {
                if (hot_[e.Slot()].placement == Placement::Base) TestPair(self, e.Slot());
            });
        }
        set.overlay.Query(box, [&](const CellIndex::Entry& e) { TestPair(self, e.Slot()); });
    };
    resting(resting_[1]);
    if (self.isTrigger) resting(resting_[0]);
    movingTriggers_.Query(box, [&](const CellIndex::Entry& e) {
        if (e.Slot() == slot) return;
        if (self.isTrigger && meta_[e.Slot()].handle < self.handle) return;
        TestPair(self, e.Slot());
    });
}

void PhysicsWorld::SortPairs() {
    if (pairs_.size() < 256) {
        std::sort(pairs_.begin(), pairs_.end(), [](const Contact& x, const Contact& y) { return x.key < y.key; });
        return;
    }
    // Sort small (key, position) records and move each pair once at the end; the key squeezed
    // to the bits that handles use.
    const int handleBits = std::bit_width(nextHandle_);
    sortKeys_.clear();
    for (std::uint32_t i = 0; i < pairs_.size(); ++i) {
        const std::uint64_t key = pairs_[i].key;
        sortKeys_.push_back({((key >> 32) << handleBits) | (key & 0xFFFFFFFFu), i});
    }
    RadixSort(sortKeys_, sortScratch_, 2 * handleBits, [](const SortKey& k) { return k.key; });
    pairScratch_.resize(pairs_.size());
    for (std::size_t i = 0; i < sortKeys_.size(); ++i) pairScratch_[i] = pairs_[sortKeys_[i].index];
    pairs_.swap(pairScratch_);
}

bool PhysicsWorld::StillTouching(const Contact& c) const {
    const std::uint32_t a = SlotOf(ProxyHandle(c.key >> 32));
    const std::uint32_t b = SlotOf(ProxyHandle(c.key & 0xFFFFFFFFu));
    if (a == kNoSlot || b == kNoSlot) return false;
    return hot_[a].placement != Placement::Idle && hot_[b].placement != Placement::Idle && !hot_[a].dirty &&
           !hot_[b].dirty && meta_[a].epoch == c.epochA && meta_[b].epoch == c.epochB;
}

void PhysicsWorld::MergeContacts() {
    auto event = [](TriggerEventKind kind, const Contact& c) {
        return TriggerEvent{
            kind, ProxyHandle(c.key >> 32), ProxyHandle(c.key & 0xFFFFFFFFu), c.userA, c.userB, c.triggerA, c.triggerB};
    };
    // Exits go out as found; the contacts that hold after this step are collected in order, and
    // their Enters and Stays written from that list afterwards.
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
                c.entered = false;
                nextContacts_.push_back(c);
            } else {
                events_.push_back(event(TriggerEventKind::Exit, c));
            }
        } else if (i == contacts_.size() || pairs_[j].key < contacts_[i].key) {
            nextContacts_.push_back(pairs_[j++]);
            nextContacts_.back().entered = true;
        } else {
            const Contact& before = contacts_[i++];
            nextContacts_.push_back(pairs_[j++]);
            Contact& c = nextContacts_.back();
            // Disabled and enabled again since the last step: a new contact.
            c.entered = c.epochA != before.epochA || c.epochB != before.epochB;
            if (c.entered) events_.push_back(event(TriggerEventKind::Exit, before));
        }
    }
    contacts_.swap(nextContacts_);
    for (const Contact& c : contacts_)
        if (c.entered) events_.push_back(event(TriggerEventKind::Enter, c));
    for (const Contact& c : contacts_) events_.push_back(event(TriggerEventKind::Stay, c));
}

bool PhysicsWorld::InContact(ProxyHandle a, ProxyHandle b) const {
    const std::uint64_t key = a < b ? PairKey(a, b) : PairKey(b, a);
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, std::uint64_t k) { return c.key < k; });
    return it != contacts_.end() && it->key == key;
}

void PhysicsWorld::RaycastSlot(std::uint32_t slot, glm::vec3 origin, glm::vec3 direction, const RaycastFilter& filter,
                               std::optional<RaycastResult>& best, float maxDistance) const {
    if (meta_[slot].handle == kNoProxy || hot_[slot].placement == Placement::Idle) return;
    const Body& body = bodies_[slot];
    if (hot_[slot].isTrigger && !filter.hitTriggers) return;
    if ((filter.layerMask & LayerBit(cold_[slot].desc.layer)) == 0) return;
    const float limit = best ? best->distance : maxDistance;
    const std::optional<RayHit> hit = body.isBox ? physics::Raycast(origin, direction, limit, body.frame)
                                                 : physics::Raycast(origin, direction, limit, SphereOf(body.frame));
    if (!hit) return;
    const ProxyHandle handle = meta_[slot].handle;
    if (best && (hit->distance > best->distance || (hit->distance == best->distance && handle >= best->handle))) return;
    if (filter.ignore && filter.ignore(handle, meta_[slot].userId)) return;
    best = RaycastResult{handle, meta_[slot].userId, hit->distance, hit->point, hit->normal};
}

// Walks the ray through each level in pieces one cell long and looks into the cells each
// piece's bounds touch. That revisits some cells, but unlike a cell-by-cell walk it cannot skip
// a cell the ray only grazes through rounding. A level's walk stops once the nearest hit lies
// within the pieces done.
void PhysicsWorld::RaycastIndex(const CellIndex& index, Placement placement, glm::vec3 origin, glm::vec3 direction,
                                const RaycastFilter& filter, std::optional<RaycastResult>& best,
                                float maxDistance) const {
    if (index.Empty()) return;
    for (const CellIndex::Entry& e : index.Huge())
        if (hot_[e.Slot()].placement == placement) RaycastSlot(e.Slot(), origin, direction, filter, best, maxDistance);
    for (const CellIndex::Level& level : index.Levels()) {
        if (level.Empty()) continue;
        const std::optional<RayInterval> span = RayThroughAabb(origin, direction, level.Bounds());
        if (!span) continue;
        const double start = std::max(0.0f, span->enter);
        const double end = std::min(maxDistance, span->exit);
        if (start > end) continue;
        const double piece = level.CellSize();
        // Rounding in a piece's end points must not leave out a cell the ray touches.
        const glm::vec3 pad(level.CellSize() * 1e-3f);
        const auto pieces = std::int64_t(std::ceil((end - start) / piece));
        for (std::int64_t k = 0; k <= pieces; ++k) {
            const double t0 = start + double(k) * piece;
            if (t0 > end || (best && best->distance < t0)) break;
            const double t1 = std::min(t0 + piece, end);
            const glm::vec3 p0 = origin + direction * float(t0);
            const glm::vec3 p1 = origin + direction * float(t1);
            const CellRange range = level.RangeOf({glm::min(p0, p1) - pad, glm::max(p0, p1) + pad});
            for (std::int32_t x = range.lo.x; x <= range.hi.x; ++x)
                for (std::int32_t y = range.lo.y; y <= range.hi.y; ++y)
                    for (std::int32_t z = range.lo.z; z <= range.hi.z; ++z)
                        for (const CellIndex::Entry& e : level.Find({x, y, z}))
                            if (hot_[e.Slot()].placement == placement)
                                RaycastSlot(e.Slot(), origin, direction, filter, best, maxDistance);
        }
    }
}

std::optional<RaycastResult> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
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
    for (int group = filter.hitTriggers ? 1 : 0; group >= 0; --group) {
        RaycastIndex(resting_[group].base, Placement::Base, origin, unit, filter, best, maxDistance);
        RaycastIndex(resting_[group].overlay, Placement::Overlay, origin, unit, filter, best, maxDistance);
    }
    return best;
}

}  // namespace engine::physics
