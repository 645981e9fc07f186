/*
 * Opens a web address with the desktop's handler after checking its form. OpenURL first calls
 * CheckWebUrl, which splits the address into scheme, authority and tail and stops at the first
 * problem. It then gives an argument vector to the custom launcher if one is set, otherwise to
 * SpawnDetached. The custom launcher is the only state kept between calls and is guarded by
 * launcherMutex. A refusal and a failed start both end in a logged error that shows the address
 * through PrintableForLog.
 */
#include "platform/os/open_url.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

// POSIX leaves this declaration to the program. It passes the game's own environment on to the
// child.
extern char** environ;

namespace platform {
namespace {

// The refusal message in CheckWebUrl spells this number out, so change both together.
constexpr std::size_t kMaxUrlLength = 2048;

// Plain ASCII ranges, unlike std::isalpha, do not depend on the locale and reject bytes above
// 0x7f.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only a is folded to lower case, so b must already be lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Characters allowed unencoded after the authority (RFC 3986 pchar, plus '/' and '?').
bool IsPathChar(char c) {
    if (IsAlpha(c) || IsDigit(c)) return true;
    // strchr also finds the terminating zero of the list, so a NUL character has to be excluded
    // separately.
    return std::strchr("-._~!$&'()*+,;=:@/?", c) != nullptr && c != '\0';
}

UrlCheck Refuse(std::string why) { return {false, std::move(why)}; }

UrlCheck CheckHost(std::string_view host) {
    if (host.empty()) return Refuse("the address has no host");
    if (host.front() == '[') {
        // The shortest accepted form has one character between the brackets: "[]" has size 2 and
        // is refused, "[::1]" has size 5 and passes.
        if (host.size() < 3 || host.back() != ']') return Refuse("the bracketed host is not closed");
        for (char c : host.substr(1, host.size() - 2))
            if (!IsHex(c) && c != ':' && c != '.') return Refuse("the bracketed host is not an IPv6 address");
        return {true, {}};
    }
    if (host.front() == '-' || host.front() == '.') return Refuse("the host does not start with a letter or digit");
    for (char c : host)
        if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.')
            return Refuse("the host holds a character that is not a letter, digit, '-' or '.'");
    return {true, {}};
}

UrlCheck CheckPort(std::string_view port) {
    // Five digits at most keep the sum at or below 99999, so value cannot overflow before the
    // range check. "00080" passes as 80.
    if (port.empty() || port.size() > 5) return Refuse("the port is not a number from 1 to 65535");
    int value = 0;
    for (char c : port) {
        if (!IsDigit(c)) return Refuse("the port is not a number from 1 to 65535");
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return Refuse("the port is not a number from 1 to 65535");
    return {true, {}};
}

std::mutex launcherMutex;
UrlLauncher customLauncher;

// argv must hold at least the program name, since its first element is used without a check.
LaunchResult SpawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow the strings in argv, which outlive the spawn call. The list must end
    // with a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The handler must not read the game's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so rc is used here and not errno.
    if (rc != 0) return {false, "cannot start " + argv[0] + ": " + std::strerror(rc)};

    // Reaped in the background so that no zombie is left while the game runs on.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return {true, {}};
}

}  // namespace

// A newline becomes \x0a, so outside text cannot start a log line of its own. The backslash is
// escaped too, which keeps a literal "\x0a" in the text distinct from an escaped newline. The 200
// limit counts input bytes; escaping can make the output up to four times as long.
std::string PrintableForLog(std::string_view text) {
    constexpr std::size_t kMaxShown = 200;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMaxShown; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    if (text.size() > kMaxShown) out += "...";
    return out;
}

UrlCheck CheckWebUrl(std::string_view url) {
    if (url.empty()) return Refuse("the address is empty");
    if (url.size() > kMaxUrlLength) return Refuse("the address is longer than 2048 characters");

    // The first colon ends the scheme, so "localhost:80" is read as scheme "localhost" and
    // refused.
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return Refuse("the address has no scheme");
    const std::string_view scheme = url.substr(0, colon);
    if (!EqualsIgnoringCase(scheme, "http") && !EqualsIgnoringCase(scheme, "https"))
        return Refuse("only http and https addresses are opened");
    if (url.substr(colon + 1, 2) != "//") return Refuse("the address has no '//' after its scheme");

    const std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first '/', '?' or '#'. With none of them, authorityEnd is npos and
    // the authority takes all the rest.
    const std::size_t authorityEnd = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, authorityEnd);
    if (authority.find('@') != std::string_view::npos) return Refuse("the address carries a user name");

    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    const std::size_t bracketEnd = authority.find(']');
    // An IPv6 host contains colons itself, so the search for the port starts at the closing
    // bracket. In "[::1]:8080" the bracket is at 4 and the port colon at 5, giving host "[::1]"
    // and port "8080".
    const std::size_t portColon = authority.find(':', bracketEnd == std::string_view::npos ? 0 : bracketEnd);
    if (portColon != std::string_view::npos) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
        hasPort = true;
    }
    if (UrlCheck check = CheckHost(host); !check.ok) return check;
    if (hasPort)
        if (UrlCheck check = CheckPort(port); !check.ok) return check;

    if (authorityEnd == std::string_view::npos) return {true, {}};
    bool inFragment = false;
    const std::string_view tail = rest.substr(authorityEnd);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = tail[i];
        if (c == '%') {
            // For the tail "/%4" i is 1 and i + 2 equals the size 3, so it is refused before
            // reading past the end. "/%41" passes, and the skip below steps over both digits.
            if (i + 2 >= tail.size() || !IsHex(tail[i + 1]) || !IsHex(tail[i + 2]))
                return Refuse("the address has a '%' that is not followed by two hex digits");
            i += 2;
        } else if (c == '#') {
            if (inFragment) return Refuse("the address has a second '#'");
            inFragment = true;
        } else if (!IsPathChar(c)) {
            return Refuse("the address holds a character that must be percent-encoded");
        }
    }
    return {true, {}};
}

bool Application::OpenURL(std::string_view url) {
    const UrlCheck check = CheckWebUrl(url);
    if (!check.ok) {
        engine::Debug::LogError("Refused to open URL \"" + PrintableForLog(url) + "\": " + check.message);
        return false;
    }
    UrlLauncher launcher;
    {
        // The launcher is copied under the lock and called outside it, so it may itself call
        // SetUrlLauncher without deadlock.
        std::lock_guard lock(launcherMutex);
        launcher = customLauncher;
    }
    // The address is a single argument and no shell parses it, so characters such as '&' or ';'
    // keep their plain meaning.
    const std::vector<std::string> argv{"xdg-open", std::string(url)};
    const LaunchResult result = launcher ? launcher(argv) : SpawnDetached(argv);
    if (!result.ok) {
        engine::Debug::LogError("Could not open URL \"" + PrintableForLog(url) + "\": " + result.message);
        return false;
    }
    return true;
}

void Application::SetUrlLauncher(UrlLauncher launcher) {
    std::lock_guard lock(launcherMutex);
    customLauncher = std::move(launcher);
}

}  // namespace platform
