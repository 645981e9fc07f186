#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/clip.h"

namespace engine::audio {

// Clips by name. The addresses it hands out stay valid for the library's lifetime, so mixer voices
// may point into it; it must outlive every mixer that plays its clips.
class ClipLibrary {
public:
    ClipLibrary() = default;
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;
    ClipLibrary(ClipLibrary&&) = default;
    ClipLibrary& operator=(ClipLibrary&&) = default;

    // Adds or replaces a clip under its name; returns the stored clip. Replacing a clip that a
    // mixer is playing is not allowed (its samples would vanish under the audio thread).
    const Clip* Add(Clip clip);

    // nullptr for a name the library does not hold; the caller decides what to log.
    const Clip* Find(std::string_view name) const;

    std::vector<std::string_view> Names() const;  // in name order
    std::size_t Size() const { return clips_.size(); }

private:
    std::map<std::string, std::unique_ptr<Clip>, std::less<>> clips_;
};

}  // namespace engine::audio
