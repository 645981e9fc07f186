#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/async_operation.h"

namespace platform {

struct WebRequestOptions {
    // Unset: libcurl's usual proxy environment variables apply. An empty string: no proxy at all
    // (what loopback tests want).
    std::optional<std::string> proxy;
    // The whole transfer, connection included; unset: libcurl's own connection defaults only.
    std::optional<double> timeoutSeconds;
};

// One GET, carried out by libcurl on a worker thread and completed on the main thread (the
// completion is posted with engine::MainThread::Post, so it lands in the frame's completion step).
// A waiting routine can `co_await` the returned pointer. Only http and https are spoken,
// redirects included. Without `timeoutSeconds` there is no time-out beyond libcurl's own
// connection defaults.
class WebRequest final : public engine::AsyncOperation {
public:
    static std::shared_ptr<WebRequest> Get(std::string url, WebRequestOptions options = {});

    const std::string& url() const { return url_; }
    // Read on the main thread once done: empty on success; otherwise the transport failure, or
    // "HTTP error N" for a response status of 400 or above.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }  // 0 when no response came

    // Aborts every transfer in flight and waits for its thread; each still completes (with an
    // error) on a later drain. The app calls this on quit; it also runs at process exit.
    static void AbortAll();

private:
    friend struct WebRequestAccess;
    struct Token {};

public:
    WebRequest(Token, std::string url) : url_(std::move(url)) {}

private:
    std::string url_;
    std::string error_;
    long responseCode_ = 0;
};

}  // namespace platform
