/*
 * Tests the way from a web address to the desktop's handler: CheckWebUrl() judges the text, and
 * Application::OpenURL() either passes an accepted address to a launcher as an argument vector or
 * logs one error and returns false. The OpenUrl fixture puts in a recording launcher, so its tests
 * start no process, while the OpenUrlDefaultLauncher tests run the real one and steer it through
 * PATH. Launcher and PATH are shared by the whole process, so they are reset after use.
 */
#include "platform/os/open_url.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Application;
using platform::CheckWebUrl;

TEST(CheckWebUrl, AcceptsOnlyPlainHttpAndHttpsAddresses) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // Ports 0 and 65536 lie just outside the accepted range, and an empty port or one with a
    // trailing letter is refused too. A percent sign must begin a complete escape, so %20 passes
    // while %zz and %2 do not.
    const Case cases[] = {
        {"https://example.com/", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Path?q=1&r=%20#top", true},  // schemes are case-blind
        {"https://example.com:8443/a/b", true},
        {"http://[::1]:8080/", true},
        {"https://example.com/a;b=c,d!e*f'g(h)+i~j", true},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"httpx://example.com", false},
        {"http:example.com", false},  // no authority
        {"https://", false},          // no host
        {"https:///path", false},
        {"https://user:pw@example.com/", false},
        {"https://example.com:0/", false},
        {"https://example.com:65536/", false},
        {"https://example.com:/", false},
        {"https://example.com:80a/", false},
        {"https://-example.com/", false},
        {"https://exa mple.com/", false},
        {"https://example.com/a b", false},
        {"https://example.com/a\nb", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/caf\xc3\xa9", false},  // non-ASCII must arrive percent-encoded
        {"https://example.com/%zz", false},
        {"https://example.com/%2", false},
        {"https://example.com/a#b#c", false},
        {"https://example.com/<script>", false},
        {"https://example.com/a\"b", false},
        {"https://example.com/a`b", false},
        {"https://example.com/a\\b", false},
        {" https://example.com/", false},
        {"", false},
        {"--help", false},
    };
    for (const auto& c : cases) {
        const platform::UrlCheck check = CheckWebUrl(c.url);
        // Some rows hold control bytes, so the address is made printable before it reaches the
        // test output.
        EXPECT_EQ(check.ok, c.accepted) << platform::PrintableForLog(c.url) << ": " << check.message;
        EXPECT_EQ(check.message.empty(), c.accepted) << "a refusal says why";
    }
    // These 3020 characters are all legal in an address, so only the length can be the reason for
    // refusal.
    EXPECT_FALSE(CheckWebUrl("https://example.com/" + std::string(3000, 'a')).ok);
    // The length is explicit: 20 characters of address, the NUL and the x make 22. Without it the
    // view would end at the NUL and hold an acceptable address.
    EXPECT_FALSE(CheckWebUrl(std::string_view("https://example.com/\0x", 22)).ok);
}

// Records each argument vector that OpenURL() hands over and answers with launchResult. The lambda
// reads that member at call time, so a test can change the answer after SetUp().
class OpenUrl : public ::testing::Test {
protected:
    void SetUp() override {
        Application::SetUrlLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return launchResult;
        });
    }
    // The lambda captures this, so it must be taken out before the fixture is destroyed.
    void TearDown() override { Application::SetUrlLauncher(nullptr); }

    std::vector<std::vector<std::string>> launched;
    platform::LaunchResult launchResult{true, {}};
    engine::LogRecorder log;
};

TEST_F(OpenUrl, HandsTheAddressToTheDesktopHandlerAsOneArgument) {
    // The address holds characters a shell would act on, and it must still arrive unchanged as a
    // single element.
    EXPECT_TRUE(Application::OpenURL("https://example.com/a?b=1&c=$(id)"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.com/a?b=1&c=$(id)"}));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(OpenUrl, RefusedAddressStartsNothingAndLogsOneError) {
    // The trailing newline must show up in the log as the four characters \x0a, not as a line
    // break.
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd\n"));
    EXPECT_TRUE(launched.empty());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("file:///etc/passwd\\x0a"), std::string::npos)
        << "outside text is logged printable: " << log.Errors()[0];
}

TEST_F(OpenUrl, FailedStartIsLogged) {
    // The address itself is acceptable, so the error can only come from the launcher's answer.
    launchResult = {false, "cannot start xdg-open: No such file or directory"};
    EXPECT_FALSE(Application::OpenURL("https://example.com/"));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("No such file or directory"), std::string::npos);
}

// The real launcher with a stand-in handler on PATH: the address arrives whole and no shell
// interprets it.
TEST(OpenUrlDefaultLauncher, StartsTheHandlerFromPathWithoutAShell) {
    const test_support::TempDir temp("os");
    const std::filesystem::path& dir = temp.path();
    const std::filesystem::path received = dir / "received";
    {
        // The inner scope closes the script before it is run, since a file still open for writing
        // may be incomplete or refuse to execute.
        std::ofstream script(dir / "xdg-open");
        // The handler writes its argument count and first argument to a .tmp file and then renames
        // it, so the awaited name appears only once the content is complete.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << received.string() << ".tmp\"\nmv \""
               << received.string() << ".tmp\" \"" << received.string() << "\"\n";
    }
    chmod((dir / "xdg-open").c_str(), 0755);
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // The temporary directory goes first so that its xdg-open is found before an installed one.
    // The old entries stay because the script needs mv.
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    const std::string url = "https://example.com/a;touch,pwned&b=$(id)'c'*";
    const bool started = Application::OpenURL(url);
    // PATH is put back before the assertion, because a failing ASSERT leaves the test at once.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);

    // The handler may still be running when OpenURL() returns, so its output is polled for, up to
    // 500 times 10 ms or about five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(received); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(received);
    const std::string got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A count of 1 shows that the address was not split; a shell would have cut it at the
    // semicolon and run $(id).
    EXPECT_EQ(got, "1|" + url);
}

TEST(OpenUrlDefaultLauncher, MissingHandlerIsAnErrorNotACrash) {
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", "/nonexistent-railduty-dir", 1);
    engine::LogRecorder log;
    const bool started = Application::OpenURL("https://example.com/");
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(started);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("xdg-open"), std::string::npos) << log.Errors()[0];
}

}  // namespace
