#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/physics/shapes.h"

// The broad phase's uniform grid over an unbounded world, stored flat: a hashed table of the
// occupied cells, each pointing at its run in one array of entries. It is built in one go from a
// list of boxes and then only read, which keeps a query to a probe and a short contiguous scan.
// Used by PhysicsWorld; not meant for game code.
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
        const double n = (double(hi.x) - lo.x + 1) * (double(hi.y) - lo.y + 1) * (double(hi.z) - lo.z + 1);
        return n < 0x1p62 ? std::int64_t(n) : std::int64_t(1) << 62;
    }
};

class CellIndex {
public:
    struct Entry {
        Aabb box;
        std::uint32_t slot;
    };
    struct Item {
        std::uint32_t slot;
        Aabb box;
    };

    void SetCellSize(float cellSize);
    float CellSize() const { return cellSize_; }
    CellCoord CellOf(glm::vec3 p) const;
    CellRange RangeOf(const Aabb& box) const { return {CellOf(box.min), CellOf(box.max)}; }

    // Replaces the contents. Entries of a cell keep the order of `items`.
    void Build(std::span<const Item> items);
    void Clear();
    bool Empty() const { return entries_.empty(); }
    std::size_t EntryCount() const { return entries_.size(); }
    // The union of the boxes built in.
    const Aabb& Bounds() const { return bounds_; }

    std::span<const Entry> Find(CellCoord cell) const {
        const std::uint32_t index = dense_ ? DenseIndex(cell) : FindCell(cell);
        if (index == kEmpty) return {};
        return {entries_.data() + cellStart_[index], cellStart_[index + 1] - cellStart_[index]};
    }

    // Calls visit(entry) once for every entry whose box overlaps `box` (whose cells are `range`),
    // even when the two share several cells: a pair counts only in the cell that holds the low
    // corner of the two boxes' overlap.
    template <class Visit>
    void Query(const Aabb& box, const CellRange& range, Visit&& visit) const {
        if (entries_.empty()) return;
        for (std::int32_t x = range.lo.x; x <= range.hi.x; ++x) {
            for (std::int32_t y = range.lo.y; y <= range.hi.y; ++y) {
                for (std::int32_t z = range.lo.z; z <= range.hi.z; ++z) {
                    for (const Entry& e : Find({x, y, z})) {
                        if (!box.Overlaps(e.box)) continue;
                        if (x != range.lo.x || y != range.lo.y || z != range.lo.z) {
                            const CellCoord lo = CellOf(e.box.min);
                            if (std::max(range.lo.x, lo.x) != x || std::max(range.lo.y, lo.y) != y ||
                                std::max(range.lo.z, lo.z) != z)
                                continue;
                        }
                        visit(e);
                    }
                }
            }
        }
    }

private:
    struct TableSlot {
        CellCoord key;
        std::uint32_t cell;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    std::uint32_t DenseIndex(CellCoord c) const {
        if (c.x < denseLo_.x || c.y < denseLo_.y || c.z < denseLo_.z || c.x > denseHi_.x ||
            c.y > denseHi_.y || c.z > denseHi_.z)
            return kEmpty;
        return std::uint32_t((std::int64_t(c.x - denseLo_.x) * denseSize_.y + (c.y - denseLo_.y)) *
                                 denseSize_.z +
                             (c.z - denseLo_.z));
    }
    std::size_t HashOf(CellCoord key) const;
    std::uint32_t FindCell(CellCoord key) const;
    std::uint32_t FindOrAddCell(CellCoord key);

    float cellSize_ = 1.0f;
    float inverseCellSize_ = 1.0f;
    // A compact set of cells (a line of trackside volumes, a station) is stored as a dense block
    // over its bounds: no hashing, and neighbouring cells are neighbours in memory. A sparse set
    // uses the hashed table.
    bool dense_ = false;
    CellCoord denseLo_, denseHi_;
    CellCoord denseSize_;
    std::vector<TableSlot> table_;  // open addressing, linear probing, power-of-two size
    std::uint32_t cellCount_ = 0;
    std::vector<std::uint32_t> cellStart_;  // cellCount_ + 1 offsets into entries_
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> itemCells_;  // build scratch: each item cell's index
    std::vector<std::uint32_t> cursor_;     // build scratch: next free place of each cell
    Aabb bounds_{glm::vec3(std::numeric_limits<float>::infinity()),
                 glm::vec3(-std::numeric_limits<float>::infinity())};
};

}  // namespace engine::physics
