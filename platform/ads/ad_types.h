#pragma once
#include <fmt/format.h>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ads {

enum class AdKind { Interstitial, Rewarded };

// A test-device list entry that stands for the simulator rather than for one device.
inline constexpr std::string_view kSimulatorDeviceId = "SIMULATOR";

// One load's request. It has no options yet, but every load takes a fresh one so that options
// (targeting, keywords) can be added later without touching the callers.
struct AdRequest {};

struct RequestConfiguration {
    // Devices listed here (their ids, or kSimulatorDeviceId) get test ads.
    std::vector<std::string> testDeviceIds;
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
    AdapterState initializationState = AdapterState::NotReady;
    std::string description;
};

// What start-up reports: one entry per mediation adapter, by adapter name.
class InitializationStatus {
public:
    explicit InitializationStatus(std::map<std::string, AdapterStatus> adapters) : adapters_(std::move(adapters)) {}
    const std::map<std::string, AdapterStatus>& AdapterStatusMap() const { return adapters_; }

private:
    std::map<std::string, AdapterStatus> adapters_;
};

enum class AdErrorCode {
    InvalidRequest = 1,  // the ad unit id is empty or malformed
    NetworkError = 2,
    NoFill = 3,              // the network had no ad for this request
    AdAlreadyUsed = 4,       // an ad shows once; load a new one
    ScreenBusy = 5,          // another ad or the inspector is on screen
    PresentationFailed = 6,  // the ad could not be put on screen
    NotInitialized = 7,      // the inspector needs a started network
    NotATestDevice = 8,      // the inspector opens on test devices only
};

struct AdError {
    AdErrorCode code = AdErrorCode::NetworkError;
    std::string message;

    const std::string& GetMessage() const { return message; }
    // "No fill. (code 3)": what a log line shows.
    std::string ToString() const;
};

enum class AdValuePrecision { Unknown, Estimated, PublisherProvided, Precise };

// What one impression earned.
struct AdValue {
    std::int64_t valueMicros = 0;  // millionths of one unit of currencyCode
    std::string currencyCode;
    AdValuePrecision precision = AdValuePrecision::Unknown;
};

// What a rewarded ad grants once it has been watched to the end.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// Where a served ad came from.
struct ResponseInfo {
    std::string responseId;
    std::string adUnitId;
    std::string adapterName;  // the mediation adapter that filled the request
    bool testAd = false;

    // One line of JSON, e.g. {"adUnitId":"house/interstitial","adapter":"HouseAdapter",...}.
    std::string ToString() const;
};

std::string_view ToString(AdKind kind);
std::string_view ToString(AdapterState state);
std::string_view ToString(AdErrorCode code);
std::string_view ToString(AdValuePrecision precision);

}  // namespace platform::ads

// So that log lines can format the enumerations directly ("Adapter {0} is {1}").
template <>
struct fmt::formatter<platform::ads::AdapterState> : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(platform::ads::AdapterState state, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(platform::ads::ToString(state), ctx);
    }
};

template <>
struct fmt::formatter<platform::ads::AdKind> : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(platform::ads::AdKind kind, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(platform::ads::ToString(kind), ctx);
    }
};
