/*
 * Measures what UI objects ask for and places the children of row, column and grid groups inside
 * their parent's rect. A layout runs through LayoutIfNeeded: children are gathered into
 * rectChildren_, horizontal totals computed and widths set, then vertical totals computed and
 * heights set. That order matters because heights may depend on the widths just assigned.
 * Measuring a child through LayoutUtility recalculates the layout elements on it, so a controlled
 * nested group is measured down its own hierarchy first. The placing code reads the totals and
 * rectChildren_ left by the calculating code, so it must not run on its own.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"

namespace platform::ui {
namespace {

// Picks one wish out of all active layout elements on the object. It is not a plain getter: it
// recalculates each element, which for a group refreshes its child list and totals.
template <typename Get>
float Property(RectTransform& rect, int axis, float fallback, Get&& get) {
    int bestPriority = INT_MIN;
    float best = fallback;
    for (const auto& c : rect.sceneObject().components()) {
        if (!c->isActiveAndEnabled()) continue;
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (!e) continue;
        // Horizontal input always comes first: it gathers the children the vertical pass uses.
        e->CalculateLayoutInputHorizontal();
        if (axis == 1) e->CalculateLayoutInputVertical();
        float v = get(*e);
        // Negative wishes are dropped before the priority is looked at, so a high-priority element
        // without a wish does not hide a lower one: -1 at priority 1 and 40 at priority 0 give 40.
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (p > bestPriority) {
            bestPriority = p;
            best = v;
        } else if (p == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

// A disabled LayoutElement has no say here, so its object is laid out even with ignoreLayout set.
bool Ignored(SceneObject& o) {
    auto* e = o.GetComponent<LayoutElement>();
    return e && e->isActiveAndEnabled() && e->ignoreLayout;
}

}  // namespace

// ============================================================================ LayoutUtility

float LayoutUtility::GetMinSize(RectTransform& rect, int axis) {
    return Property(rect, axis, 0, [axis](ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(RectTransform& rect, int axis) {
    float pref = Property(rect, axis, 0,
                          [axis](ILayoutElement& e) { return axis == 0 ? e.preferredWidth() : e.preferredHeight(); });
    // Min and preferred may come from different components, so a min of 80 beside a preferred of
    // 50 yields 80.
    return std::max(GetMinSize(rect, axis), pref);
}

float LayoutUtility::GetFlexibleSize(RectTransform& rect, int axis) {
    return Property(rect, axis, 0,
                    [axis](ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); });
}

// ============================================================================ LayoutGroup

RectTransform* LayoutGroup::rectTransform() const { return sceneObject().GetComponent<RectTransform>(); }

// Overrides call this first, since their totals are computed from rectChildren_. The list holds
// bare pointers and is rebuilt on each call, leaving out objects that are being destroyed.
void LayoutGroup::CalculateLayoutInputHorizontal() {
    rectChildren_.clear();
    for (auto* child : sceneObject().children()) {
        if (!child->activeInHierarchy() || child->isBeingDestroyed()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt || Ignored(*child)) continue;
        rectChildren_.push_back(rt);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    auto i = static_cast<std::size_t>(axis);
    totalMin_[i] = totalMin;
    totalPreferred_[i] = totalPreferred;
    totalFlexible_[i] = totalFlexible;
}

// Relies on TextAnchor listing three columns per row, top row first. MiddleRight is 5: 5 % 3 = 2
// gives 1.0 horizontally, 5 / 3 = 1 gives 0.5 vertically.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// The required size must come without padding, because it is added here. With a width of 300,
// padding of 10 on both sides and content of 180, the surplus is 100, so centred content starts at
// 10 + 50 = 60. When content is too large the surplus is negative, and centred or far-side
// alignment moves the start back past the padding.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    RectTransform* rt = rectTransform();
    float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float available = rt ? rt->rect().size()[static_cast<std::size_t>(axis)] : 0;
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

// Passes the child's current size back in, so only its position changes.
void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) {
    if (!child) return;
    SetChildAlongAxis(child, axis, pos, child->rect().size()[static_cast<std::size_t>(axis)]);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    if (!child) return;
    child->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

bool LayoutGroup::LayoutIfNeeded() {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    // Runs even when nothing gets placed, because the fresh child list is needed for the
    // comparison below.
    CalculateLayoutInputHorizontal();
    std::vector<Component*> children(rectChildren_.begin(), rectChildren_.end());
    Vector2 size = rt->rect().size();
    bool sizeChanged = size.x != lastSize_.x || size.y != lastSize_.y;
    // The child comparison covers order as well as membership, so reordering siblings triggers a
    // layout. Changes to a child's size or to the group's fields are not detected here and need
    // SetDirty.
    if (!dirty_ && !sizeChanged && children == lastChildren_) return false;
    SetLayoutHorizontal();
    // Must follow the horizontal placement: a flexible grid, for instance, derives its row count
    // from the current width.
    CalculateLayoutInputVertical();
    SetLayoutVertical();
    dirty_ = false;
    lastChildren_ = std::move(children);
    // Read again after placing, so a size change caused by this very layout does not count as a
    // new one next time.
    lastSize_ = rt->rect().size();
    return true;
}

void LayoutGroup::OnEnabled() {
    engine().Service<UIService>().Register(this);
    // Forces a layout after re-enabling even if size and children equal those remembered from
    // before.
    SetDirty();
}

void LayoutGroup::OnDisabled() { engine().Service<UIService>().Unregister(this); }

// ============================================================================ Horizontal / vertical

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                   float& min, float& preferred, float& flexible) const {
    // An uncontrolled child keeps its current size, used as both min and preferred. Forced
    // expansion can still give it a flexible share, which then enlarges the slot around it and not
    // the child.
    if (!controlSize) {
        min = child->rect().size()[static_cast<std::size_t>(axis)];
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(*child, axis);
        preferred = LayoutUtility::GetPreferredSize(*child, axis);
        flexible = LayoutUtility::GetFlexibleSize(*child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True when the axis is the one across the stacking direction: vertical for a row, horizontal
    // for a column. There the largest child decides the total; along the stacking direction the
    // sizes add up.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (auto* child : rectChildren_) {
        float mn, pref, flex;
        GetChildSizes(child, axis, controlSize, forceExpand, mn, pref, flex);
        if (alongOtherAxis) {
            totalMin = std::max(mn + combinedPadding, totalMin);
            totalPreferred = std::max(pref + combinedPadding, totalPreferred);
            totalFlexible = std::max(flex, totalFlexible);
        } else {
            totalMin += mn + spacing;
            totalPreferred += pref + spacing;
            totalFlexible += flex;
        }
    }
    // The loop adds a gap after each child, one too many. Three children of 50 with spacing 10 and
    // padding 20 give 20 + 180 - 10 = 190. An empty group added no gap, so nothing is taken off.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Needs the totals from CalcAlongAxis for the same axis, computed from the current children.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    float size = rt->rect().size()[static_cast<std::size_t>(axis)];
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    float axisPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // Reversing a copy leaves rectChildren_ in hierarchy order.
    std::vector<RectTransform*> order = rectChildren_;
    if (reverseArrangement) std::reverse(order.begin(), order.end());

    if (alongOtherAxis) {
        float inner = size - axisPadding;
        for (auto* child : order) {
            float mn, pref, flex;
            GetChildSizes(child, axis, controlSize, forceExpand, mn, pref, flex);
            // The upper bound is kept at or above mn, as std::clamp requires. With size 200,
            // padding 20, min 50 and preferred 100, a child without flexible size gets 100 and one
            // with it gets the full inner 180.
            float required = std::clamp(inner, mn, flex > 0 ? std::max(mn, size) : std::max(mn, pref));
            float start = GetStartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                float offset = (required - child->rect().size()[static_cast<std::size_t>(axis)]) * alignment;
                SetChildAlongAxis(child, axis, start + offset);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexMultiplier = 0;
    float surplus = size - GetTotalPreferredSize(axis);
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0) {
            // GetStartOffset adds the padding itself, so it is taken out of the total first.
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - axisPadding);
        } else {
            // Space beyond the preferred total is shared by flexible weight. A surplus of 90 with
            // weights 1 and 2 gives a multiplier of 30, so the children grow by 30 and 60.
            flexMultiplier = surplus / GetTotalFlexibleSize(axis);
        }
    }
    float lerp = 0;
    // Equal totals would divide by zero. Otherwise all children shrink by the same fraction: min
    // 100, preferred 200 and size 150 put each halfway between its own min and preferred. Below
    // the min total the fraction stays 0 and the children overflow.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis)) {
        lerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    }
    for (auto* child : order) {
        float mn, pref, flex;
        GetChildSizes(child, axis, controlSize, forceExpand, mn, pref, flex);
        float childSize = Mathf::Lerp(mn, pref, lerp) + flex * flexMultiplier;
        if (controlSize) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            // Aligns the unchanged child within its slot: a child of 100 in a slot of 150 moves by
            // 25 when centred.
            float offset = (childSize - child->rect().size()[static_cast<std::size_t>(axis)]) * alignment;
            SetChildAlongAxis(child, axis, pos + offset);
        }
        pos += childSize + spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

// ============================================================================ Grid

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int count = static_cast<int>(rectChildren_.size());
    int cc = std::max(1, constraintCount);
    int minColumns = 0, preferredColumns = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minColumns = preferredColumns = cc;
    } else if (constraint == Constraint::FixedRowCount) {
        // The small subtraction keeps a rounding error just above a whole number from adding a
        // column. Seven children in 3 rows need 3 columns, six need 2.
        minColumns = preferredColumns = static_cast<int>(std::ceil(count / static_cast<float>(cc) - 0.001f));
    } else {
        minColumns = 1;
        // Prefers a roughly square grid: 10 children ask for 4 columns.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    float pad = static_cast<float>(padding.horizontal());
    // n columns have n - 1 gaps, hence one spacing taken off: 3 cells of 100 with spacing 10 ask
    // for 320 plus padding. The -1 states no flexible wish.
    SetLayoutInputForAxis(pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int count = static_cast<int>(rectChildren_.size());
    int cc = std::max(1, constraintCount);
    int minRows = 0;
    if (constraint == Constraint::FixedColumnCount) {
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cc) - 0.001f));
    } else if (constraint == Constraint::FixedRowCount) {
        minRows = cc;
    } else {
        RectTransform* rt = rectTransform();
        float width = rt ? rt->rect().width : 0;
        // One spacing is added to the width because the last column needs no gap after it: 320
        // holds (320 + 10) / 110 = 3 columns. The lower bound on the divisor prevents division by
        // zero.
        int cellCountX = std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                                 std::max(cellSize.x + spacing.x, 0.0001f))));
        minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
    }
    float v = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * minRows - spacing.y;
    SetLayoutInputForAxis(v, v, -1, 1);
}

Vector2Int GridLayoutGroup::CellCounts() const {
    RectTransform* rt = rectTransform();
    Vector2 size = rt ? rt->rect().size() : Vector2();
    int count = static_cast<int>(rectChildren_.size());
    int cc = std::max(1, constraintCount);
    int x = 1, y = 1;
    if (constraint == Constraint::FixedColumnCount) {
        x = cc;
        // Division rounded up: 7 children in 3 columns take 2 + 1 = 3 rows.
        y = count > cc ? count / cc + (count % cc > 0 ? 1 : 0) : 1;
    } else if (constraint == Constraint::FixedRowCount) {
        y = cc;
        x = count > cc ? count / cc + (count % cc > 0 ? 1 : 0) : 1;
    } else {
        x = cellSize.x + spacing.x <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor((size.x - padding.horizontal() + spacing.x + 0.001f) /
                                                          (cellSize.x + spacing.x))));
        y = cellSize.y + spacing.y <= 0
                ? INT_MAX
                : std::max(1, static_cast<int>(std::floor((size.y - padding.vertical() + spacing.y + 0.001f) /
                                                          (cellSize.y + spacing.y))));
    }
    return {x, y};
}

void GridLayoutGroup::SetLayoutVertical() {
    int count = static_cast<int>(rectChildren_.size());
    // Also keeps the clamps below valid, since their upper bounds would be 0 without children.
    if (count == 0) return;
    Vector2Int cells = CellCounts();
    // Corner values encode the side: the remainder is 1 for right corners, the quotient is 1 for
    // lower ones.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == Axis::Horizontal) {
        perMainAxis = std::max(1, cells.x);
        actualX = std::clamp(cells.x, 1, count);
        // Limits the grid to the lines the children fill, so alignment works on the occupied block
        // and not on empty cells.
        actualY = std::clamp(cells.y, 1, (count + perMainAxis - 1) / perMainAxis);
    } else {
        perMainAxis = std::max(1, cells.y);
        actualY = std::clamp(cells.y, 1, count);
        actualX = std::clamp(cells.x, 1, (count + perMainAxis - 1) / perMainAxis);
    }
    Vector2 required(actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y);
    Vector2 start(GetStartOffset(0, required.x), GetStartOffset(1, required.y));
    for (int i = 0; i < count; ++i) {
        int px, py;
        // Children fill the main axis first: with 3 per row, child 4 lands in column 1 of row 1,
        // counted from 0.
        if (startAxis == Axis::Horizontal) {
            px = i % perMainAxis;
            py = i / perMainAxis;
        } else {
            px = i / perMainAxis;
            py = i % perMainAxis;
        }
        // Mirrors the index for a right-hand start: with 3 columns, column 0 becomes 2.
        if (cornerX == 1) px = actualX - 1 - px;
        if (cornerY == 1) py = actualY - 1 - py;
        RectTransform* child = rectChildren_[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y);
    }
}

// ============================================================================ ContentSizeFitter

void ContentSizeFitter::SetLayout() {
    auto* rt = sceneObject().GetComponent<RectTransform>();
    if (!rt) return;
    auto fit = [&](FitMode mode, int axis) {
        if (mode == FitMode::Unconstrained) return;
        float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rt, axis) : LayoutUtility::GetPreferredSize(*rt, axis);
        rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
    };
    // Width is applied before height is measured, so content whose height depends on its width is
    // measured at the new width.
    fit(horizontalFit, 0);
    fit(verticalFit, 1);
}

void ContentSizeFitter::OnEnabled() { engine().Service<UIService>().Register(this); }

// ============================================================================ LayoutRebuilder

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect) return;
    // Starts at the object itself and goes up to the root, since a changed size can alter what
    // every enclosing group asks for. This only sets flags.
    for (SceneObject* o = &rect->sceneObject(); o; o = o->parent()) {
        for (auto* g : o->GetComponents<LayoutGroup>()) g->SetDirty();
    }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    // Without the marks, groups whose size and child list are unchanged would skip the pass.
    MarkLayoutForRebuild(rect);
    rect->engine().Service<UIService>().RunLayout();
}

}  // namespace platform::ui
