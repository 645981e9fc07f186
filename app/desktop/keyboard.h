#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class Runtime;
class KeyboardShortcut;
}  // namespace engine

namespace desktop {

// A key as the help overlay lists it.
struct ShortcutEntry {
    std::string key;
    std::string description;
    bool whileHeld = false;
};

// The keyboard acts only through the scenes' KeyboardShortcut components, so a key does exactly
// what content wired it to (the same operations the on-screen buttons call). A shortcut runs once
// when its key goes down (key repeat does not run it again), or every frame while the key is held
// when it says `whileHeld`.
class KeyboardRouter {
public:
    // `keycode` is an SDL_Keycode; `repeat` true for the auto-repeats of a held key.
    void KeyDown(engine::Runtime& runtime, std::int32_t keycode, bool repeat);
    void KeyUp(std::int32_t keycode);
    void ReleaseAll();  // the window lost the keyboard: nothing stays held
    // Once a frame, before the game's frame: the held shortcuts of the keys that are down.
    void RunHeld(engine::Runtime& runtime);

    // Every enabled shortcut of the running scenes, in scene order, each (key, description) once.
    static std::vector<ShortcutEntry> List(engine::Runtime& runtime);

private:
    std::int32_t KeycodeOf(const engine::KeyboardShortcut& shortcut);
    void Run(engine::Runtime& runtime, std::int32_t keycode, bool held);

    std::set<std::int32_t> held_;
    // Keys that went down since the last RunHeld: a tap shorter than a frame still nudges once.
    std::set<std::int32_t> pressedThisFrame_;
    std::unordered_map<std::string, std::int32_t> keycodes_;
};

}  // namespace desktop
