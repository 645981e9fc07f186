#include "app/game_services.h"

#include "engine/core/log.h"
#include "platform/os/screen.h"
#include "platform/settings/settings.h"
#include "platform/stores/stores.h"
#include "platform/web/web_request.h"

std::string StartServices(const ServiceOptions& options) {
    const platform::StoreResult store =
        options.dataDir ? platform::Stores::Open(*options.dataDir) : platform::Stores::OpenDefault();
    if (!store.ok) return store.message;
    platform::SettingsResult settings = platform::LoadDefaultSettings(options.contentDir);
    if (!settings.ok()) return settings.message;
    platform::Settings::Install(*settings.settings);
    return {};
}

void StopServices() {
    platform::Screen::RestoreOnQuit();
    platform::WebRequest::AbortAll();
    platform::Stores::Close();
}
