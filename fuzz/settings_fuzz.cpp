// The settings reader, given the input as the shipped file (every key required) and as the
// user's file over the shipped one.
#include "fuzz/fuzz_support.h"
#include "platform/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz_support::WriteInput("settings.json", data, size);
    const platform::SettingsResult alone = platform::LoadSettings(file, std::nullopt);
    const platform::SettingsResult over = platform::LoadSettings(fuzz_support::ContentDir() / "settings.json", file);
    // A failure always says why; a success never carries a message.
    if (alone.ok() == alone.message.empty() && over.ok() == over.message.empty()) return 0;
    std::abort();
}
