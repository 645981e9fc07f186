/*
 * Runs WebRequest against a real HTTP server inside the test process, covering answers, errors,
 * redirects, aborts and time limits. A request finishes in two steps: the transfer goes on by
 * itself, but its outcome shows only once the main thread calls MainThread::Drain. The tests
 * therefore wait through DrainUntilDone, which plays the part of the game's frames, and read the
 * error and status after that.
 */
#include "platform/web/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/main_thread.h"

namespace {

using namespace std::chrono_literals;
using platform::WebRequest;

const platform::WebRequestOptions kNoProxy{.proxy = "", .timeoutSeconds = std::nullopt};

// Runs the frame loop's completion step until the request is done, as the game's frames would.
bool DrainUntilDone(const std::shared_ptr<WebRequest>& request, std::chrono::seconds bound = 20s) {
    // The deadline turns a request that never finishes into a false result instead of a hung test.
    // Drain runs on the calling thread, and so do the completion callbacks.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(1ms);
    }
    return request->isDone();
}

// A loopback server on an ephemeral port.
class LoopbackServer {
public:
    LoopbackServer() {
        server_.Get("/ok",
                    [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
        server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        server_.Get("/to-file",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Holds the answer back until the destructor sets the flag, or for 30 s at most. The
            // flag is checked under the lock before waiting, so a release that came first is not
            // missed.
            released_.wait_for(lock, 30s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        // Binding comes before the thread starts, so port_ is settled by the time a test asks for
        // a URL. The constructor then waits until the server runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        {
            // Held handlers are let go before the server is stopped; otherwise the join below
            // could wait out the rest of their 30 s.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

// A port on which nothing listens: bound once, then given up.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, which makes the system pick a free one; getsockname then
    // tells which it was.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ADD_FAILURE() << "no free port";
    close(fd);
    // The port is stored in network byte order and has to be turned round before it goes into a
    // URL.
    return ntohs(address.sin_port);
}

TEST(WebRequest, OutcomeOfAGetByWhatTheServerAnswers) {
    LoopbackServer server;
    struct Case {
        std::string url;
        bool succeeds;
        long status;
        std::string errorPart;
    };
    // Status 0 stands for no HTTP response at all. The refused redirect keeps the 302 that asked
    // for it. "onnect" leaves out the first letter so that either case matches.
    const Case cases[] = {
        {server.Url("/ok"), true, 200, ""},
        {server.Url("/missing"), false, 404, "HTTP error 404"},  // a response, but an error all the same
        {server.Url("/fail"), false, 500, "HTTP error 500"},
        {server.Url("/moved"), true, 200, ""},     // redirects are followed
        {server.Url("/to-file"), false, 302, ""},  // but only to http and https
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", false, 0, "onnect"},
        {"file:///etc/passwd", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url, kNoProxy);
        ASSERT_TRUE(DrainUntilDone(request));
        EXPECT_EQ(request->error().empty(), c.succeeds) << request->error();
        EXPECT_EQ(request->responseCode(), c.status);
        // An empty errorPart is found in any text, so those rows test only success and status.
        EXPECT_NE(request->error().find(c.errorPart), std::string::npos) << request->error();
    }
}

TEST(WebRequest, CompletesOnlyInTheMainThreadsDrain) {
    LoopbackServer server;
    auto request = WebRequest::Get(server.Url("/ok"), kNoProxy);
    std::thread::id completedOn;
    int completions = 0;
    // The callback changes locals without a lock, which works because it runs inside Drain on this
    // very thread.
    request->OnCompleted([&] {
        completedOn = std::this_thread::get_id();
        ++completions;
    });
    // The transfer is long over, but nothing changes before the frame's completion step.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(request->isDone());
    ASSERT_TRUE(DrainUntilDone(request));
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(request->error().empty()) << request->error();
}

TEST(WebRequest, SeveralRequestsEachKeepTheirOwnOutcome) {
    LoopbackServer server;
    std::vector<std::shared_ptr<WebRequest>> requests;
    // All eight are started before the first is waited for. Even numbers ask for the missing page
    // and odd ones for /ok, so 0 must end with an error and 1 without.
    for (int i = 0; i < 8; ++i) requests.push_back(WebRequest::Get(server.Url(i % 2 ? "/ok" : "/missing"), kNoProxy));
    for (int i = 0; i < 8; ++i) {
        // A drain for one request may finish others too; their turn in this loop then ends at
        // once.
        ASSERT_TRUE(DrainUntilDone(requests[i]));
        EXPECT_EQ(requests[i]->error().empty(), i % 2 == 1) << i << ": " << requests[i]->error();
    }
}

TEST(WebRequest, AbortAllEndsATransferInFlight) {
    LoopbackServer server;
    auto request = WebRequest::Get(server.Url("/slow"), kNoProxy);
    // Gives the transfer time to reach the server, so that the abort meets it under way.
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    WebRequest::AbortAll();
    // The server would hold its answer for 30 s, so ending within 10 s shows that the abort cut
    // the transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // An aborted request still completes through Drain, like any other, but with an error.
    ASSERT_TRUE(DrainUntilDone(request));
    EXPECT_FALSE(request->error().empty());

    // Requests after an abort work as before.
    auto next = WebRequest::Get(server.Url("/ok"), kNoProxy);
    ASSERT_TRUE(DrainUntilDone(next));
    EXPECT_TRUE(next->error().empty()) << next->error();
}

TEST(WebRequest, ATimeOutEndsARequestThatNeverAnswersAsAnError) {
    LoopbackServer server;
    auto request = WebRequest::Get(server.Url("/slow"), {.proxy = "", .timeoutSeconds = 0.3});
    ASSERT_TRUE(DrainUntilDone(request, 10s)) << "the server holds the answer for 30 s";
    EXPECT_FALSE(request->error().empty());
    // The time ran out before any response came, so there is no status to report.
    EXPECT_EQ(request->responseCode(), 0);

    // A limit that is not reached must leave the outcome alone.
    auto quick = WebRequest::Get(server.Url("/ok"), {.proxy = "", .timeoutSeconds = 5.0});
    ASSERT_TRUE(DrainUntilDone(quick));
    EXPECT_TRUE(quick->error().empty()) << quick->error();
}

}  // namespace
