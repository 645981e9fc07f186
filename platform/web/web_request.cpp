/*
 * Carries out HTTP GETs, one thread per request, and hands each result back to the main thread.
 * Get loads libcurl on first use, creates the request and starts a worker; the worker blocks in
 * Transfer until a response, a failure or an abort, then posts the Outcome. The request's result
 * fields are written only in that posted callback, so they need no lock. The transfers share one
 * abort flag, polled from libcurl's progress callback; AbortAll raises it, joins the threads and
 * lowers it again.
 */
#include "platform/web/web_request.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>

#include "engine/core/main_thread.h"

namespace platform {
namespace {

struct Outcome {
    std::string error;
    long responseCode = 0;
};

// Lives on the heap so that its address stays fixed for the thread that sets finished as its last
// act.
struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
};

// Owns the worker threads so that none outlives the process's static objects.
class Workers {
public:
    // Destroying a std::thread that is still joinable terminates the process, so the threads are
    // joined here.
    ~Workers() { AbortAll(); }

    std::atomic<bool>& aborting() { return aborting_; }

    // Joins workers that have already finished before adding one, so ended threads are reclaimed
    // by the next request. If the thread cannot be created, std::system_error leaves this method
    // and the list holds no entry for it.
    void Start(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if ((*it)->finished) {
                (*it)->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
        auto worker = std::make_unique<Worker>();
        Worker* raw = worker.get();
        raw->thread = std::thread([raw, work = std::move(work)] {
            work();
            raw->finished = true;
        });
        workers_.push_back(std::move(worker));
    }

    void AbortAll() {
        // The list is swapped out under the mutex but joined outside it, so a Start on another
        // thread does not wait for transfers to end.
        std::list<std::unique_ptr<Worker>> running;
        {
            std::lock_guard lock(mutex_);
            aborting_ = true;
            running.swap(workers_);
        }
        for (auto& worker : running) worker->thread.join();
        // Lowered only after the joins; earlier, a transfer that had not yet polled the flag would
        // run on.
        aborting_ = false;
    }

private:
    std::mutex mutex_;
    std::list<std::unique_ptr<Worker>> workers_;
    std::atomic<bool> aborting_{false};
};

Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

// libcurl is opened on the first request rather than linked: it brings some thirty libraries
// (TLS, Kerberos, LDAP) whose loading and relocation would otherwise be paid by every start of
// the program, most of which never fetch anything.
struct Curl {
    // decltype takes only the type from the curl header and never evaluates the operand, so no
    // link-time reference to libcurl arises.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    std::string error;  // why it could not be opened; empty when it was

    static const Curl& Open() {
        // Load runs once even with concurrent callers, and its outcome is kept: a library that
        // failed to load is not tried again in this process.
        static const Curl curl = Load();
        return curl;
    }

private:
    static Curl Load() {
        Curl c;
        // RTLD_NOW resolves the library's symbols at once, so a broken dependency shows up here
        // and not during a transfer. The handle is never closed, which keeps the bound pointers
        // valid.
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = ::dlerror();
            c.error = std::string("cannot load libcurl: ") + (reason ? reason : "not found");
            return c;
        }
        // Keeps only the first missing name in error. decltype(function) is a reference to a
        // pointer, so the reference is stripped to get a type to cast to.
        auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            if (!function && c.error.empty()) c.error = std::string("libcurl lacks ") + name;
        };
        bind(c.global_init, "curl_global_init");
        bind(c.easy_init, "curl_easy_init");
        bind(c.easy_setopt, "curl_easy_setopt");
        bind(c.easy_perform, "curl_easy_perform");
        bind(c.easy_getinfo, "curl_easy_getinfo");
        bind(c.easy_strerror, "curl_easy_strerror");
        bind(c.easy_cleanup, "curl_easy_cleanup");
        // Not thread-safe in libcurl: done once, from the first caller, before any worker exists.
        if (c.error.empty()) c.global_init(CURL_GLOBAL_DEFAULT);
        return c;
    }
};

// libcurl treats any count other than the one it passed as a write error, so the full size is
// returned although nothing is kept.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// A non-zero return makes curl_easy_perform give up with an error.
int CheckAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

Outcome Transfer(const Curl& api, const std::string& url, const WebRequestOptions& options,
                 std::atomic<bool>& aborting) {
    if (!api.error.empty()) return {api.error, 0};
    CURL* curl = api.easy_init();
    if (!curl) return {"cannot start a web transfer", 0};
    // Starts empty, so that after a failure an untouched buffer can be told from a filled one.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    api.easy_setopt(curl, CURLOPT_URL, url.c_str());
    api.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Worker threads must not have libcurl install signal handlers or raise SIGALRM.
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, 8L);
    api.easy_setopt(curl, CURLOPT_USERAGENT, "railduty");
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Progress reporting is off by default, and libcurl calls CheckAbort only while it is on.
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckAbort);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, &aborting);
    if (options.proxy) api.easy_setopt(curl, CURLOPT_PROXY, options.proxy->c_str());
    // libcurl reads 0 as no time-out, so the value is held to at least 1 ms: 2.5 gives 2500, while
    // 0.0004 gives 0.4 and is raised to 1.
    if (options.timeoutSeconds)
        api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, *options.timeoutSeconds * 1000.0)));

    Outcome outcome;
    const CURLcode rc = api.easy_perform(curl);
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
    // An error status is still a completed transfer to libcurl, so it is tested separately: 404
    // arrives with CURLE_OK and becomes "HTTP error 404", while 399 passes.
    if (rc != CURLE_OK) {
        outcome.error = *errorBuffer ? errorBuffer : api.easy_strerror(rc);
    } else if (outcome.responseCode >= 400) {
        outcome.error = "HTTP error " + std::to_string(outcome.responseCode);
    }
    api.easy_cleanup(curl);
    return outcome;
}

}  // namespace

// A friend of WebRequest, so it can name the private Token. make_shared needs a public
// constructor, and the Token parameter keeps other code from calling it.
struct WebRequestAccess {
    static std::shared_ptr<WebRequest> Make(std::string url) {
        return std::make_shared<WebRequest>(WebRequest::Token{}, std::move(url));
    }
    // The outcome is applied where the request's state lives: on the main thread.
    static void Finish(const std::shared_ptr<WebRequest>& request, Outcome outcome) {
        // The captured pointer keeps the request alive until the callback runs, even if the caller
        // has dropped it. The fields are set before Complete, since waiting code may read them as
        // soon as it resumes.
        engine::MainThread::Post([request, outcome = std::move(outcome)]() mutable {
            request->error_ = std::move(outcome.error);
            request->responseCode_ = outcome.responseCode;
            request->Complete();
        });
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebRequestOptions options) {
    const Curl& curl = Curl::Open();  // on the caller's thread, before any worker exists

    auto request = WebRequestAccess::Make(std::move(url));
    // On a first Get this static is built after the Curl one and so destroyed before it: the
    // threads are joined while the function table still exists.
    Workers& workers = TheWorkers();
    try {
        workers.Start([request, options = std::move(options), &workers, &curl] {
            WebRequestAccess::Finish(request, Transfer(curl, request->url(), options, workers.aborting()));
        });
    } catch (const std::system_error& e) {
        // Reported through the same posted completion as a transfer, so the caller gets a request
        // to wait on in either case.
        WebRequestAccess::Finish(request, {std::string("cannot start a web request thread: ") + e.what(), 0});
    }
    return request;
}

void WebRequest::AbortAll() { TheWorkers().AbortAll(); }

}  // namespace platform
