#include "game/ads/ad_network_ticker.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/runtime/runtime.h"
#include "platform/ads/ad_network.h"

namespace adservice {
namespace {

// One entry per runtime that pumps the network. The token lives inside the runtime's frame
// service, so it expires with that runtime: a new runtime built at a freed one's address is not
// mistaken for it.
struct Pumped {
    const engine::Runtime* runtime;
    std::weak_ptr<void> token;
};
std::vector<Pumped> pumped;

}  // namespace

void EnsureAdNetworkTicking() {
    engine::Runtime& runtime = engine::Runtime::Current();
    std::erase_if(pumped, [](const Pumped& entry) { return entry.token.expired(); });
    const bool already =
        std::any_of(pumped.begin(), pumped.end(), [&](const Pumped& entry) { return entry.runtime == &runtime; });
    if (already) return;

    auto token = std::make_shared<int>(0);
    pumped.push_back({&runtime, token});
    runtime.AddFrameService([token = std::move(token)](double unscaledDt) {
        platform::ads::AdNetwork::Tick(static_cast<float>(unscaledDt));
    });
}

}  // namespace adservice
