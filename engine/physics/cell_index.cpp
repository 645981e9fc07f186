/*
 * Sorts boxes into a grid of several levels and lays each level out flat for reading.
 * CellIndex::Build empties the index, gives each box to the finest level where it touches few
 * enough cells, and keeps boxes too large for every level in a plain list. Each level then numbers
 * its cells and groups its entries by cell in one array. Changing the cell size drops the
 * contents, so a new Build must follow before queries find anything.
 */
#include "engine/physics/cell_index.h"

#include <bit>

namespace engine::physics {
namespace {

// Dense storage may use up to this many cells per entry (4 bytes each) before hashing is cheaper.
constexpr std::int64_t kDenseCellsPerEntry = 2;
constexpr std::int64_t kDenseCellsAlways = 4096;

// Inverted on purpose: the first box merged in by min and max replaces both corners.
Aabb EmptyBounds() {
    return {glm::vec3(std::numeric_limits<float>::infinity()), glm::vec3(-std::numeric_limits<float>::infinity())};
}

}  // namespace

// A base of 2 gives levels of 2, 16, 128, 1024, 8192 and 65536.
void CellIndex::SetCellSize(float cellSize) {
    float size = cellSize;
    for (Level& level : levels_) {
        level.SetCellSize(size);
        size *= kLevelRatio;
    }
    huge_.clear();
    entryCount_ = 0;
    usedLevels_ = 0;
}

void CellIndex::Clear() {
    if (entryCount_ == 0) return;
    for (Level& level : levels_) level.Clear();
    huge_.clear();
    entryCount_ = 0;
    usedLevels_ = 0;
}

void CellIndex::Build(std::span<const Item> items) {
    Clear();
    if (items.empty()) return;
    for (auto& list : levelItems_) list.clear();
    huge_.clear();
    for (const Item& item : items) {
        // A box touching 5 by 5 by 3 cells counts 75, over the limit of 64, so it moves up a
        // level, where it touches at most 2 cells along each axis.
        int k = 0;
        while (k < kLevels && levels_[k].RangeOf(item.box).CellCount() > kMaxCellsPerBox) ++k;
        if (k == kLevels)
            huge_.push_back(Entry{item.box, item.slot | kFirstAll});
        else
            levelItems_[k].push_back(item);
    }
    entryCount_ = huge_.size();
    usedLevels_ = 0;
    for (int k = 0; k < kLevels; ++k) {
        levels_[k].Build(levelItems_[k], itemCells_, cursor_);
        entryCount_ += levels_[k].entries_.size();
        if (!levels_[k].entries_.empty()) usedLevels_ |= 1u << k;
    }
}

void CellIndex::Level::SetCellSize(float cellSize) {
    cellSize_ = cellSize;
    inverseCellSize_ = 1.0f / cellSize;
    Clear();
}

void CellIndex::Level::Clear() {
    dense_ = false;
    table_.clear();
    cellCount_ = 0;
    cellStart_.clear();
    entries_.clear();
    bounds_ = EmptyBounds();
}

std::size_t CellIndex::Level::HashOf(CellCoord key) const {
    std::uint64_t h = std::uint64_t(std::uint32_t(key.x)) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(std::uint32_t(key.y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= std::uint64_t(std::uint32_t(key.z)) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    // The mask stands in for a modulo only because the table size is a power of two; it keeps the
    // low bits, hence the fold of high bits above.
    return std::size_t(h) & (table_.size() - 1);
}

std::uint32_t CellIndex::Level::FindCell(CellCoord key) const {
    if (table_.empty()) return kEmpty;
    const std::size_t mask = table_.size() - 1;
    // The probe ends because Build leaves at least half the slots empty. An empty slot holds
    // kEmpty as its cell, so returning s.cell also reports a missing key.
    for (std::size_t i = HashOf(key);; i = (i + 1) & mask) {
        const TableSlot& s = table_[i];
        if (s.cell == kEmpty || s.key == key) return s.cell;
    }
}

// Needs a table already sized by Build. New cells are numbered consecutively from 0.
std::uint32_t CellIndex::Level::FindOrAddCell(CellCoord key) {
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

void CellIndex::Level::Build(std::span<const Item> items, std::vector<std::uint32_t>& itemCells,
                             std::vector<std::uint32_t>& cursor) {
    // Returns without clearing, so an unused level relies on CellIndex::Build having emptied it
    // first.
    if (items.empty()) return;
    Clear();

    std::size_t total = 0;
    for (const Item& item : items) {
        total += std::size_t(RangeOf(item.box).CellCount());
        bounds_.min = glm::min(bounds_.min, item.box.min);
        bounds_.max = glm::max(bounds_.max, item.box.max);
    }
    const CellRange all = RangeOf(bounds_);
    // The total counts a box once per cell it touches. With 3000 such copies the block may have up
    // to 6000 cells; with few copies the limit is 4096.
    dense_ = all.CellCount() <= std::max<std::int64_t>(kDenseCellsAlways, kDenseCellsPerEntry * std::int64_t(total));

    // Counting sort by cell: one pass numbers the cells and counts their entries, the second
    // drops each entry into its cell's run.
    std::vector<std::uint32_t>& counts = cellStart_;
    itemCells.clear();
    itemCells.reserve(total);
    if (dense_) {
        denseLo_ = all.lo;
        denseHi_ = all.hi;
        denseSize_ = {all.hi.x - all.lo.x + 1, all.hi.y - all.lo.y + 1, all.hi.z - all.lo.z + 1};
        cellCount_ = std::uint32_t(all.CellCount());
        counts.assign(cellCount_, 0);
    } else {
        // Distinct cells cannot outnumber the copies, so doubling bounds the load at one half: 100
        // copies give 256 slots.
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
                        // A cell number equal to the length of counts means the cell was just
                        // added.
                        if (cell == counts.size()) counts.push_back(0);
                    }
                    ++counts[cell];
                    // Saves the second pass a lookup per copy, but both passes must visit items
                    // and cells in exactly the same order.
                    itemCells.push_back(cell);
                }
    }
    // Counts become start offsets; the extra last one closes the final run.
    std::uint32_t running = 0;
    // Counts 2, 0, 3 become starts 0, 2, 2, closed by 5; the middle cell's run is empty.
    for (std::uint32_t& c : counts) {
        const std::uint32_t n = c;
        c = running;
        running += n;
    }
    counts.push_back(running);
    entries_.resize(running);
    // The cursors advance as entries are placed, so they are a copy and cellStart_ keeps the true
    // starts.
    cursor.assign(counts.begin(), counts.end() - 1);
    std::size_t k = 0;
    for (const Item& item : items) {
        const CellRange r = RangeOf(item.box);
        for (std::int32_t x = r.lo.x; x <= r.hi.x; ++x)
            for (std::int32_t y = r.lo.y; y <= r.hi.y; ++y)
                for (std::int32_t z = r.lo.z; z <= r.hi.z; ++z) {
                    // A box over x cells 3 and 4 has kFirstX only on its copies in cell 3; queries
                    // use this to report it once.
                    const std::uint32_t first =
                        (x == r.lo.x ? kFirstX : 0u) | (y == r.lo.y ? kFirstY : 0u) | (z == r.lo.z ? kFirstZ : 0u);
                    // The slot must fit below the three flag bits, or the two would mix.
                    entries_[cursor[itemCells[k++]]++] = Entry{item.box, item.slot | first};
                }
    }
}

}  // namespace engine::physics
