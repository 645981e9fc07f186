/*
 * Loads asset templates without blocking the main thread on file reading. LoadAssetAsync resolves
 * the path on the calling thread, a worker reads and parses the JSON, and a task posted to the
 * main thread builds the template and completes the handle. The handle's status, error and result
 * are written in that posted task, so they need no lock when read on the main thread. Every
 * failure travels as text in Parsed::error or LoadResult::error.
 */
#include "platform/assets/asset_loader.h"

#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/core/main_thread.h"
#include "engine/runtime/runtime.h"

namespace platform {
namespace {

// Workers are joined, never detached, so none outlives the program.
struct Workers {
    std::mutex mutex;
    std::vector<std::thread> threads;
    ~Workers() { JoinAll(); }
    void Add(std::thread thread) {
        std::lock_guard lock(mutex);
        threads.push_back(std::move(thread));
    }
    // Takes the list under the lock but joins outside it, so a concurrent Add is not held up by a
    // slow read. A thread added meanwhile waits for the next JoinAll.
    void JoinAll() {
        std::vector<std::thread> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(threads);
        }
        for (auto& t : taken)
            if (t.joinable()) t.join();
    }
};

Workers& workers() {
    static Workers instance;
    return instance;
}

// An empty error means the document may be used.
struct Parsed {
    nlohmann::json document;
    std::string error;
};

Parsed ReadAndParse(const std::filesystem::path& file) {
    engine::JsonFile read = engine::ReadJsonFile(file);
    Parsed parsed;
    if (read.missing)
        parsed.error = "cannot read " + file.string();
    else if (!read.ok())
        parsed.error = file.string() + ": " + read.problem;
    else
        parsed.document = std::move(read.document);
    return parsed;
}

}  // namespace

void AssetLoadHandle::Completed(std::function<void(AssetLoadHandle&)> callback) {
    OnCompleted([this, callback = std::move(callback)] { callback(*this); });
}

std::shared_ptr<AssetLoadHandle> Assets::LoadAssetAsync(const engine::AssetReference& reference) {
    return LoadAssetAsync(reference.path);
}

std::shared_ptr<AssetLoadHandle> Assets::LoadAssetAsync(const std::string& assetPath) {
    auto handle = std::make_shared<AssetLoadHandle>();
    handle->path_ = assetPath;
    const std::filesystem::path file = engine::Runtime::Current().assets().Resolve(assetPath);
    // A non-empty text means the path is refused; the worker then skips the read and passes this
    // text on as the error.
    std::string outside = engine::Runtime::Current().assets().PathProblem(assetPath);
    workers().Add(std::thread([handle, file, outside] {
        auto parsed = std::make_shared<Parsed>(outside.empty() ? ReadAndParse(file) : Parsed{{}, outside});
        // The closure shares the parsed document by pointer, so copying the closure does not copy
        // the JSON tree.
        engine::MainThread::Post([handle, parsed] {
            if (!engine::Runtime::HasCurrent()) return;  // the game is gone: nobody waits
            if (parsed->error.empty()) {
                engine::LoadResult built;
                engine::GameObject* root =
                    engine::Runtime::Current().assets().AddTemplate(handle->path_, parsed->document, built);
                if (root) {
                    handle->result_ = root;
                    handle->status_ = AssetLoadHandle::Status::Succeeded;
                } else {
                    handle->error_ = built.error;
                    handle->status_ = AssetLoadHandle::Status::Failed;
                }
            } else {
                handle->error_ = parsed->error;
                handle->status_ = AssetLoadHandle::Status::Failed;
            }
            // Comes last, because callbacks and waiting routines read the status, result and error
            // set above.
            handle->Complete();
        });
    }));
    return handle;
}

// Covers reading and posting only. A handle still completes later, when the main thread runs the
// posted task.
void Assets::JoinWorkers() { workers().JoinAll(); }

}  // namespace platform
