/*
 * Switches the active scene, by build number through a table or directly from a file. Load
 * requests by number only fill a single pending slot; ApplyPendingSwitch has to be called
 * repeatedly to carry them out in a later frame. An asynchronous request reads and parses on a
 * worker thread, which posts its result to the main thread, while building and placing objects
 * happens in Switch. Failures come back as a LoadResult, or are logged and stored in the
 * operation.
 */
#include "engine/content/scene_manager.h"

#include <cassert>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/content_loader.h"
#include "engine/content/json_file.h"
#include "engine/content/load_context.h"
#include "engine/core/game_object.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"

namespace engine {

using nlohmann::json;

namespace {

// Read and parse a file; the error text is empty on success. Safe on any thread.
std::string ReadJson(const std::filesystem::path& file, json& out) {
    JsonFile read = ReadJsonFile(file);
    // The path prefix keeps this text non-empty on every failure, which is how callers tell
    // failure from success.
    if (!read.ok()) return file.string() + ": " + read.problem;
    out = std::move(read.document);
    return {};
}

// What the worker thread of an asynchronous load hands back.
struct ParsedScene {
    bool ready = false;
    json document;
    std::string error;
};

}  // namespace

// The one outstanding request. The worker thread must be joined before this is destroyed, since
// destroying a joinable std::thread ends the program.
struct SceneManager::Pending {
    std::filesystem::path file;
    int buildIndex = -1;
    int requestedFrame = 0;
    std::shared_ptr<SceneLoadOperation> operation;  // null for a synchronous switch
    std::shared_ptr<ParsedScene> parsed;            // null: read on the main thread
    std::thread worker;
};

namespace {
SceneManager* currentManager = nullptr;
}  // namespace

// Managers nest: the newest becomes current and remembers the one before it, so they must be
// destroyed in reverse order of creation.
SceneManager::SceneManager(Lifecycle& lifecycle, AssetDatabase& assets)
    : lifecycle_(lifecycle), assets_(assets), previous_(currentManager) {
    currentManager = this;
}

SceneManager::~SceneManager() {
    if (pending_ && pending_->worker.joinable()) pending_->worker.join();
    currentManager = previous_;
}

SceneManager& SceneManager::Current() {
    assert(currentManager && "no engine::SceneManager exists");
    return *currentManager;
}

LoadResult SceneManager::LoadTable(const std::string& indexAssetPath) {
    const auto file = assets_.Resolve(indexAssetPath);
    json document;
    if (std::string error = ReadJson(file, document); !error.empty()) return LoadResult::Fail(error);
    if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_object())
        return LoadResult::Fail(file.string() + ": expected {\"scenes\": {\"0\": \"scenes/....json\"}}");
    // Filled aside and moved in only after every entry has passed, so a bad file leaves the
    // previous table in use.
    std::map<int, std::string> table;
    for (const auto& [key, value] : document["scenes"].items()) {
        int index = -1;
        try {
            index = std::stoi(key);
        } catch (...) {}
        // Converting back catches what stoi lets through: "7x" and "07" both parse as 7, but "7"
        // differs from the key. A key that is no number leaves index at -1 and fails as well.
        if (index < 0 || std::to_string(index) != key || !value.is_string())
            return LoadResult::Fail(file.string() + ": scenes: \"" + key + "\" must map a build number to a file");
        if (std::string outside = assets_.PathProblem(value.get<std::string>()); !outside.empty())
            return LoadResult::Fail(file.string() + ": scenes: \"" + key + "\": " + outside);
        table[index] = value.get<std::string>();
    }
    table_ = std::move(table);
    return LoadResult::Ok();
}

int SceneManager::activeSceneIndex() const { return lifecycle_.activeScene()->buildIndex(); }

std::optional<std::filesystem::path> SceneManager::FileOf(int buildIndex) const {
    if (auto it = table_.find(buildIndex); it != table_.end()) return assets_.Resolve(it->second);
    // A scene opened from a file has no build number; asking for its own (-1) reloads the file,
    // so Retry works there too.
    if (buildIndex < 0 && buildIndex == activeSceneIndex() && !lifecycle_.activeScene()->path().empty())
        return std::filesystem::path(lifecycle_.activeScene()->path());
    return std::nullopt;
}

// Replaces any earlier request, first waiting for its worker to finish reading. The caller adds
// the operation and worker for an asynchronous load; without them the file is read during the
// switch.
SceneManager::Pending& SceneManager::StartPending(std::filesystem::path file, int buildIndex) {
    if (pending_ && pending_->worker.joinable()) pending_->worker.join();
    pending_ = std::make_unique<Pending>();
    pending_->file = std::move(file);
    pending_->buildIndex = buildIndex;
    // A request made in frame 10 is applied in frame 11 at the earliest.
    pending_->requestedFrame = Time::frameCount();
    return *pending_;
}

static std::string NotInTable(int buildIndex) {
    return "Scene with build index " + std::to_string(buildIndex) + " is not in the scene table";
}

void SceneManager::LoadScene(int buildIndex) {
    const auto file = FileOf(buildIndex);
    if (!file) {
        Debug::LogError(NotInTable(buildIndex));
        return;
    }
    StartPending(*file, buildIndex);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto operation = std::make_shared<SceneLoadOperation>();
    operation->buildIndex = buildIndex;
    const auto file = FileOf(buildIndex);
    if (!file) {
        operation->error = NotInTable(buildIndex);
        Debug::LogError(operation->error);
        // Completed even though nothing was started, so a caller waiting on the operation gets to
        // see the error.
        operation->Complete();
        return operation;
    }
    Pending& pending = StartPending(*file, buildIndex);
    pending.operation = operation;
    auto parsed = std::make_shared<ParsedScene>();
    // Shared with the worker's closure, so a late result still has somewhere to go when this
    // request has been replaced.
    pending.parsed = parsed;
    pending.worker = std::thread([file = pending.file, parsed] {
        // The worker fills its own result and never writes to parsed, which the main thread polls
        // without a lock.
        auto result = std::make_shared<ParsedScene>();
        result->error = ReadJson(file, result->document);
        // Handed over on the main thread, so the state is only ever touched there.
        MainThread::Post([parsed, result] {
            parsed->document = std::move(result->document);
            parsed->error = std::move(result->error);
            parsed->ready = true;
        });
    });
    operation->SetProgress(0.1f);
    return operation;
}

LoadResult SceneManager::LoadSceneFileNow(const std::string& file, int buildIndex) {
    return Switch(file, buildIndex, nullptr);
}

// Uses the document in parsed, or reads the file here when that is null.
LoadResult SceneManager::Switch(const std::string& file, int buildIndex, const json* parsed) {
    json document;
    if (!parsed) {
        if (std::string error = ReadJson(file, document); !error.empty()) return LoadResult::Fail(error);
        parsed = &document;
    }
    LoadContext context(file, &assets_);
    // The new objects are built before the old scene is replaced, so a load with errors leaves the
    // current scene running.
    auto roots = ContentLoader::BuildScene(*parsed, context);
    if (!context.ok()) return LoadResult::Fail(context.FirstError());
    // The file name without its extension serves as the scene name unless the document gives one:
    // "scenes/depot.json" becomes "depot".
    std::string name = std::filesystem::path(file).stem().string();
    if (parsed->is_object() && parsed->contains("name") && (*parsed)["name"].is_string())
        name = (*parsed)["name"].get<std::string>();
    Scene* scene = lifecycle_.ReplaceActiveScene(name, file, buildIndex);
    ContentLoader::PlaceInScene(std::move(roots), *scene);
    return LoadResult::Ok();
}

void SceneManager::ApplyPendingSwitch() {
    if (!pending_) return;
    Pending& p = *pending_;
    // At least one frame passes between the request and the switch, so a loading panel shows.
    if (Time::frameCount() <= p.requestedFrame) return;
    // Still reading or waiting for the posted result; the request stays pending and is checked
    // again on the next call.
    if (p.parsed && !p.parsed->ready) {
        if (p.operation) p.operation->SetProgress(0.5f);
        return;
    }
    if (p.operation) {
        p.operation->SetProgress(0.9f);
        // The caller can hold a parsed scene at 0.9 and let the switch happen by setting this flag
        // later.
        if (!p.operation->allowSceneActivation) return;
    }
    // The result has already been posted by now, so the worker is at its end and this wait is
    // short.
    if (p.worker.joinable()) p.worker.join();
    // The slot is emptied before switching, so a load requested by code that runs during the
    // switch gets its own slot and does not destroy the request in use here.
    std::unique_ptr<Pending> taken = std::move(pending_);
    LoadResult result;
    if (taken->parsed && !taken->parsed->error.empty())
        result = LoadResult::Fail(taken->parsed->error);
    else
        result = Switch(taken->file.string(), taken->buildIndex, taken->parsed ? &taken->parsed->document : nullptr);
    if (!result.ok())
        Debug::LogError("scene " + std::to_string(taken->buildIndex) + " failed to load: " + result.error);
    // On success the error copied here is the empty one of the result; it is set before Complete
    // so that it can be read as soon as the operation is done.
    if (taken->operation) {
        taken->operation->error = result.error;
        taken->operation->Complete();
    }
}

namespace SceneManagement {
void LoadScene(int buildIndex) { SceneManager::Current().LoadScene(buildIndex); }
std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex) {
    return SceneManager::Current().LoadSceneAsync(buildIndex);
}
int GetActiveSceneBuildIndex() { return SceneManager::Current().activeSceneIndex(); }
}  // namespace SceneManagement

}  // namespace engine
