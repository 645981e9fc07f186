#pragma once
#include <filesystem>
#include <string>

namespace platform {

// A directory found from the environment, or why none could be found.
struct DirResult {
    std::filesystem::path dir;
    std::string message;  // empty on success
    bool ok() const { return message.empty(); }
};

// The user's data and configuration homes of the XDG base directory convention:
// $XDG_DATA_HOME (default ~/.local/share) and $XDG_CONFIG_HOME (default ~/.config). A relative
// value of either variable is ignored, as the convention asks.
DirResult UserDataHome();
DirResult UserConfigHome();

}  // namespace platform
