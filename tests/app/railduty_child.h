/*
 * Starts the executable at RAILDUTY_EXE, waits for it to end and returns its exit code and output.
 * Run merges the caller's variables into a copy of this process's environment, spawns the child
 * with both output streams on one pipe, and reads that pipe to its end before collecting the exit
 * status.
 */
#pragma once
// `railduty` run as a person or a script runs it: a child process with its own environment, in a
// temporary folder that the test owns.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace railduty_child {

namespace fs = std::filesystem;

// Owns the folder and deletes it with its contents. Copying is off because two owners would delete
// the same folder; path() is empty if creation failed.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        std::string pattern = (fs::temp_directory_path() / ("railduty-" + tag + "-XXXXXX")).string();
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Result {
    // Stays -1 if the child could not be started or was ended by a signal.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// `env` sets (or, with no value, removes) variables of this process's environment for the child.
inline Result Run(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Skips every variable named in `env`, so a new value replaces the old one and a name
        // without a value disappears.
        if (!env.contains(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (value) environment.push_back(name + "=" + *value);
    std::vector<std::string> argv = {RAILDUTY_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers borrow from the strings, which must stay unchanged until the spawn.
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        for (auto& s : strings) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(environment);

    Result result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds a write end, the read loop below would never see end of file.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    char buffer[4096];
    // Read before waiting: a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace railduty_child
