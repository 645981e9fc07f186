// The render list the front end gathers from the scenes: kept between frames while the tree keeps
// its shape, it must still show every change of the tree and every move of a transform.
#include "app/desktop/scene_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"

namespace desktop {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Each mesh is told apart by its width.
engine::MeshRenderer* Mesh(engine::GameObject* object, float tag) {
    auto* mesh = object->AddComponent<engine::MeshRenderer>();
    mesh->size = {tag, 1.0f, 1.0f};
    return mesh;
}

struct Drawn {
    float tag;
    glm::vec3 position;
};

class SceneViewTest : public ::testing::Test {
protected:
    std::vector<Drawn> Frame() {
        const engine::render::RenderFrame& frame = view_.Extract(runtime_, {320, 200}, kFrame);
        std::vector<Drawn> drawn;
        for (const auto& mesh : frame.meshes) drawn.push_back({mesh.size.x, glm::vec3(mesh.world[3])});
        lights_ = frame.lights;
        return drawn;
    }
    static std::vector<float> Tags(const std::vector<Drawn>& drawn) {
        std::vector<float> tags;
        for (const Drawn& d : drawn) tags.push_back(d.tag);
        return tags;
    }

    engine::Runtime runtime_;
    SceneView view_;
    std::vector<engine::render::Light> lights_;
};

TEST_F(SceneViewTest, KeptListFollowsEveryChangeOfTheTreeInTreeOrder) {
    engine::GameObject* left = engine::GameObject::Create("Left");
    engine::GameObject* right = engine::GameObject::Create("Right");
    engine::GameObject* a = engine::GameObject::Create("Part", left->transform());
    engine::GameObject* b = engine::GameObject::Create("Part", right->transform());
    Mesh(a, 1.0f);
    Mesh(b, 2.0f);
    engine::GameObject* empty = engine::GameObject::Create("Group", left->transform());
    runtime_.RunFrames(1, kFrame);
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{1.0f, 2.0f}));

    // A move alone changes no structure, yet the mesh must follow its parent.
    left->transform()->localPosition = {5.0f, 0.0f, 0.0f};
    a->transform()->localPosition = {0.0f, 1.0f, 0.0f};
    std::vector<Drawn> drawn = Frame();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].position, glm::vec3(5.0f, 1.0f, 0.0f));

    left->SetActive(false);
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{2.0f}));
    left->SetActive(true);
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{1.0f, 2.0f}));

    // A mesh added to an object that drew nothing, a disabled mesh, a disabled light.
    Mesh(empty, 3.0f);
    engine::MeshRenderer* bMesh = b->GetComponent<engine::MeshRenderer>();
    bMesh->SetEnabled(false);
    auto* lamp = engine::GameObject::Create("Lamp", right->transform())->AddComponent<engine::Light>();
    lamp->SetEnabled(false);
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{1.0f, 3.0f}));
    ASSERT_EQ(lights_.size(), 1u);
    EXPECT_FALSE(lights_[0].enabled);
    bMesh->SetEnabled(true);
    lamp->SetEnabled(true);
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{1.0f, 3.0f, 2.0f}));
    ASSERT_EQ(lights_.size(), 1u);
    EXPECT_TRUE(lights_[0].enabled);

    // Moved under the other parent (keeping its world place) and then moved with it.
    a->transform()->SetParent(right->transform());
    right->transform()->localPosition = {0.0f, 0.0f, 7.0f};
    drawn = Frame();
    EXPECT_EQ(Tags(drawn), (std::vector<float>{3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(drawn[2].position, glm::vec3(5.0f, 1.0f, 7.0f));

    a->transform()->SetSiblingIndex(0);
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{3.0f, 1.0f, 2.0f}));

    engine::Destroy(a);
    runtime_.RunFrames(1, kFrame);
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{3.0f, 2.0f}));
    engine::DestroyImmediate(b->GetComponent<engine::MeshRenderer>());
    EXPECT_EQ(Tags(Frame()), (std::vector<float>{3.0f}));
}

// A view that outlives its runtime must not draw from the freed scenes of the old one, even when
// the new runtime's scenes take the freed ones' places and nothing has been made in them yet.
TEST(SceneView, ANewRuntimeStartsFromItsOwnScenes) {
    SceneView view;
    for (int round = 0; round < 3; ++round) {
        engine::Runtime runtime;
        EXPECT_TRUE(view.Extract(runtime, {320, 200}, kFrame).meshes.empty()) << "round " << round;
        Mesh(engine::GameObject::Create("Part"), 1.0f);
        runtime.RunFrames(1, kFrame);
        EXPECT_EQ(view.Extract(runtime, {320, 200}, kFrame).meshes.size(), 1u) << "round " << round;
    }
}

}  // namespace
}  // namespace desktop
