/*
 * Loads scenes and templates from JSON and checks what becomes of their objects, references and
 * wired calls. Two small components are registered with the engine so that content can name their
 * fields and operations. The loading tests create a Runtime, set the content root, load a scene
 * file and find the objects by name; the others build objects in code to try Instantiate and a
 * call whose component is gone. Loads that must fail are checked by parts of the error text they
 * return.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/asset_database.h"
#include "engine/content/configured_event.h"
#include "engine/content/instantiate.h"
#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "tests/support/temp_dir.h"

using engine::GameObject;
using engine::Ref;

namespace {

// The gap at 1 and the one-byte type let the tests offer a number that no value has, and one, 258,
// that would turn into Slow if it were cut to eight bits (258 - 256 = 2).
enum class Blink : std::uint8_t { Off = 0, Slow = 2, Fast = 3 };

// Carries the fields a loader must resolve rather than copy: an enum, references to objects and
// components, a list of references, and wired calls. Press is an operation itself, so one Wiring
// can be wired to press another.
class Wiring : public engine::Behaviour {
public:
    Blink blink = Blink::Off;
    Ref<GameObject> target;
    // Typed as the base class, so any kind of Behaviour fits; the Instantiate test stores a Wiring
    // here.
    Ref<engine::Behaviour> lamp;
    std::vector<Ref<GameObject>> list;
    engine::ConfiguredEvent onPress;
    void Press() { onPress.Invoke(); }
};

// The fixtures' lamp: a whole-number field and operations that wired calls name.
class Lamp : public engine::Behaviour {
public:
    int switches = 0;
    // Not registered as a field below, so content reaches it only through SetColour.
    std::string colour;
    void Toggle() { ++switches; }
    void SetColour(const std::string& to) { colour = to; }
};

std::filesystem::path WriteFixture(const std::string& name, const std::string& text) {
    // One directory for the whole test program, made on the first call. Writing a name again
    // replaces the earlier file.
    static const test_support::TempDir fixtures("content");
    const std::filesystem::path& dir = fixtures.path();
    // A name may include this folder, as templates/post.json does, and an ofstream creates no
    // directories.
    std::filesystem::create_directories(dir / "templates");
    const auto file = dir / name;
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the caller loads it.
    std::ofstream(file) << text;
    return file;
}

}  // namespace

// Gives the text form of each value. It stands outside the unnamed namespace because a
// specialization must be declared in a namespace that encloses its template.
template <>
struct engine::EnumNames<Blink> {
    static constexpr std::pair<const char*, Blink> names[] = {
        {"Off", Blink::Off}, {"Slow", Blink::Slow}, {"Fast", Blink::Fast}};
    // Must equal the number of entries in names.
    static constexpr int count = 3;
};

// Content uses the names listed here; a member left out is unknown to the loader even though the
// class has it.
RAILDUTY_BEHAVIOUR(Wiring, FIELD(blink), FIELD(target), FIELD(lamp), FIELD(list), FIELD(onPress), OPERATION(Press));
RAILDUTY_BEHAVIOUR(Lamp, FIELD(switches), OPERATION(Toggle), OPERATION(SetColour));

TEST(Content, ASceneLoadsWithReferencesTemplatesAndWiredCalls) {
    engine::Runtime runtime;
    // Asset paths such as templates/crate.json start at this root, while the scene path below
    // includes it. Both are relative to the working directory, which must be the one that holds
    // tests/.
    runtime.assets().SetContentRoot("tests/fixtures/engine");
    const auto result = runtime.sceneManager().LoadSceneFileNow("tests/fixtures/engine/yard.json");
    ASSERT_TRUE(result.ok()) << result.error;

    GameObject* board = GameObject::Find("Board");
    GameObject* crate = GameObject::Find("Crate One");
    ASSERT_TRUE(board && crate);
    EXPECT_EQ(crate->tag, "Cargo");
    EXPECT_NEAR(crate->transform()->position().x, 5.0f, 1e-6f);
    EXPECT_NEAR(board->transform()->forward().x, 1.0f, 1e-5f);  // yaw 90: forward turns to +x

    auto* wiring = board->GetComponent<Wiring>();
    EXPECT_EQ(wiring->target.Get(), crate->transform()->Find("Lid")->gameObject());
    ASSERT_EQ(wiring->list.size(), 3u);
    // An empty reference keeps its place in the list instead of being dropped.
    EXPECT_FALSE(wiring->list[1]);
    EXPECT_EQ(wiring->list[2].Get(), crate);

    // The placed template's own wiring points at its own lid, not the template's.
    auto* crateWiring = crate->GetComponent<Wiring>();
    GameObject* lid = crate->transform()->Find("Lid")->gameObject();
    EXPECT_EQ(crateWiring->target.Get(), lid);
    // Runs a call that came with the template: it must switch off this crate's lid and leave the
    // stored template's lid as it was.
    crateWiring->Press();
    EXPECT_FALSE(lid->activeSelf());
    engine::LoadResult loaded;
    GameObject* stored = runtime.assets().LoadTemplate("templates/crate.json", loaded);
    EXPECT_TRUE(stored->transform()->Find("Lid")->gameObject()->activeSelf()) << "the template itself is untouched";
}

// References into the copied tree must lead to the copy, and those to outside objects must stay.
// This holds for single references, list entries and the targets of wired calls alike.
TEST(Content, InstantiateRemapsInternalReferencesAndKeepsExternalOnes) {
    engine::Runtime runtime;
    auto* outside = GameObject::Create("outside");
    auto* externalLamp = outside->AddComponent<Wiring>();
    auto* original = GameObject::Create("original");
    auto* child = GameObject::Create("child", original->transform());
    auto* wiring = original->AddComponent<Wiring>();
    wiring->target = child;
    wiring->lamp = externalLamp;
    wiring->list = {child, outside};
    // The name GameObject addresses the object itself rather than a component on it.
    wiring->onPress.AddCall(child, "GameObject", "SetActive", false);

    // glm::quat takes w first, so this is no rotation.
    GameObject* copy = engine::Instantiate(original, glm::vec3(3, 0, 0), glm::quat(1, 0, 0, 0));
    auto* copied = copy->GetComponent<Wiring>();
    GameObject* copiedChild = copy->transform()->GetChild(0)->gameObject();
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copied->target.Get(), copiedChild);
    EXPECT_EQ(copied->lamp.Get(), externalLamp);
    EXPECT_EQ(copied->list[0].Get(), copiedChild);
    EXPECT_EQ(copied->list[1].Get(), outside);
    copied->Press();
    EXPECT_FALSE(copiedChild->activeSelf());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_NEAR(copiedChild->transform()->position().x, 3.0f, 1e-6f);
}

TEST(Content, EnumFieldsTakeTheNamesAndTheNumbersOfTheirValues) {
    // The text goes into the JSON as it is, so the first case brings its own quotes and arrives as
    // a string, the others as numbers. A number means the value, not the place in the names table:
    // 2 is Slow, while the entry at index 2 is Fast.
    for (const auto& [given, expected] :
         {std::pair{R"("Fast")", Blink::Fast}, std::pair{"2", Blink::Slow}, std::pair{"0", Blink::Off}}) {
        engine::Runtime runtime;
        const auto file = WriteFixture(
            "enum.json", std::string(R"({"objects": [{"name": "Post", "components": [{"type": "Wiring", "blink": )") +
                             given + "}]}]}");
        runtime.assets().SetContentRoot(file.parent_path());
        const auto result = runtime.sceneManager().LoadSceneFileNow(file.string());
        ASSERT_TRUE(result.ok()) << given << ": " << result.error;
        EXPECT_EQ(GameObject::Find("Post")->GetComponent<Wiring>()->blink, expected) << given;
    }
}

TEST(Content, BadContentGivesOneClearErrorNamingFileObjectAndField) {
    struct Case {
        const char* what;
        std::string scene;
        std::vector<std::string> expected;  // parts of the error
    };
    // Puts the component on Post inside Yard, so errors have a path to name. The object with the
    // id lamp is named Lamp but has no components, which the wired-call cases depend on.
    const auto obj = [](const std::string& components) {
        return R"({"objects": [{"id": "lamp", "name": "Lamp"}, {"name": "Yard", "children": [{"name": "Post", "components": [)" +
               components + "]}]}]}";
    };
    // Each scene holds one mistake. The unknown operation case expects the complaint about Explode
    // although its target has no Lamp component, so the operation's name must be checked first.
    const Case cases[] = {
        {"malformed JSON", R"({"objects": [ {"name": "x", } ]})", {"bad.json", "malformed JSON"}},
        {"unknown type", obj(R"({"type": "Nope"})"), {"bad.json", "Yard/Post", "unknown component type \"Nope\""}},
        {"unknown field",
         obj(R"({"type": "Lamp", "brightness": 3})"),
         {"Yard/Post", "Lamp", "unknown field \"brightness\""}},
        {"wrong value type",
         obj(R"({"type": "Lamp", "switches": "three"})"),
         {"Yard/Post", "Lamp.switches", "expected a whole number, got a string"}},
        {"whole number out of range",
         obj(R"({"type": "Lamp", "switches": 4294967296})"),
         {"Lamp.switches", "the number 4294967296 does not fit the field"}},
        {"enum number between its values",
         obj(R"({"type": "Wiring", "blink": 1})"),
         {"Yard/Post", "Wiring.blink", "the number 1 is not one of the field's values"}},
        {"enum number beyond its type",
         obj(R"({"type": "Wiring", "blink": 258})"),
         {"Yard/Post", "Wiring.blink", "the number 258 does not fit the field"}},
        {"dangling reference",
         obj(R"({"type": "Wiring", "target": {"ref": "#nowhere"}})"),
         {"Yard/Post", "Wiring.target", "#nowhere points at no object"}},
        {"missing asset",
         obj(R"({"type": "Wiring", "target": {"asset": "templates/none.json"}})"),
         {"Yard/Post", "Wiring.target", "missing asset \"templates/none.json\""}},
        {"unknown operation",
         obj(R"({"type": "Wiring", "onPress": [{"target": "#lamp", "component": "Lamp", "operation": "Explode"}]})"),
         {"Yard/Post", "Wiring.onPress[0]", "Lamp has no operation \"Explode\""}},
        {"operation on a missing component",
         obj(R"({"type": "Wiring", "onPress": [{"target": "#lamp", "component": "Wiring", "operation": "Press"}]})"),
         {"Wiring.onPress[0]", "the object Lamp has no Wiring"}},
        {"argument of the wrong type",
         obj(R"({"type": "Wiring", "onPress": [{"target": "#lamp", "operation": "SetActive", "argument": 1}]})"),
         {"Wiring.onPress[0]", "the argument must be bool"}},
    };
    for (const Case& c : cases) {
        engine::Runtime runtime;
        const auto file = WriteFixture("bad.json", c.scene);
        runtime.assets().SetContentRoot(file.parent_path());
        const auto result = runtime.sceneManager().LoadSceneFileNow(file.string());
        ASSERT_FALSE(result.ok()) << c.what;
        for (const std::string& part : c.expected)
            EXPECT_NE(result.error.find(part), std::string::npos) << c.what << ": " << result.error;
        // Sound objects, such as the Lamp listed before the faulty Post, must not stay behind
        // either: a scene is placed whole or not at all.
        EXPECT_EQ(runtime.activeScene()->rootCount(), 0) << c.what << ": nothing of a bad scene is placed";
    }
}

TEST(Content, ACallWhoseComponentIsDestroyedAtRunTimeIsSkippedAndTheFrameGoesOn) {
    engine::Runtime runtime;
    engine::LogRecorder log;
    auto* button = GameObject::Create("button");
    auto* wiring = button->AddComponent<Wiring>();
    auto* target = GameObject::Create("target");
    auto* pressed = target->AddComponent<Wiring>();
    // The call that will lose its component is added first, so the second one shows whether the
    // list goes on after a skip.
    ASSERT_EQ(wiring->onPress.AddCall(target, "Wiring", "Press"), "");
    ASSERT_EQ(wiring->onPress.AddCall(target, "GameObject", "SetActive", false), "");
    // Removes the component at once; its object lives on, so the second call still has something
    // to act on.
    engine::DestroyImmediate(pressed);
    wiring->Press();
    runtime.Frame(1.0 / 60);
    EXPECT_FALSE(target->activeSelf()) << "the calls after a skipped one still run";
    EXPECT_TRUE(log.Errors().empty());
}

// The last part of an override key names the component, and the parts before it the path of child
// names from the placed root. Lamp alone is the root's own; Arm/Bulb/Lamp sits two levels down.
TEST(Content, OverridesReachObjectsInsideAPlacedTemplateByPath) {
    engine::Runtime runtime;
    WriteFixture("templates/post.json", R"({"root": {"name": "Post", "components": [{"type": "Lamp"}],
        "children": [{"name": "Arm", "children": [{"name": "Bulb", "components": [{"type": "Lamp", "switches": 1}]}]}]}})");
    const auto good = WriteFixture("posts.json", R"({"objects": [{"id": "lamp", "name": "Other"},
        {"name": "Placed", "instance": {"asset": "templates/post.json"},
         "overrides": {"Lamp": {"switches": 4}, "Arm/Bulb/Lamp": {"switches": 7}}}]})");
    runtime.assets().SetContentRoot(good.parent_path());
    const auto result = runtime.sceneManager().LoadSceneFileNow(good.string());
    ASSERT_TRUE(result.ok()) << result.error;
    GameObject* placed = GameObject::Find("Placed");
    EXPECT_EQ(placed->GetComponent<Lamp>()->switches, 4);
    EXPECT_EQ(placed->transform()->Find("Arm/Bulb")->gameObject()->GetComponent<Lamp>()->switches, 7);
    engine::LoadResult loaded;
    GameObject* stored = runtime.assets().LoadTemplate("templates/post.json", loaded);
    // Still 1, as overrides change the placed copy and not the stored template.
    EXPECT_EQ(stored->transform()->Find("Arm/Bulb")->gameObject()->GetComponent<Lamp>()->switches, 1);

    // The first key finds Arm, which has no Lamp; the second already fails on the path. Either
    // must fail the load rather than be ignored.
    for (const char* key : {"Arm/Lamp", "Arm/Nope/Lamp"}) {
        engine::Runtime again;
        const auto bad = WriteFixture("bad_posts.json", std::string(R"({"objects": [{"name": "Placed",
            "instance": {"asset": "templates/post.json"}, "overrides": {")") +
                                                            key + R"(": {"switches": 2}}}]})");
        again.assets().SetContentRoot(bad.parent_path());
        const auto failed = again.sceneManager().LoadSceneFileNow(bad.string());
        ASSERT_FALSE(failed.ok()) << key;
        EXPECT_NE(failed.error.find("overrides"), std::string::npos) << failed.error;
    }
}
