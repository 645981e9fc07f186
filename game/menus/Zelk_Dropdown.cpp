/*
 * Keeps a vehicle picker in step with the saved unlock data and stores the accepted choice.
 * refreshData fills UnlockData and preferenceKey for the picker's vehicle type, and both opening
 * the list and choosing an item call it first. A direct pick and ChooseHighlighted end in the same
 * VehicleItemSelected, while highlighted_ links the arrow keys, the frames and the last accepted
 * choice.
 */
#include "game/menus/Zelk_Dropdown.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/progress/progress.h"

namespace {

// Only an element that exists and is 0 is a locked vehicle; a missing element counts as 0.
int ElementAt(const std::vector<int>& values, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return 0;
    return values[static_cast<std::size_t>(index)];
}

}  // namespace

void Zelk_Dropdown::Start() {
    // The arrays are grown before refreshData loads one of them, and refreshData has to run before
    // the key lookup below because it sets preferenceKey.
    InitialiseCoachArray();
    InitialiseTrainArray();
    refreshData();
    // Every start of a picker puts the stored choice back to vehicle 0, which is always open.
    if (const progress::PrefKey* key = progress::FindPrefKey(preferenceKey)) progress::Set(*key, 0);
}

void Zelk_Dropdown::InitialiseTrainArray() { progress::GrowTrainArray(); }
void Zelk_Dropdown::InitialiseCoachArray() { progress::GrowCoachArray(); }

void Zelk_Dropdown::refreshData() {
    switch (_VehicleType) {
        case VehicleItemType::Coach:
            UnlockData = progress::Load(progress::keys::CoachData);
            preferenceKey = progress::keys::CustomCoach.name;
            break;
        case VehicleItemType::Locomotive:
            UnlockData = progress::Load(progress::keys::TrainData);
            preferenceKey = progress::keys::CustomLocomotive.name;
            break;
    }
}

void Zelk_Dropdown::showTemplate() {
    refreshData();
    // A mark without an entry in UnlockData is judged by the value 0, the same value that
    // VehicleItemSelected treats as locked.
    for (std::size_t i = 0; i < ItemLockMarks.size(); ++i)
        if (ItemLockMarks[i])
            ItemLockMarks[i]->SetActive(!progress::IsOpen(ElementAt(UnlockData, static_cast<int>(i))));
    // With no items the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the inner max raises it to 0.
    highlighted_ = std::clamp(highlighted_, 0, std::max(0, static_cast<int>(_vehicleItem.size()) - 1));
    ShowHighlight();
    if (ItemListTemplate) ItemListTemplate->SetActive(true);
}

void Zelk_Dropdown::hideTemplate() {
    if (ItemListTemplate) ItemListTemplate->SetActive(false);
}

void Zelk_Dropdown::VehicleItemSelected(int index) {
    refreshData();
    if (index < 0 || static_cast<std::size_t>(index) >= _vehicleItem.size()) {
        engine::Debug::LogError("Vehicle picker of " + gameObject()->Path() + ": there is no item " +
                                std::to_string(index) + ".");
        return;
    }
    const int value = ElementAt(UnlockData, index);
    if (value == 0) {
        if (pm) pm->showDoubleMsg();
        return;
    }
    // 0 was handled above and 1 means open. Other values are ignored without a message, and the
    // list stays up.
    if (value != 1) return;
    const VehicleItem& item = _vehicleItem[static_cast<std::size_t>(index)];
    if (Containerimg) Containerimg->sprite = item.VISprite;
    if (Containertxt) Containertxt->text = item.VIName;
    if (const progress::PrefKey* key = progress::FindPrefKey(preferenceKey)) progress::Set(*key, index);
    // The highlight follows the choice, so the list reopens on the chosen item.
    highlighted_ = index;
    hideTemplate();
}

void Zelk_Dropdown::MoveHighlight(int delta) {
    const int count = static_cast<int>(_vehicleItem.size());
    // An empty list would make the remainder below divide by zero.
    if (count == 0) return;
    // Wraps at both ends. C++ keeps the sign in a remainder, hence the added count: with 5 items,
    // going back from 0 gives -1 % 5 = -1, then -1 + 5 = 4, the last item.
    highlighted_ = ((std::clamp(highlighted_, 0, count - 1) + delta) % count + count) % count;
    ShowHighlight();
}

void Zelk_Dropdown::ShowHighlight() {
    for (std::size_t i = 0; i < ItemFrames.size(); ++i)
        if (ItemFrames[i]) ItemFrames[i]->SetEnabled(static_cast<int>(i) == highlighted_);
}
