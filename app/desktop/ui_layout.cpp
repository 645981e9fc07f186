/*
 * Flattens the active canvases of the scenes into one list of nodes with window rectangles, and
 * works out the parts of sliders and dropdown lists from such rectangles. The list runs from back
 * to front: canvases by sorting order, and within a canvas each parent before its children. Hit
 * testing therefore reads it backwards, and the parent indices lead from a hit label or image up
 * to the control that handles it. Canvas rectangles have y pointing up and are scaled and flipped
 * once, when a node is made; everything after that is in window pixels with y down.
 */
#include "app/desktop/ui_layout.h"

#include <algorithm>

#include "app/desktop/ui_style.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"

namespace desktop {
namespace {

using Rect = engine::RectPlacement::Rect;

struct CanvasRoot {
    engine::GameObject* object;
    engine::Canvas* canvas;
};

// Searches depth first and stops at the first enabled canvas on each branch. A canvas that is
// switched off does not end the search, so an enabled one beneath it becomes a root of its own.
void FindCanvases(engine::GameObject* object, std::vector<CanvasRoot>& out) {
    if (!object->activeInHierarchy()) return;
    if (auto* canvas = object->GetComponent<engine::Canvas>(); canvas && canvas->enabled()) {
        out.push_back({object, canvas});
        return;  // a canvas inside a canvas is laid out as part of the outer one
    }
    for (const auto& child : object->children()) FindCanvases(child.get(), out);
}

template <class T>
T* Enabled(engine::GameObject* object) {
    T* component = object->GetComponent<T>();
    return component && component->enabled() ? component : nullptr;
}

class Builder {
public:
    Builder(UiLayout& layout, glm::vec2 window) : layout_(layout), window_(window) {}

    void AddCanvas(const CanvasRoot& root) {
        const glm::vec2 reference = glm::max(root.canvas->referenceResolution, glm::vec2(1.0f));
        // The smaller ratio keeps the whole reference area visible. A window of 1600 x 900 with a
        // reference of 800 x 600 has ratios 2 and 1.5, so the scale is 1.5 and the canvas becomes
        // about 1067 x 600 units, which still covers the window.
        scale_ = std::min(window_.x / reference.x, window_.y / reference.y);
        // A window with no width or height yields no nodes, and the divisions below never see a
        // zero scale.
        if (scale_ <= 0.0f) return;
        const Rect canvasRect{0.0f, 0.0f, window_.x / scale_, window_.y / scale_};
        Add(root.object, -1, canvasRect, true);
    }

private:
    void Add(engine::GameObject* object, int parent, const Rect& rect, bool isCanvas) {
        UiNode node;
        node.object = object;
        node.parent = parent;
        node.isCanvas = isCanvas;
        node.scale = scale_;
        // The top edge in canvas units is y + height, and it is measured down from the window's
        // top. With a window height of 900 and a scale of 1.5, y = 10 and height = 40 give a top
        // of 900 - 75 = 825 and a height of 60.
        node.rect = {rect.x * scale_, window_.y - (rect.y + std::max(rect.height, 0.0f)) * scale_,
                     std::max(rect.width, 0.0f) * scale_, std::max(rect.height, 0.0f) * scale_};
        node.image = Enabled<engine::Image>(object);
        node.text = Enabled<engine::Text>(object);
        // Controls whose component is switched off stay on screen; they just take no input.
        node.button = object->GetComponent<engine::Button>();
        node.slider = object->GetComponent<engine::Slider>();
        node.dropdown = object->GetComponent<engine::Dropdown>();
        // Taken before the push, so it is this node's own index. Children store it as their
        // parent, and it stays valid when the vector grows.
        const int index = static_cast<int>(layout_.nodes.size());
        layout_.nodes.push_back(node);
        for (const auto& child : object->children()) {
            if (!child->activeInHierarchy()) continue;
            const auto* placement = child->GetComponent<engine::RectPlacement>();
            // Children resolve against the unscaled canvas rectangle, not the window one in the
            // node. A child without a placement fills its parent.
            Add(child.get(), index, placement ? placement->Resolve(rect) : rect, false);
        }
    }

    UiLayout& layout_;
    glm::vec2 window_;
    float scale_ = 1.0f;
};

}  // namespace

bool UiNode::CatchesPointer() const {
    // Text alone lets a press through to what lies behind it. The canvas root never catches, even
    // with an image, or its window-sized rectangle would take every press meant for the world.
    return !isCanvas && (image != nullptr || button != nullptr || slider != nullptr || dropdown != nullptr);
}

UiLayout UiLayout::Build(engine::Runtime& runtime, glm::vec2 windowSize) {
    std::vector<CanvasRoot> canvases;
    for (engine::Scene* scene : {runtime.activeScene(), runtime.persistentScene()}) {
        if (scene == nullptr) continue;
        for (engine::GameObject* root : scene->GetRootGameObjects()) FindCanvases(root, canvases);
    }
    // The sort must be stable: canvases of equal order keep the order they were found in, which
    // puts the persistent scene's above the active scene's.
    std::stable_sort(canvases.begin(), canvases.end(), [](const CanvasRoot& a, const CanvasRoot& b) {
        return a.canvas->sortingOrder < b.canvas->sortingOrder;
    });
    UiLayout layout;
    Builder builder(layout, windowSize);
    for (const CanvasRoot& root : canvases) builder.AddCanvas(root);
    return layout;
}

int UiLayout::HitTest(glm::vec2 point) const {
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
        const UiNode& node = nodes[static_cast<std::size_t>(i)];
        if (node.CatchesPointer() && node.rect.Contains(point)) return i;
    }
    return -1;
}

int UiLayout::HandlerOf(int index) const {
    for (int i = index; i >= 0; i = nodes[static_cast<std::size_t>(i)].parent) {
        const UiNode& node = nodes[static_cast<std::size_t>(i)];
        if (node.button != nullptr || node.slider != nullptr || node.dropdown != nullptr) return i;
    }
    return -1;
}

int UiLayout::Find(const engine::Component* component) const {
    // Nodes hold null for components they lack, so a null argument would otherwise match the first
    // such node.
    if (component == nullptr) return -1;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        if (n.button == component || n.slider == component || n.dropdown == component || n.image == component ||
            n.text == component) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

SliderGeometry LayOutSlider(const WindowRect& rect, bool vertical, float normalizedValue) {
    const float t = std::clamp(normalizedValue, 0.0f, 1.0f);
    const float length = vertical ? rect.height : rect.width;
    // The outer min keeps the handle inside a slider shorter than the minimum handle size.
    const float handle = std::min(
        std::clamp(length * style::kSliderHandleShare, style::kSliderHandleMin, style::kSliderHandleMax), length);
    SliderGeometry g;
    if (vertical) {
        // The minimum is at the bottom, like a lever pulled back toward the driver.
        g.travelStart = rect.y + rect.height - handle * 0.5f;
        g.travelEnd = rect.y + handle * 0.5f;
        // Travel runs between handle centres, so the handle never leaves the rectangle. For y =
        // 100, height 200 and a handle of 40, travel goes from 280 to 120; a value of 0.25 puts
        // the centre at 240 and the fill from there down to 300.
        const float centre = g.travelStart + (g.travelEnd - g.travelStart) * t;
        g.handle = {rect.x, centre - handle * 0.5f, rect.width, handle};
        const float fillWidth = rect.width * style::kSliderFillWidth;
        g.fill = {rect.x + (rect.width - fillWidth) * 0.5f, centre, fillWidth, rect.y + rect.height - centre};
    } else {
        g.travelStart = rect.x + handle * 0.5f;
        g.travelEnd = rect.x + rect.width - handle * 0.5f;
        const float centre = g.travelStart + (g.travelEnd - g.travelStart) * t;
        g.handle = {centre - handle * 0.5f, rect.y, handle, rect.height};
        const float fillHeight = rect.height * style::kSliderFillWidth;
        g.fill = {rect.x, rect.y + (rect.height - fillHeight) * 0.5f, centre - rect.x, fillHeight};
    }
    return g;
}

float SliderFractionAt(const WindowRect& rect, bool vertical, glm::vec2 point) {
    // Travel does not depend on the value, so any value serves here.
    const SliderGeometry g = LayOutSlider(rect, vertical, 0.0f);
    const float along = vertical ? point.y : point.x;
    const float span = g.travelEnd - g.travelStart;
    // The span is zero when the handle fills the whole length, which leaves no travel to divide
    // by.
    if (span == 0.0f) return 0.0f;
    // A vertical span is negative, and the signs cancel: with travel from 280 to 120, a pointer at
    // 240 gives -40 / -160 = 0.25.
    return std::clamp((along - g.travelStart) / span, 0.0f, 1.0f);
}

namespace {
// The rows of a list laid out in columns: slimmer than the box, still a finger's height.
constexpr float kListRowHeightInColumns = 44.0f;
}  // namespace

DropdownList LayOutDropdownList(const WindowRect& box, int optionCount, glm::vec2 windowSize) {
    DropdownList list;
    const int count = std::max(optionCount, 0);
    float rowHeight = std::max(box.height, 1.0f);
    const float height = rowHeight * static_cast<float>(count);
    const float below = box.y + box.height;
    // One column: below the box, or above it when only there is room.
    if (below + height <= windowSize.y || box.y - height >= 0.0f) {
        const float top = below + height <= windowSize.y ? below : box.y - height;
        list.frame = {box.x, top, box.width, height};
        for (int i = 0; i < count; ++i)
            list.rows.push_back({box.x, top + rowHeight * static_cast<float>(i), box.width, rowHeight});
        return list;
    }
    // Too many options for one column on either side (a zone's long station list): columns of
    // slimmer rows over the window's height, from the box's left edge or as far left as they need,
    // so that every option can be seen and clicked.
    rowHeight = std::clamp(rowHeight, 1.0f, kListRowHeightInColumns);
    const int fit = std::max(1, static_cast<int>(windowSize.y / rowHeight));
    // Both divisions round up, which evens out the columns. If 13 rows fit, 30 options need 3
    // columns, and these take 10 rows each instead of 13, 13 and 4.
    const int columns = (count + fit - 1) / fit;
    const int perColumn = (count + columns - 1) / columns;
    const float width = box.width * static_cast<float>(columns);
    const float left = std::clamp(box.x, 0.0f, std::max(0.0f, windowSize.x - width));
    const float top = std::max(0.0f, (windowSize.y - rowHeight * static_cast<float>(perColumn)) * 0.5f);
    list.frame = {left, top, width, rowHeight * static_cast<float>(perColumn)};
    // Fills column by column: with 10 rows per column, option 23 lands in column 2, row 3. A row's
    // index is its option's index, which UiInput relies on when it sets the value.
    for (int i = 0; i < count; ++i)
        list.rows.push_back({left + box.width * static_cast<float>(i / perColumn),
                             top + rowHeight * static_cast<float>(i % perColumn), box.width, rowHeight});
    return list;
}

}  // namespace desktop
