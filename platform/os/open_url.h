#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UrlCheck {
    bool ok = false;
    std::string message;  // why the address was refused; empty when ok
};

// Accepts only an absolute http or https address whose every character is one a URL may carry
// unencoded: no spaces, no control or non-ASCII bytes, no user name in the authority, a host and
// an optional numeric port. Everything else is refused, whatever a desktop handler might make of
// it.
UrlCheck CheckWebUrl(std::string_view url);

struct LaunchResult {
    bool ok = false;
    std::string message;
};

// Starts a program from an argument vector (argv[0] is looked up on PATH) without waiting for it
// and without a shell. Replaceable so that tests can see what would be started.
using UrlLauncher = std::function<LaunchResult(const std::vector<std::string>& argv)>;

class Application {
public:
    // Hands an http or https address to the desktop's handler (`xdg-open URL`). A refused address
    // or a failed start is logged as an error and nothing else happens. Returns whether the
    // handler was started.
    static bool OpenURL(std::string_view url);

    // nullptr restores the default launcher (posix_spawnp, the child reaped in the background).
    static void SetUrlLauncher(UrlLauncher launcher);
};

// A printable, bounded rendering of outside text for log lines.
std::string PrintableForLog(std::string_view text);

}  // namespace platform
