// What the front end gathers from the scenes each frame to draw and to play, without drawing it:
// the render list (SceneView::Extract) and the audio sources handed to a mixer without a device.
// The scene has 85,000 objects shaped like a level with a hundred trains: 2,000 vehicles (a body,
// two bogies of two wheels, two lamps, a sound, nine objects of logic and trigger volumes) and
// 4,500 groups of trackside objects (two signal heads, seven objects of logic, a board on one in
// ten). Argument 1: the tree changes every frame, so the render list is walked afresh each time.
// Figures in docs/performance.md.
#include <benchmark/benchmark.h>

#include "app/desktop/audio_bridge.h"
#include "app/desktop/scene_view.h"
#include "engine/audio/desktop_audio.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/hierarchy_version.h"
#include "engine/media/media.h"
#include "engine/runtime/runtime.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class Logic final : public engine::Behaviour {};

engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    return engine::GameObject::Create(name, parent ? parent->transform() : nullptr);
}

void Mesh(engine::GameObject* object, engine::MeshRenderer::Primitive primitive) {
    object->AddComponent<engine::MeshRenderer>()->primitive = primitive;
}

void AddLogic(engine::GameObject* parent, int count) {
    for (int i = 0; i < count; ++i) Child(parent, "Volume")->AddComponent<Logic>();
}

int BuildLevel() {
    int objects = 0;
    auto count = [&](engine::GameObject* o) {
        ++objects;
        return o;
    };
    for (int v = 0; v < 2000; ++v) {
        engine::GameObject* car = count(Child(nullptr, "Car"));
        car->transform()->localPosition = {0.0f, 0.0f, 25.0f * static_cast<float>(v)};
        Mesh(count(Child(car, "Body")), engine::MeshRenderer::Primitive::Box);
        for (int b = 0; b < 2; ++b) {
            engine::GameObject* bogie = count(Child(car, "Bogie"));
            bogie->transform()->localPosition = {0.0f, 0.5f, b == 0 ? -8.0f : 8.0f};
            for (int w = 0; w < 2; ++w) Mesh(count(Child(bogie, "Axle")), engine::MeshRenderer::Primitive::Cylinder);
        }
        for (int l = 0; l < 2; ++l) {
            engine::GameObject* lamp = count(Child(car, "Lamp"));
            Mesh(lamp, engine::MeshRenderer::Primitive::Sphere);
            lamp->AddComponent<engine::Light>()->spot = true;
        }
        auto* sound = count(Child(car, "Sound"))->AddComponent<engine::AudioSource>();
        sound->clip = "hum";
        sound->loop = true;
        sound->Play();
        AddLogic(car, 9);
        objects += 9;
    }
    for (int g = 0; g < 4500; ++g) {
        engine::GameObject* group = count(Child(nullptr, "Trackside"));
        group->transform()->localPosition = {4.0f, 0.0f, 11.0f * static_cast<float>(g)};
        for (int s = 0; s < 2; ++s) Mesh(count(Child(group, "SignalHead")), engine::MeshRenderer::Primitive::Box);
        if (g % 10 == 0) {
            count(Child(group, "Board"))->AddComponent<engine::TextMesh>()->text = "km 12";
        } else {
            count(Child(group, "Post"));
        }
        AddLogic(group, 6);
        objects += 6;
    }
    return objects;
}

void BM_SceneWalk(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    engine::Runtime runtime;
    const int objects = BuildLevel();
    runtime.RunFrames(2, kFrame);
    engine::audio::ClipLibrary clips;
    clips.Add({.name = "hum", .samples = std::vector<float>(24000, 0.1f), .loopable = true});
    engine::audio::DesktopAudio audio(std::move(clips));  // never started: no device, as with --silent
    desktop::SceneView view;
    desktop::AudioBridge bridge(audio);
    std::size_t drawn = 0;
    for (auto _ : state) {
        if (changing) engine::TouchHierarchy();
        const auto& frame = view.Extract(runtime, {1280, 720}, kFrame);
        bridge.Update(runtime, frame.camera.position, false, kFrame);
        drawn = frame.meshes.size() + frame.lights.size() + frame.labels.size();
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["objects"] = objects;
    state.counters["drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_SceneWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
