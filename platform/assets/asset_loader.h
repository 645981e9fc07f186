#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/content/asset_reference.h"
#include "engine/core/async_operation.h"
#include "engine/core/game_object.h"

namespace platform {

// One asynchronous load of the template behind an asset reference. The file is read and parsed on
// a worker thread; the template is built and the handle completed on the main thread, between
// frames, in the order the loads finish. A waiting routine may `co_await` the handle.
class AssetLoadHandle final : public engine::AsyncOperation {
public:
    enum class Status { Loading, Succeeded, Failed };

    Status status() const { return status_; }
    bool succeeded() const { return status_ == Status::Succeeded; }
    const std::string& error() const { return error_; }  // why it failed
    const std::string& path() const { return path_; }
    // The loaded template (owned by the asset database); empty unless the load succeeded.
    engine::GameObject* result() const { return result_.Get(); }

    // Called once on completion, on the main thread, with this handle; at once if already done.
    void Completed(std::function<void(AssetLoadHandle&)> callback);

private:
    friend class Assets;
    Status status_ = Status::Loading;
    std::string error_;
    std::string path_;
    engine::Ref<engine::GameObject> result_;
};

class Assets {
public:
    static std::shared_ptr<AssetLoadHandle> LoadAssetAsync(const engine::AssetReference& reference);
    static std::shared_ptr<AssetLoadHandle> LoadAssetAsync(const std::string& assetPath);
    // Waits for every worker still reading (the app calls it before quitting).
    static void JoinWorkers();
};

}  // namespace platform
