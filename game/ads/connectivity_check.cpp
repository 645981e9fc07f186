/*
 * Runs one GET as a coroutine of the owner, then either shows the notice and ends, or hides it and
 * calls the callback.
 */
#include "game/ads/connectivity_check.h"

#include "platform/settings/settings.h"
#include "platform/web/web_request.h"

namespace connectivity {

// The parameters are taken by value because the coroutine outlives the call that made it and uses
// them after its waits.
engine::Routine Check(engine::Ref<engine::GameObject> internetScreen, std::function<void()> onSuccess,
                      double delaySeconds) {
    const auto& links = platform::Settings::Current().links;
    platform::WebRequestOptions options;
    options.timeoutSeconds = links.connectivityTimeoutSeconds;
    // Kept by the routine until it resumes.
    const std::shared_ptr<platform::WebRequest> request = platform::WebRequest::Get(links.connectivityAddress, options);
    co_await request;

    if (!request->error().empty()) {
        if (internetScreen && !internetScreen->activeSelf()) internetScreen->SetActive(true);
        co_return;
    }
    if (internetScreen && internetScreen->activeSelf()) internetScreen->SetActive(false);
    // A delay of 0 skips this wait, so onSuccess runs as soon as the answer is handled; 1.0 holds
    // it back one second.
    if (delaySeconds > 0.0) co_await engine::seconds(delaySeconds);
    if (onSuccess) onSuccess();
}

void Start(engine::Behaviour& owner, engine::Ref<engine::GameObject> internetScreen, std::function<void()> onSuccess,
           double delaySeconds) {
    owner.StartCoroutine(Check(std::move(internetScreen), std::move(onSuccess), delaySeconds));
}

}  // namespace connectivity
