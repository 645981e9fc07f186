#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"

using engine::AudioSource;
using engine::GameObject;

namespace {

std::vector<AudioSource*> LiveSources() {
    std::vector<AudioSource*> live;
    for (const auto& source : AudioSource::Live())
        if (source) live.push_back(source.Get());
    std::sort(live.begin(), live.end());
    return live;
}

std::vector<AudioSource*> Sorted(std::vector<AudioSource*> sources) {
    std::sort(sources.begin(), sources.end());
    return sources;
}

}  // namespace

// The front end mixes the listed sources instead of walking the tree: the list must follow every
// way a source comes alive or goes, removals from its middle included.
TEST(LiveMedia, TheListedSourcesAreTheEnabledOnesOnActiveObjects) {
    engine::Runtime runtime;
    auto* train = GameObject::Create("train");
    auto* a = train->AddComponent<AudioSource>();
    auto* b = GameObject::Create("b", train->transform())->AddComponent<AudioSource>();
    auto* c = GameObject::Create("c")->AddComponent<AudioSource>();
    auto* d = GameObject::Create("d")->AddComponent<AudioSource>();
    EXPECT_EQ(LiveSources(), Sorted({a, b, c, d}));

    a->SetEnabled(false);  // out of the middle of the list
    EXPECT_EQ(LiveSources(), Sorted({b, c, d}));
    train->SetActive(false);  // a parent switched off takes its children's sources along
    EXPECT_EQ(LiveSources(), Sorted({c, d}));
    engine::DestroyImmediate(c->gameObject());
    EXPECT_EQ(LiveSources(), Sorted({d}));
    train->SetActive(true);
    a->SetEnabled(true);
    EXPECT_EQ(LiveSources(), Sorted({a, b, d}));
    b->SetEnabled(false);
    d->SetEnabled(false);
    EXPECT_EQ(LiveSources(), Sorted({a}));
}

// Cameras of equal depth are decided by tree order (the last one wins), whatever order they were
// enabled in; a deeper camera wins wherever it stands.
TEST(LiveMedia, TheActiveCameraIsTheDeepestAndTheLastInTreeOrderAmongEquals) {
    engine::Runtime runtime;
    auto* rig = GameObject::Create("rig");
    auto* second = GameObject::Create("second", rig->transform());
    auto* first = GameObject::Create("first");  // a later root: last in tree order
    first->AddComponent<engine::Camera>();      // enabled before the one earlier in the tree
    auto* behind = second->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Active(), first->GetComponent<engine::Camera>());
    behind->depth = 1;
    EXPECT_EQ(engine::Camera::Active(), behind);
    second->SetActive(false);
    EXPECT_EQ(engine::Camera::Active(), first->GetComponent<engine::Camera>());
    first->GetComponent<engine::Camera>()->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Active(), nullptr);
}
