#pragma once
#include <string>
#include <vector>

#include "engine/content/reflect.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/menus/PooupManager.h"
#include "game/progress/VehicleItem.h"

// A drop-down picker of the vehicles of custom mode, one kind per picker. The closed picker shows
// the chosen vehicle's picture and name; its open list offers every item, and choosing an unlocked
// one stores its index for custom mode while a locked one brings up the locked-vehicle popup.
// Unlock states are read from the store again on every choice, so a purchase made in the garage
// while the picker is up counts at once.
class Zelk_Dropdown final : public engine::Behaviour {
    RAILDUTY_REFLECT(Zelk_Dropdown);

public:
    engine::Ref<engine::GameObject> ItemListTemplate;  // the open list, shown and hidden whole
    std::vector<VehicleItem> _vehicleItem;             // position = vehicle index
    engine::Ref<engine::Image> Containerimg;
    engine::Ref<engine::Text> Containertxt;
    std::vector<int> UnlockData;  // this kind's unlock array as last loaded
    VehicleItemType _VehicleType = VehicleItemType::Locomotive;
    std::string preferenceKey;  // "customlocomotive" or "customcoach"
    engine::Ref<PooupManager> pm;

    // Presentation of the open list: a lock mark per item, shown over locked ones, and a frame per
    // item that marks the one the arrow keys have reached. Either list may be shorter or empty.
    std::vector<engine::Ref<engine::GameObject>> ItemLockMarks;
    std::vector<engine::Ref<engine::Image>> ItemFrames;

    void showTemplate();
    void hideTemplate();
    void VehicleItemSelected(int index);

    // The arrow keys move a highlight through the open list; Enter chooses the highlighted item.
    void HighlightPrevious() { MoveHighlight(-1); }
    void HighlightNext() { MoveHighlight(1); }
    void ChooseHighlighted() { VehicleItemSelected(highlighted_); }
    int highlighted() const { return highlighted_; }

protected:
    void Start() override;

private:
    void refreshData();
    void InitialiseTrainArray();
    void InitialiseCoachArray();
    void MoveHighlight(int delta);
    void ShowHighlight();

    int highlighted_ = 0;
};

RAILDUTY_BEHAVIOUR(Zelk_Dropdown, FIELD(ItemListTemplate), FIELD(_vehicleItem), FIELD(Containerimg),
                   FIELD(Containertxt), FIELD(_VehicleType), FIELD(pm), FIELD(ItemLockMarks), FIELD(ItemFrames),
                   OPERATION(showTemplate), OPERATION(hideTemplate), OPERATION(VehicleItemSelected),
                   OPERATION(HighlightPrevious), OPERATION(HighlightNext), OPERATION(ChooseHighlighted));
