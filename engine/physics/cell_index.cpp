#include "engine/physics/cell_index.h"

#include <bit>
#include <cmath>

namespace engine::physics {
namespace {

// Cell coordinates are clamped so that loops over a range never overflow; a world this large
// (2^30 cells) is far beyond anything single precision positions can place anyway.
constexpr float kCellLimit = float(1 << 30);

std::int32_t CellIndexOf(float coordinate, float inverseCellSize) {
    float v = std::floor(coordinate * inverseCellSize);
    if (!(v > -kCellLimit)) v = -kCellLimit;  // also catches NaN
    if (!(v < kCellLimit)) v = kCellLimit;
    return std::int32_t(v);
}

// Dense storage may use up to this many cells per entry (4 bytes each) before hashing is cheaper.
constexpr std::int64_t kDenseCellsPerEntry = 2;
constexpr std::int64_t kDenseCellsAlways = 4096;

}  // namespace

void CellIndex::SetCellSize(float cellSize) {
    cellSize_ = cellSize;
    inverseCellSize_ = 1.0f / cellSize;
    Clear();
}

CellCoord CellIndex::CellOf(glm::vec3 p) const {
    return {CellIndexOf(p.x, inverseCellSize_), CellIndexOf(p.y, inverseCellSize_),
            CellIndexOf(p.z, inverseCellSize_)};
}

std::size_t CellIndex::HashOf(CellCoord key) const {
    std::uint64_t h = std::uint64_t(std::uint32_t(key.x)) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(std::uint32_t(key.y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= std::uint64_t(std::uint32_t(key.z)) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return std::size_t(h) & (table_.size() - 1);
}

std::uint32_t CellIndex::FindCell(CellCoord key) const {
    if (table_.empty()) return kEmpty;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = HashOf(key);; i = (i + 1) & mask) {
        const TableSlot& s = table_[i];
        if (s.cell == kEmpty || s.key == key) return s.cell;
    }
}

std::uint32_t CellIndex::FindOrAddCell(CellCoord key) {
    const std::size_t mask = table_.size() - 1;
    std::size_t i = HashOf(key);
    for (;; i = (i + 1) & mask) {
        TableSlot& s = table_[i];
        if (s.cell == kEmpty) break;
        if (s.key == key) return s.cell;
    }
    table_[i] = TableSlot{key, cellCount_};
    return cellCount_++;
}

void CellIndex::Clear() {
    dense_ = false;
    table_.clear();
    cellCount_ = 0;
    cellStart_.clear();
    entries_.clear();
    bounds_ = Aabb{glm::vec3(std::numeric_limits<float>::infinity()),
                   glm::vec3(-std::numeric_limits<float>::infinity())};
}

void CellIndex::Build(std::span<const Item> items) {
    Clear();
    if (items.empty()) return;

    std::size_t total = 0;
    for (const Item& item : items) {
        total += std::size_t(RangeOf(item.box).CellCount());
        bounds_.min = glm::min(bounds_.min, item.box.min);
        bounds_.max = glm::max(bounds_.max, item.box.max);
    }
    const CellRange all = RangeOf(bounds_);
    dense_ = all.CellCount() <= std::max<std::int64_t>(kDenseCellsAlways,
                                                       kDenseCellsPerEntry * std::int64_t(total));

    // Counting sort by cell: one pass numbers the cells and counts their entries, the second
    // drops each entry into its cell's run.
    std::vector<std::uint32_t>& counts = cellStart_;
    itemCells_.clear();
    itemCells_.reserve(total);
    if (dense_) {
        denseLo_ = all.lo;
        denseHi_ = all.hi;
        denseSize_ = {all.hi.x - all.lo.x + 1, all.hi.y - all.lo.y + 1, all.hi.z - all.lo.z + 1};
        cellCount_ = std::uint32_t(all.CellCount());
        counts.assign(cellCount_, 0);
    } else {
        table_.assign(std::bit_ceil(std::max<std::size_t>(16, total * 2)), TableSlot{{}, kEmpty});
    }
    for (const Item& item : items) {
        const CellRange r = RangeOf(item.box);
        for (std::int32_t x = r.lo.x; x <= r.hi.x; ++x)
            for (std::int32_t y = r.lo.y; y <= r.hi.y; ++y)
                for (std::int32_t z = r.lo.z; z <= r.hi.z; ++z) {
                    std::uint32_t cell;
                    if (dense_) {
                        cell = DenseIndex({x, y, z});
                    } else {
                        cell = FindOrAddCell({x, y, z});
                        if (cell == counts.size()) counts.push_back(0);
                    }
                    ++counts[cell];
                    itemCells_.push_back(cell);
                }
    }
    // Counts become start offsets; the extra last one closes the final run.
    std::uint32_t running = 0;
    for (std::uint32_t& c : counts) {
        const std::uint32_t n = c;
        c = running;
        running += n;
    }
    counts.push_back(running);
    entries_.resize(running);
    cursor_.assign(counts.begin(), counts.end() - 1);
    std::size_t k = 0;
    for (const Item& item : items) {
        const std::int64_t n = RangeOf(item.box).CellCount();
        for (std::int64_t j = 0; j < n; ++j) entries_[cursor_[itemCells_[k++]]++] = Entry{item.box, item.slot};
    }
}

}  // namespace engine::physics
