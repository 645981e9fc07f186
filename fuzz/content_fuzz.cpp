// A scene file and a template file, as the content loader reads them from disk; a scene that
// loads also runs two frames, so what it builds meets the lifecycle.
#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_manager.h"
#include "engine/runtime/runtime.h"
#include "fuzz/fuzz_support.h"
#include "platform/settings/settings.h"
#include "platform/stores/stores.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        platform::Stores::Open(fuzz_support::Scratch() / "data");
        if (auto settings = platform::LoadSettings(fuzz_support::ContentDir() / "settings.json", std::nullopt);
            settings.ok())
            platform::Settings::Install(*settings.settings);
        return true;
    }();
    (void)ready;
    const std::filesystem::path file = fuzz_support::WriteInput("scene.json", data, size);
    engine::Runtime runtime({.contentRoot = fuzz_support::ContentDir()});
    if (runtime.sceneManager().LoadSceneFileNow(file.string()).ok()) runtime.RunFrames(2, 1.0 / 60.0);

    engine::JsonFile parsed = engine::ReadJsonFile(file);
    if (parsed.ok()) {
        engine::LoadResult result;
        runtime.assets().AddTemplate("fuzz/template.json", parsed.document, result);
    }
    return 0;
}
