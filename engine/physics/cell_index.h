#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/physics/shapes.h"

// The broad phase's grid over an unbounded world, stored flat: per level, the occupied cells
// (a dense block over their bounds when compact, a hashed table otherwise), each pointing at its
// run in one array of entries. It is built in one go from a list of boxes and then only read, so
// a query is a few lookups and short contiguous scans.
//
// Boxes far larger than the base cell go to coarser levels (each eight times coarser), so that a
// kilometre-long volume is a handful of entries, not thousands. Used by PhysicsWorld; not meant
// for game code.
namespace engine::physics {

struct CellCoord {
    std::int32_t x = 0, y = 0, z = 0;
    bool operator==(const CellCoord&) const = default;
};

// The cells a box touches, inclusive on both ends.
struct CellRange {
    CellCoord lo, hi;
    // Saturates instead of overflowing for absurdly large boxes.
    std::int64_t CellCount() const {
        constexpr std::int64_t kSpanLimit = std::int64_t(1) << 20;
        const std::int64_t dx = std::int64_t(hi.x) - lo.x + 1, dy = std::int64_t(hi.y) - lo.y + 1,
                           dz = std::int64_t(hi.z) - lo.z + 1;
        if (dx > kSpanLimit || dy > kSpanLimit || dz > kSpanLimit) return std::int64_t(1) << 60;
        return dx * dy * dz;
    }
};

class CellIndex {
public:
    struct Entry {
        Aabb box;
        // The slot, and in the top three bits whether this copy sits in the box's first cell
        // along x, y and z: that decides, without arithmetic, which cell reports a pair.
        std::uint32_t slotAndFirst;
        std::uint32_t Slot() const { return slotAndFirst & kSlotMask; }
    };
    struct Item {
        std::uint32_t slot;
        Aabb box;
    };
    static constexpr std::uint32_t kSlotMask = 0x1FFFFFFFu;
    static constexpr std::uint32_t kFirstX = 0x80000000u, kFirstY = 0x40000000u, kFirstZ = 0x20000000u;
    static constexpr std::uint32_t kFirstAll = kFirstX | kFirstY | kFirstZ;

    // A box goes to the finest level where it touches at most this many cells.
    static constexpr std::int64_t kMaxCellsPerBox = 64;
    static constexpr int kLevels = 6;
    static constexpr float kLevelRatio = 8.0f;

    class Level {
    public:
        float CellSize() const { return cellSize_; }
        CellCoord CellOf(glm::vec3 p) const { return {Axis(p.x), Axis(p.y), Axis(p.z)}; }
        CellRange RangeOf(const Aabb& box) const { return {CellOf(box.min), CellOf(box.max)}; }
        bool Empty() const { return entries_.empty(); }
        const Aabb& Bounds() const { return bounds_; }

        std::span<const Entry> Find(CellCoord cell) const {
            const std::uint32_t index = dense_ ? DenseIndex(cell) : FindCell(cell);
            if (index == kEmpty) return {};
            return {entries_.data() + cellStart_[index], cellStart_[index + 1] - cellStart_[index]};
        }

        template <class Visit>
        void Query(const Aabb& box, Visit& visit) const {
            const CellRange range = RangeOf(box);
            // A box covering more cells than there are entries is cheaper to test against each
            // entry once (the copy in its first cell stands for it).
            if (range.CellCount() > std::int64_t(entries_.size())) {
                for (const Entry& e : entries_)
                    if ((e.slotAndFirst & kFirstAll) == kFirstAll && box.Overlaps(e.box)) visit(e);
                return;
            }
            if (dense_) {
                // Only the part of the range inside the block; along z the cells follow each other.
                const std::int32_t x0 = std::max(range.lo.x, denseLo_.x), x1 = std::min(range.hi.x, denseHi_.x);
                const std::int32_t y0 = std::max(range.lo.y, denseLo_.y), y1 = std::min(range.hi.y, denseHi_.y);
                const std::int32_t z0 = std::max(range.lo.z, denseLo_.z), z1 = std::min(range.hi.z, denseHi_.z);
                for (std::int32_t x = x0; x <= x1; ++x) {
                    for (std::int32_t y = y0; y <= y1; ++y) {
                        std::uint32_t cell = DenseIndex({x, y, z0});
                        for (std::int32_t z = z0; z <= z1; ++z, ++cell)
                            VisitCell(box, range, {x, y, z}, cellStart_[cell], cellStart_[cell + 1], visit);
                    }
                }
                return;
            }
            for (std::int32_t x = range.lo.x; x <= range.hi.x; ++x) {
                for (std::int32_t y = range.lo.y; y <= range.hi.y; ++y) {
                    for (std::int32_t z = range.lo.z; z <= range.hi.z; ++z) {
                        const std::uint32_t cell = FindCell({x, y, z});
                        if (cell != kEmpty)
                            VisitCell(box, range, {x, y, z}, cellStart_[cell], cellStart_[cell + 1], visit);
                    }
                }
            }
        }

    private:
        friend class CellIndex;
        struct TableSlot {
            CellCoord key;
            std::uint32_t cell;
        };
        static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

        // Content sits at round coordinates (paths along z = 0, ground at y = 0, volumes centred on
        // them); cell borders there would give every such box two copies along that axis.
        // Shifting the grid by an odd fraction of a cell keeps borders off round numbers.
        static constexpr double kGridOffset = 0.381966;

        // Clamped so that loops over a range never overflow (2^30 cells is far beyond what
        // single precision positions can place anyway). Floor by shifting into the positive
        // range and truncating: std::floor is a library call on baseline x86-64, and this runs
        // six times per query.
        std::int32_t Axis(float coordinate) const {
            constexpr double kLimit = double(1 << 30);
            double v = double(coordinate) * double(inverseCellSize_) + kGridOffset;
            if (!(v > -kLimit)) v = -kLimit;  // also catches NaN
            if (!(v < kLimit)) v = kLimit;
            return std::int32_t(std::int64_t(v + kLimit) - std::int64_t(kLimit));
        }

        template <class Visit>
        void VisitCell(const Aabb& box, const CellRange& range, CellCoord cell, std::uint32_t begin, std::uint32_t end,
                       Visit& visit) const {
            // Beyond the query's first cell on an axis, the pair belongs to this cell only if the
            // entry starts in it there.
            const std::uint32_t needed = (cell.x != range.lo.x ? kFirstX : 0u) | (cell.y != range.lo.y ? kFirstY : 0u) |
                                         (cell.z != range.lo.z ? kFirstZ : 0u);
            for (std::uint32_t i = begin; i < end; ++i) {
                const Entry& e = entries_[i];
                if ((e.slotAndFirst & needed) != needed || !box.Overlaps(e.box)) continue;
                visit(e);
            }
        }

        std::uint32_t DenseIndex(CellCoord c) const {
            if (c.x < denseLo_.x || c.y < denseLo_.y || c.z < denseLo_.z || c.x > denseHi_.x || c.y > denseHi_.y ||
                c.z > denseHi_.z)
                return kEmpty;
            return std::uint32_t((std::int64_t(c.x - denseLo_.x) * denseSize_.y + (c.y - denseLo_.y)) * denseSize_.z +
                                 (c.z - denseLo_.z));
        }
        std::size_t HashOf(CellCoord key) const;
        std::uint32_t FindCell(CellCoord key) const;
        std::uint32_t FindOrAddCell(CellCoord key);
        void SetCellSize(float cellSize);
        void Clear();
        void Build(std::span<const Item> items, std::vector<std::uint32_t>& itemCells,
                   std::vector<std::uint32_t>& cursor);

        float cellSize_ = 1.0f;
        float inverseCellSize_ = 1.0f;
        // A compact set of cells (a line of volumes along a path, a cluster of buildings) is a dense block over
        // its bounds: no hashing, and neighbouring cells are neighbours in memory. A sparse set
        // uses the hashed table (open addressing, linear probing, power-of-two size).
        bool dense_ = false;
        CellCoord denseLo_, denseHi_, denseSize_;
        std::vector<TableSlot> table_;
        std::uint32_t cellCount_ = 0;
        std::vector<std::uint32_t> cellStart_;  // cellCount_ + 1 offsets into entries_
        std::vector<Entry> entries_;
        Aabb bounds_;
    };

    // The base (finest) cell edge length; drops the contents.
    void SetCellSize(float cellSize);
    float CellSize() const { return levels_[0].CellSize(); }
    CellCoord CellOf(glm::vec3 p) const { return levels_[0].CellOf(p); }
    CellRange RangeOf(const Aabb& box) const { return levels_[0].RangeOf(box); }

    // Replaces the contents. Entries of a cell keep the order of `items`.
    void Build(std::span<const Item> items);
    void Clear();
    bool Empty() const { return entryCount_ == 0; }
    std::size_t EntryCount() const { return entryCount_; }

    // Calls visit(entry) once for every entry whose box overlaps `box`, even when the two share
    // several cells: a pair counts only in the cell that holds the low corner of their overlap.
    template <class Visit>
    void Query(const Aabb& box, Visit&& visit) const {
        if (entryCount_ == 0) return;
        for (std::uint32_t used = usedLevels_; used != 0; used &= used - 1)
            levels_[std::countr_zero(used)].Query(box, visit);
        for (const Entry& e : huge_)
            if (box.Overlaps(e.box)) visit(e);
    }

    const std::array<Level, kLevels>& Levels() const { return levels_; }
    // Boxes too large even for the coarsest level (absurd scales): tested by every query.
    std::span<const Entry> Huge() const { return huge_; }

private:
    std::array<Level, kLevels> levels_;
    std::vector<Entry> huge_;
    std::size_t entryCount_ = 0;
    std::uint32_t usedLevels_ = 0;                       // bit k: level k has entries
    std::array<std::vector<Item>, kLevels> levelItems_;  // build scratch
    std::vector<std::uint32_t> itemCells_;               // build scratch: each item cell's index
    std::vector<std::uint32_t> cursor_;                  // build scratch: next free place per cell
};

}  // namespace engine::physics
