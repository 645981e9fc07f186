/*
 * Keeps each clip in its own heap allocation, so its address holds while the map around it
 * changes.
 */
#include "engine/audio/clip_library.h"

namespace engine::audio {

const Clip* ClipLibrary::Add(Clip clip) {
    auto stored = std::make_unique<Clip>(std::move(clip));
    // Taken before the move below empties `stored`; the clip itself stays where it is.
    const Clip* address = stored.get();
    clips_.insert_or_assign(address->name, std::move(stored));
    return address;
}

const Clip* ClipLibrary::Find(std::string_view name) const {
    auto found = clips_.find(name);
    return found == clips_.end() ? nullptr : found->second.get();
}

std::vector<std::string_view> ClipLibrary::Names() const {
    std::vector<std::string_view> names;
    names.reserve(clips_.size());
    // Each view points into a map key, not a copy.
    for (const auto& [name, clip] : clips_) names.push_back(name);
    return names;
}

}  // namespace engine::audio
