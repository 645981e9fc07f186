/*
 * Switches a vehicle to one look by hiding all of them and then showing the chosen one.
 */
#include "game/traffic/AiTrainSkinManager.h"

#include <fmt/format.h>

#include "engine/core/log.h"

void AiTrainSkinManager::ChangeSkin(int id) {
    if (id < 0 || id >= static_cast<int>(Skins.size()) || !Skins[static_cast<std::size_t>(id)]) {
        engine::Debug::LogError(fmt::format("AiTrainSkinManager on '{}': no look {} among its {} looks",
                                            gameObject()->Path(), id, Skins.size()));
        return;
    }
    // Empty entries are skipped; only the requested one has to exist.
    for (const auto& skin : Skins)
        if (skin) skin->SetActive(false);
    Skins[static_cast<std::size_t>(id)]->SetActive(true);
}
