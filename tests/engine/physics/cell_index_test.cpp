#include "engine/physics/cell_index.h"

#include <map>
#include <random>

#include <gtest/gtest.h>

namespace engine::physics {
namespace {

// Every query must report each overlapping box exactly once, whichever level, storage (dense
// block or hashed cells) and number of shared cells it has.
TEST(CellIndex, QueriesReportEachOverlapOnceAcrossLevelsAndStorage) {
    struct Scene {
        const char* what;
        float spread;     // positions within +-spread
        float hugeShare;  // share of boxes far larger than the cell
    };
    const Scene scenes[] = {
        {"compact (dense block)", 60.0f, 0.0f},
        {"sparse (hashed cells)", 50000.0f, 0.0f},
        {"mixed sizes (coarse levels, huge list)", 400.0f, 0.05f},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        std::mt19937 rng(99);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        auto randomBox = [&](float size) {
            const glm::vec3 c((u(rng) * 2 - 1) * scene.spread, (u(rng) * 2 - 1) * 5, (u(rng) * 2 - 1) * scene.spread);
            const glm::vec3 h(size * (0.1f + u(rng)), size * (0.1f + u(rng)), size * (0.1f + u(rng)));
            return Aabb{c - h, c + h};
        };
        std::vector<CellIndex::Item> items;
        for (std::uint32_t i = 0; i < 3000; ++i) {
            float size = 2.0f * u(rng);
            if (u(rng) < scene.hugeShare) size = u(rng) < 0.8f ? 300.0f : 3e6f;  // the latter fits no level
            items.push_back({i, randomBox(size)});
        }
        CellIndex index;
        index.SetCellSize(2.0f);
        index.Build(items);
        ASSERT_FALSE(index.Empty());

        for (int q = 0; q < 400; ++q) {
            const Aabb query = randomBox(q % 10 == 0 ? 200.0f : 3.0f);
            std::map<std::uint32_t, int> seen;
            index.Query(query, [&](const CellIndex::Entry& e) { ++seen[e.Slot()]; });
            for (const auto& [slot, count] : seen) {
                ASSERT_EQ(count, 1) << "slot " << slot << " reported " << count << " times, query " << q;
                ASSERT_TRUE(query.Overlaps(items[slot].box)) << "slot " << slot << ", query " << q;
            }
            std::size_t expected = 0;
            for (const CellIndex::Item& item : items) expected += query.Overlaps(item.box);
            ASSERT_EQ(seen.size(), expected) << "query " << q;
        }
    }
}

TEST(CellIndex, TouchingBoxesMeetOnceAndAnEmptyIndexReportsNothing) {
    CellIndex index;
    index.SetCellSize(1.0f);
    int calls = 0;
    index.Query(Aabb{glm::vec3(-1e9f), glm::vec3(1e9f)}, [&](const CellIndex::Entry&) { ++calls; });
    EXPECT_EQ(calls, 0);

    // The shared face anywhere in a cell, on a border included (the grid is shifted by
    // 0.381966 of a cell).
    for (float face : {0.0f, 0.25f, 0.618034f, 1.618034f, -0.381966f}) {
        const CellIndex::Item items[] = {{7, {{face - 1, 0, 0}, {face, 1, 1}}}};
        index.Build(items);
        calls = 0;
        index.Query(Aabb{{face, 0, 0}, {face + 1, 1, 1}}, [&](const CellIndex::Entry& e) {
            ++calls;
            EXPECT_EQ(e.Slot(), 7u);
        });
        EXPECT_EQ(calls, 1) << "face at " << face;
    }
}

}  // namespace
}  // namespace engine::physics
