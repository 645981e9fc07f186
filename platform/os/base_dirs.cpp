/*
 * Finds the user's data and configuration directories from the environment, falling back to a
 * fixed path under the home directory. It neither creates them nor checks that they exist.
 */
#include "platform/os/base_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    // Services started without a login environment still have a password entry.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir == '/') return entry->pw_dir;
    return {};
}

// With the variable unset, empty or relative and HOME=/home/u, the data directory becomes
// /home/u/.local/share. The home directory is looked up only when the variable is of no use.
DirResult XdgHome(const char* variable, const char* fallbackUnderHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return {value, {}};
    std::filesystem::path home = HomeDirectory();
    if (home.empty())
        return {{},
                std::string("cannot find the home directory: HOME is not set and ") + variable +
                    " is not an absolute path"};
    return {home / fallbackUnderHome, {}};
}

}  // namespace

DirResult UserDataHome() { return XdgHome("XDG_DATA_HOME", ".local/share"); }
DirResult UserConfigHome() { return XdgHome("XDG_CONFIG_HOME", ".config"); }

}  // namespace platform
