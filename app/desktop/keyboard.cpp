#include "app/desktop/keyboard.h"

#include <algorithm>

#include <SDL.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/ui.h"

namespace desktop {
namespace {

void CollectShortcuts(engine::GameObject* object, std::vector<engine::Ref<engine::KeyboardShortcut>>& out) {
    if (!object->activeInHierarchy()) return;
    for (engine::KeyboardShortcut* shortcut : object->GetComponents<engine::KeyboardShortcut>())
        if (shortcut->enabled()) out.emplace_back(shortcut);
    for (const auto& child : object->children()) CollectShortcuts(child.get(), out);
}

std::vector<engine::Ref<engine::KeyboardShortcut>> Shortcuts(engine::Runtime& runtime) {
    std::vector<engine::Ref<engine::KeyboardShortcut>> found;
    for (engine::Scene* scene : {runtime.activeScene(), runtime.persistentScene()}) {
        if (scene == nullptr) continue;
        for (engine::GameObject* root : scene->GetRootGameObjects()) CollectShortcuts(root, found);
    }
    return found;
}

// A key on a control does what a press of the control does: nothing while it takes no input (a
// greyed button, a lever held by the automatic brakes).
bool ControlAccepts(const engine::GameObject& object) {
    if (const auto* button = object.GetComponent<engine::Button>(); button && !button->interactable) return false;
    if (const auto* slider = object.GetComponent<engine::Slider>(); slider && !slider->interactable) return false;
    if (const auto* dropdown = object.GetComponent<engine::Dropdown>(); dropdown && !dropdown->interactable)
        return false;
    return true;
}

}  // namespace

std::int32_t KeyboardRouter::KeycodeOf(const engine::KeyboardShortcut& shortcut) {
    if (auto it = keycodes_.find(shortcut.key); it != keycodes_.end()) return it->second;
    const SDL_Keycode code = SDL_GetKeyFromName(shortcut.key.c_str());
    if (code == SDLK_UNKNOWN) {
        engine::Debug::LogError("keyboard shortcut of " + shortcut.gameObject()->Path() + ": \"" + shortcut.key +
                                "\" is not a key name");
    }
    keycodes_.emplace(shortcut.key, code);
    return code;
}

void KeyboardRouter::KeyDown(engine::Runtime& runtime, std::int32_t keycode, bool repeat) {
    if (repeat || keycode == SDLK_UNKNOWN) return;
    held_.insert(keycode);
    pressedThisFrame_.insert(keycode);
    Run(runtime, keycode, false);
}

void KeyboardRouter::KeyUp(std::int32_t keycode) { held_.erase(keycode); }

void KeyboardRouter::ReleaseAll() {
    held_.clear();
    pressedThisFrame_.clear();
}

void KeyboardRouter::RunHeld(engine::Runtime& runtime) {
    std::set<std::int32_t> down = held_;
    down.insert(pressedThisFrame_.begin(), pressedThisFrame_.end());
    pressedThisFrame_.clear();
    for (std::int32_t keycode : down) Run(runtime, keycode, true);
}

void KeyboardRouter::Run(engine::Runtime& runtime, std::int32_t keycode, bool held) {
    // Gathered first: a shortcut's event may change the scene that is being walked. Of the shown
    // shortcuts of one key only the last in scene order runs: a panel opened over a screen comes
    // after it and takes the key, as it takes the clicks (Esc closes the panel, not the screen). An
    // exclusive shortcut (an open list's keys) wins over every other one of its key.
    engine::KeyboardShortcut* topmost = nullptr;
    for (const auto& ref : Shortcuts(runtime)) {
        engine::KeyboardShortcut* shortcut = ref.Get();
        if (shortcut == nullptr || !shortcut->isActiveAndEnabled()) continue;
        if (shortcut->whileHeld != held || KeycodeOf(*shortcut) != keycode) continue;
        if (topmost == nullptr || shortcut->exclusive || !topmost->exclusive) topmost = shortcut;
    }
    if (topmost != nullptr && ControlAccepts(*topmost->gameObject())) topmost->onPress.Invoke();
}

std::vector<ShortcutEntry> KeyboardRouter::List(engine::Runtime& runtime) {
    // One entry per key: what the key does now, the last shown shortcut of it.
    std::vector<ShortcutEntry> entries;
    for (const auto& ref : Shortcuts(runtime)) {
        const engine::KeyboardShortcut* shortcut = ref.Get();
        if (shortcut == nullptr || shortcut->key.empty()) continue;
        const ShortcutEntry entry{shortcut->key, shortcut->description, shortcut->whileHeld};
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const ShortcutEntry& e) {
            return e.key == entry.key && e.whileHeld == entry.whileHeld;
        });
        if (same != entries.end())
            *same = entry;
        else
            entries.push_back(entry);
    }
    return entries;
}

}  // namespace desktop
