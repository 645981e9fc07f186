#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"
#include "game/cab/clip_names.h"
#include "game/cab/rolling_bands.h"

namespace {

std::vector<std::string> TenClips() {
    std::vector<std::string> clips;
    for (auto name : clip_names::RollingBands) clips.emplace_back(name);
    return clips;
}

}  // namespace

// Each line is one place where an off-by-one in the table would pick the neighbouring recording.
TEST(RollingBands, SpeedSelectsItsBand) {
    struct Case {
        float speed;
        int band;
    };
    const Case cases[] = {
        {0.0f, 0},
        {39.9f, 0},
        {40.0f, 1},
        {59.99f, 1},
        {60.0f, 2},
        {79.9f, 2},
        {80.0f, 3},
        {100.0f, 4},
        {119.9f, 4},
        {120.0f, 5},
        {140.0f, 6},
        {160.0f, 7},
        {179.9f, 7},
        {180.0f, 8},
        {199.9f, 8},
        {200.0f, 9},
        {250.0f, 9},
        {299.9f, 9},
        {300.0f, -1},
        {1000.0f, -1},
        {std::numeric_limits<float>::quiet_NaN(), -1},
        {std::numeric_limits<float>::infinity(), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(rolling_bands::BandOf(c.speed), c.band) << "speed " << c.speed;
}

TEST(RollingBands, ClipChangesOnlyOnABandChange) {
    engine::Runtime runtime;
    auto* source = engine::GameObject::Create("Wheels")->AddComponent<engine::AudioSource>();
    const auto clips = TenClips();

    struct Step {
        float speed;
        const char* clip;
    };
    const Step steps[] = {
        {0.0f, "rolling_band_0"},
        {45.0f, "rolling_band_1"},
        {250.0f, "rolling_band_9"},
        {300.0f, "rolling_band_9"},  // beyond every band: the last clip stays
        {std::numeric_limits<float>::quiet_NaN(), "rolling_band_9"},
        {10.0f, "rolling_band_0"},  // a jump straight down lands in the right band
    };
    for (const Step& s : steps) {
        rolling_bands::SelectClip(clips, source, s.speed);
        EXPECT_EQ(source->clip, s.clip) << "speed " << s.speed;
    }

    // A steady speed neither touches the clip nor starts, stops or re-pitches the source.
    source->Play();
    source->pitch = 1.3f;
    const int plays = source->playCount();
    rolling_bands::SelectClip(clips, source, 12.0f);
    EXPECT_EQ(source->playCount(), plays);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->pitch, 1.3f);
}

TEST(RollingBands, ShortClipListLeavesTheMissingBandsAlone) {
    engine::Runtime runtime;
    auto* source = engine::GameObject::Create("Wheels")->AddComponent<engine::AudioSource>();
    const std::vector<std::string> two = {"rolling_band_0", "rolling_band_1"};
    rolling_bands::SelectClip(two, source, 50.0f);
    EXPECT_EQ(source->clip, "rolling_band_1");
    rolling_bands::SelectClip(two, source, 90.0f);
    EXPECT_EQ(source->clip, "rolling_band_1");
    rolling_bands::SelectClip(two, nullptr, 10.0f);  // no source: nothing to do, no crash
}
