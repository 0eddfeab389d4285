// A count of the changes that can alter a rect transform's size: parents, components attached or
// destroyed, and rect shapes. It only grows, so a value read earlier tells whether anything
// such changed since (see ui::RectTransform::rect).
#pragma once

#include <cstdint>

namespace platform {

inline std::uint64_t g_layoutChanges = 1;

inline std::uint64_t LayoutChanges() { return g_layoutChanges; }
inline void NoteLayoutChange() { ++g_layoutChanges; }

}  // namespace platform
