/*
 * Journals lifecycle and trigger callbacks as "label.What" lines in one process-wide list.
 * AddRecorder attaches a labelled component, the engine's callbacks then append lines and run the
 * matching test hook, and TakeJournal hands the lines over and empties the list. The list outlives
 * a single test, so a test that wants only new lines must take the old ones first.
 */
#pragma once
// A behaviour that writes every callback it receives into a shared journal, so tests can assert
// the exact order of the lifecycle.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/physics/colliders.h"

namespace test {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Recorder : public engine::Behaviour {
public:
    std::string label = "r";
    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onEnable, onDisable, onDestroy;
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;

protected:
    void Note(const std::string& what) { Journal().push_back(label + "." + what); }
    void Awake() override {
        // The line is written before the hook runs, so lines caused by the hook come after it in
        // the journal.
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        Note("OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    // Counted but not journalled, so fixed steps leave no lines between the others.
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override {
        ++updates;
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { ++lateUpdates; }
    void OnDisable() override {
        Note("OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void OnTriggerEnter(engine::Collider* other) override { Note("Enter:" + other->gameObject()->name); }
    void OnTriggerStay(engine::Collider* other) override { Note("Stay:" + other->gameObject()->name); }
    void OnTriggerExit(engine::Collider* other) override { Note("Exit:" + other->gameObject()->name); }
};

inline Recorder* AddRecorder(engine::GameObject* object, const std::string& label) {
    // Labels are set before Awake by adding to an inactive object first.
    const bool wasActive = object->activeSelf();
    // On an active object the new component would note Awake under the default label "r".
    object->SetActive(false);
    auto* r = object->AddComponent<Recorder>();
    r->label = label;
    object->SetActive(wasActive);
    return r;
}

inline std::vector<std::string> TakeJournal() {
    auto copy = Journal();
    Journal().clear();
    return copy;
}

}  // namespace test
