// Layout: LayoutElement (size wishes of one object), layout groups that place their children
// (HorizontalLayoutGroup, VerticalLayoutGroup, GridLayoutGroup), ContentSizeFitter (sizes its
// object from its content), LayoutUtility (the sizes an object asks for) and LayoutRebuilder.
//
// At Stage::UI, before rect changes are delivered: every enabled ContentSizeFitter sets its
// size (deepest first), then each layout group that needs it lays out its children (parents
// first): horizontal input, horizontal placement, vertical input, vertical placement. A group
// needs a layout when it was marked (SetDirty, LayoutRebuilder, a graphic's layout change, its
// enabling), when its own size changed or when its set of laid-out children changed. After
// changing a group's fields, call SetDirty().
// Children are placed from the parent's top-left corner: their anchors are driven to it.
// Depends on: core, ui (rect transform).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/vector.h"

namespace platform::ui {

class RectTransform;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// What an object's components ask of layout. A negative value means "no wish".
struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout = false;
    float minWidthValue = -1, minHeightValue = -1;
    float preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }
};

struct LayoutUtility {
    // Per axis (0 horizontal, 1 vertical): the wish of the highest-priority component that has
    // one (the largest among equals), 0 without any. Preferred is at least min.
    static float GetMinSize(RectTransform& rect, int axis);
    static float GetPreferredSize(RectTransform& rect, int axis);
    static float GetFlexibleSize(RectTransform& rect, int axis);
    static float GetMinWidth(RectTransform& r) { return GetMinSize(r, 0); }
    static float GetMinHeight(RectTransform& r) { return GetMinSize(r, 1); }
    static float GetPreferredWidth(RectTransform& r) { return GetPreferredSize(r, 0); }
    static float GetPreferredHeight(RectTransform& r) { return GetPreferredSize(r, 1); }
};

class LayoutGroup : public Component, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void SetDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }

    float minWidth() const override { return totalMin_.x; }
    float preferredWidth() const override { return totalPreferred_.x; }
    float flexibleWidth() const override { return totalFlexible_.x; }
    float minHeight() const override { return totalMin_.y; }
    float preferredHeight() const override { return totalPreferred_.y; }
    float flexibleHeight() const override { return totalFlexible_.y; }

    // Collects the children to lay out: active direct children with a RectTransform whose
    // LayoutElement (if any) does not ignore layout.
    void CalculateLayoutInputHorizontal() override;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

    RectTransform* rectTransform() const;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnRectChanged() override { SetDirty(); }

protected:
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float GetTotalMinSize(int axis) const { return totalMin_[static_cast<std::size_t>(axis)]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[static_cast<std::size_t>(axis)]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[static_cast<std::size_t>(axis)]; }
    // Fraction of the free space before the content: 0, 0.5 or 1 from childAlignment.
    float GetAlignmentOnAxis(int axis) const;
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child `pos` from the group's left (axis 0) or top (axis 1) edge.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);

    std::vector<RectTransform*> rectChildren_;

private:
    friend class UIService;
    // The UI stage: lays out when needed; answers whether it did.
    bool LayoutIfNeeded();

    Vector2 totalMin_, totalPreferred_, totalFlexible_;
    bool dirty_ = true;
    std::vector<Component*> lastChildren_;
    Vector2 lastSize_;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childScaleWidth = false;
    bool childScaleHeight = false;
    bool reverseArrangement = false;

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                       float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;  // at least 1

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override {}
    // Places every cell (both axes).
    void SetLayoutVertical() override;
    // Columns and rows the current rect holds for the children.
    Vector2Int CellCounts() const;
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Sizes the object now.
    void SetLayout();
    void OnEnabled() override;
};

struct LayoutRebuilder {
    // Marks the layout groups on `rect`'s object and its ancestors for layout at the next UI stage.
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Runs the layout pass now.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
};

}  // namespace platform::ui
