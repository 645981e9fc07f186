/*
 * Turns the ad module's values into text for log lines. The ToString overloads for enumerations
 * return views of string literals, so the result never dangles and costs no allocation; the fmt
 * formatters for AdapterState and AdKind go through them. Errors and response details build a new
 * string on each call.
 */
#include "platform/ads/ad_types.h"

#include <nlohmann/json.hpp>

namespace platform::ads {

// The cast prints the enumerator's number: NoFill is 3, so the text ends in "(code 3)".
std::string AdError::ToString() const { return fmt::format("{} (code {})", message, static_cast<int>(code)); }

std::string ResponseInfo::ToString() const {
    // Through the JSON writer so that whatever the ids hold is escaped.
    const nlohmann::json text = {
        {"responseId", responseId},
        {"adUnitId", adUnitId},
        {"adapter", adapterName},
        {"testAd", testAd},
    };
    // With no indent argument, dump keeps everything on one line. It throws on a string that is
    // not valid UTF-8.
    return text.dump();
}

std::string_view ToString(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial: return "Interstitial";
        case AdKind::Rewarded: return "Rewarded";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Unknown";
}

std::string_view ToString(AdapterState state) {
    switch (state) {
        case AdapterState::NotReady: return "NotReady";
        case AdapterState::Ready: return "Ready";
    }
    return "Unknown";
}

std::string_view ToString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::InvalidRequest: return "InvalidRequest";
        case AdErrorCode::NetworkError: return "NetworkError";
        case AdErrorCode::NoFill: return "NoFill";
        case AdErrorCode::AdAlreadyUsed: return "AdAlreadyUsed";
        case AdErrorCode::ScreenBusy: return "ScreenBusy";
        case AdErrorCode::PresentationFailed: return "PresentationFailed";
        case AdErrorCode::NotInitialized: return "NotInitialized";
        case AdErrorCode::NotATestDevice: return "NotATestDevice";
    }
    return "Unknown";
}

std::string_view ToString(AdValuePrecision precision) {
    switch (precision) {
        case AdValuePrecision::Unknown: return "Unknown";
        case AdValuePrecision::Estimated: return "Estimated";
        case AdValuePrecision::PublisherProvided: return "PublisherProvided";
        case AdValuePrecision::Precise: return "Precise";
    }
    return "Unknown";
}

}  // namespace platform::ads
