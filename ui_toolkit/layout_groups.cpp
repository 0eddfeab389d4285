/*
 * Computes grid cell sizes, places children around a circle and scales objects by the shape of the
 * screen. Both grid classes pass their settings through Stretch, which counts children with
 * Counted; the first is itself a grid and updates its own cell size, while the legacy one adjusts
 * a separate grid component on its scene object. The radial group uses the same count and lays its
 * children out again every frame. The two aspect scalers share AspectFactor and remember the last
 * screen size, so they act only when it changes.
 */
#include "ui_toolkit/layout_groups.h"

#include <algorithm>
#include <cmath>

#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/quaternion.h"

using platform::Vector2;
using platform::ui::GridLayoutGroup;

// Returns the direct children that take part in layout, in child order. Inactive children, those
// being destroyed and those flagged ignoreLayout are left out, so they affect neither the grid's
// line count nor the radial spacing.
std::vector<platform::SceneObject*> layout_children::Counted(const platform::SceneObject& parent) {
    std::vector<platform::SceneObject*> out;
    for (auto* child : parent.children()) {
        if (!child->activeSelf() || child->isBeingDestroyed()) continue;
        auto* element = child->GetComponent<platform::ui::LayoutElement>();
        if (element && element->ignoreLayout) continue;
        out.push_back(child);
    }
    return out;
}

namespace {

// A constraint of 1 judges by the object's own rectangle, other values by the screen. Equal sides
// count as portrait.
bool PortraitFor(int constraint, const Vector2& rectSize) {
    if (constraint == 1) return rectSize.x <= rectSize.y;
    return platform::Screen::width() <= platform::Screen::height();
}

// Steps shared by both grids: orientation constraint, then the stretched cell size.
Vector2 Stretch(GridLayoutGroup& grid, const platform::SceneObject& object, int orientation, bool expandWidth,
                bool expandHeight, const Vector2& rectSize) {
    Vector2 cell = grid.cellSize;
    // Zero keeps the grid's own constraint. Otherwise the grid itself is changed here, before the
    // constraint is read below: portrait fixes the columns, landscape the rows.
    if (orientation != 0) {
        grid.constraint = PortraitFor(orientation, rectSize) ? GridLayoutGroup::Constraint::FixedColumnCount
                                                             : GridLayoutGroup::Constraint::FixedRowCount;
    }
    float n = static_cast<float>(layout_children::Counted(object).size());
    float c = static_cast<float>(grid.constraintCount);
    // The other dimension is rounded up so that a partly filled line still gets space: 7 children
    // in 3 fixed columns need ceil(7 / 3) = 3 rows.
    float k = std::ceil(n / c);
    bool fixedColumns = grid.constraint == GridLayoutGroup::Constraint::FixedColumnCount;
    float columns = fixedColumns ? c : k;
    float rows = fixedColumns ? k : c;
    if (expandWidth) {
        // There is one gap fewer than there are columns, so one spacing is added before dividing
        // and taken off each cell. Width 340, padding 20, spacing 10 and 3 columns give (10 + 320)
        // / 3 - 10 = 100, and 3 * 100 + 2 * 10 fills the 320.
        cell.x = (grid.spacing.x + (rectSize.x - static_cast<float>(grid.padding.horizontal()))) / columns - grid.spacing.x;
    }
    if (expandHeight) {
        cell.y = (grid.spacing.y + (rectSize.y - static_cast<float>(grid.padding.vertical()))) / rows - grid.spacing.y;
    }
    // No counted children or a zero count leave nothing to divide by: the cell keeps its size.
    if (!std::isfinite(cell.x)) cell.x = grid.cellSize.x;
    // Each axis falls back on its own: with no children and 3 fixed columns only the row count is
    // 0, so the height is kept while the width can still stretch.
    if (!std::isfinite(cell.y)) cell.y = grid.cellSize.y;
    return cell;
}

}  // namespace

// ====================================================================== DynamicGridLayoutGroup

void DynamicGridLayoutGroup::OnRectChanged() {
    GridLayoutGroup::OnRectChanged();
    CalculateGridLayout();
}

// Applies the steps in order: stretch first, then either square cells or the fixed gridCount
// division. Square cells take precedence, so autoResizeCells has no effect while equilateralize is
// set.
void DynamicGridLayoutGroup::CalculateGridLayout() {
    auto* rt = rectTransform();
    if (!rt) return;
    Vector2 size = rt->rect().size();
    if (forceExpandWidth || forceExpandHeight) {
        cellSize = Stretch(*this, sceneObject(), static_cast<int>(orientationConstraint), forceExpandWidth,
                           forceExpandHeight, size);
    }
    if (equilateralize) {
        float m = std::min(cellSize.x, cellSize.y);
        cellSize = Vector2(m, m);
    } else if (autoResizeCells && gridCount.x > 0 && gridCount.y > 0) {
        size = rt->rect().size();
        // Replaces a stretched size with one computed from gridCount alone: width 340, padding 20,
        // spacing 10 and 3 columns give (340 - 20 - 20) / 3 = 100.
        cellSize = Vector2((size.x - spacing.x * (gridCount.x - 1) - static_cast<float>(padding.horizontal())) / gridCount.x,
                           (size.y - spacing.y * (gridCount.y - 1) - static_cast<float>(padding.vertical())) / gridCount.y);
    }
    SetDirty();
}

// ================================================================ DynamicGridLayoutGroupLegacy

void DynamicGridLayoutGroupLegacy::CalculateGridLayout() {
    // A call that finds either reference missing only looks them up and returns; the size is
    // computed on a later call, once both are present.
    if (!grid || !rectTransform) {
        if (!grid) grid = sceneObject().GetComponent<GridLayoutGroup>();
        if (!rectTransform) rectTransform = sceneObject().GetComponent<platform::ui::RectTransform>();
        return;
    }
    Vector2 cell = grid->cellSize;
    if (forceExpandWidth || forceExpandHeight) {
        cell = Stretch(*grid, sceneObject(), static_cast<int>(orientationConstraint), forceExpandWidth,
                       forceExpandHeight, rectTransform->rect().size());
    }
    if (equilateralize) {
        float m = std::min(cell.x, cell.y);
        cell = Vector2(m, m);
    }
    // Writes and marks the grid dirty only on a real change, so repeated calls with the same
    // result do not request another layout.
    if (cell != grid->cellSize) {
        grid->cellSize = cell;
        grid->SetDirty();
    }
}

// ============================================================================ RadialLayoutGroup

void RadialLayoutGroup::OnCreate() { rectTransform = sceneObject().GetComponent<platform::ui::RectTransform>(); }

// The shorter side of the rectangle is the diameter, which keeps the child positions inside it.
void RadialLayoutGroup::OnFrame() {
    auto children = layout_children::Counted(sceneObject());
    if (children.empty() || !rectTransform) return;
    Vector2 size = rectTransform->rect().size();
    float d = std::min(size.x, size.y);
    float n = static_cast<float>(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        // The first child sits at 90 degrees, the top, and a positive arc runs clockwise. With arc
        // 360, offset 0 and 4 children the angles are 90, 0, -90 and -180. Dividing by n rather
        // than n - 1 keeps the first and last apart on a full circle; on a partial arc the last
        // child stops one step short of the end.
        float theta = -arc / n * static_cast<float>(i) + 90 + offset;
        float a = theta * 3.14159265358979f / 180.0f;
        children[i]->SetLocalPosition({d / 2 * std::cos(a), d / 2 * std::sin(a), 0});
        if (alignToDirection) {
            // Turning about z by theta - 90 degrees points the child's up along (cos, sin).
            children[i]->SetRotation(platform::Quaternion::Euler(0, 0, theta - 90));
        } else {
            children[i]->SetLocalRotation(platform::Quaternion::identity());
        }
    }
}

// ================================================================================= IgnoreLayout

void IgnoreLayout::OnCreate() {
    // The flag stays on the LayoutElement after this component removes itself. Without such an
    // element nothing is flagged, but the component is still destroyed.
    if (auto* element = sceneObject().GetComponent<platform::ui::LayoutElement>()) element->ignoreLayout = true;
    engine().Destroy(this);
}

// ============================================================================== Aspect scalers

float AspectRatioScaler::AspectFactor(float width, float height) {
    // Maps width / height from 1.333 to 2.333 onto 0 to 1 and clamps outside that range: 16:9
    // gives about 0.445, and a portrait screen gives 0.
    return std::max(std::min(width / height, 2.333f) - 1.333f, 0.0f);
}

void AspectRatioScaler::OnFrame() {
    Vector2 screen(static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height()));
    // Because of this early return, a change to minimumScale or maximumScale takes effect only at
    // the next change of screen size.
    if ((screen - res).sqrMagnitude() < 1e-10f) return;
    float t = AspectFactor(screen.x, screen.y);
    // Interpolates between the two scales: with 1 and 1.2, a 16:9 screen gives about 1 + 0.445 *
    // 0.2 = 1.089.
    float v = minimumScale + t * (maximumScale - minimumScale);
    sceneObject().SetLocalScale({v, v, v});
    res = screen;
}

void AspectRatioFitterScaler::OnCreate() { fitter = sceneObject().GetComponent<platform::ui::AspectRatioFitter>(); }

void AspectRatioFitterScaler::OnFrame() {
    Vector2 screen(static_cast<float>(platform::Screen::width()), static_cast<float>(platform::Screen::height()));
    if ((screen - res).sqrMagnitude() < 1e-10f) return;
    float t = AspectRatioScaler::AspectFactor(screen.x, screen.y);
    float v = minimumScale + t * (maximumScale - minimumScale);
    // With a fitter, the interpolated value is used as an aspect ratio; without one it becomes a
    // scale in x and y, leaving z at 1.
    if (auto* f = fitter.get()) {
        f->SetAspectRatio(v);
    } else {
        sceneObject().SetLocalScale({v, v, 1});
    }
    res = screen;
}
