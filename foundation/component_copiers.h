// Copier pieces that module copiers share (see component_copiers.cpp for the engine's types).
#pragma once

namespace platform::ui {
class Graphic;
class GridLayoutGroup;
class ScrollRect;
class Image;
}

#include "foundation/object_copier.h"

// A graphic's colour, raycast and mask flags and material.
void CopyGraphicBasics(const platform::ui::Graphic& from, platform::ui::Graphic& to);
// A grid layout group's padding, alignment, corner, axis, cell size, spacing and constraint.
void CopyGridLayoutGroup(const platform::ui::GridLayoutGroup& from, platform::ui::GridLayoutGroup& to);
// A scroll rect's content and viewport (mapped into the copy) and its scrolling settings.
void CopyScrollRect(const platform::ui::ScrollRect& from, platform::ui::ScrollRect& to, const ObjectCopier::CopyContext& c);
// An image's graphic basics, sprites, type, fill and aspect settings.
void CopyImage(const platform::ui::Image& from, platform::ui::Image& to);
