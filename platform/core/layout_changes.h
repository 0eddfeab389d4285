// Counts of the changes that UI caches are keyed on. Each only grows, so a value read earlier
// tells whether anything such changed since.
// - Layout changes can alter a rect transform's size: parents, components attached or destroyed,
//   and rect shapes (see ui::RectTransform::rect).
// - Structure changes are the first two alone: parents and components attached or destroyed
//   (what a search up the parents for a component answers, and every object's depth).
// - Activation changes: an object's active-in-hierarchy flag turned.
// - Hit changes: what the counts above miss of what a UI raycast answers: sibling order, and
//   graphics, canvases, canvas groups and masks enabled or disabled.
#pragma once

#include <cstdint>

namespace platform {

inline std::uint64_t g_layoutChanges = 1;
inline std::uint64_t g_structureChanges = 1;
inline std::uint64_t g_activationChanges = 1;
inline std::uint64_t g_hitChanges = 1;

inline std::uint64_t LayoutChanges() { return g_layoutChanges; }
inline std::uint64_t StructureChanges() { return g_structureChanges; }
inline std::uint64_t ActivationChanges() { return g_activationChanges; }
inline std::uint64_t HitChanges() { return g_hitChanges; }
// A parent or a component changed.
inline void NoteLayoutChange() {
    ++g_layoutChanges;
    ++g_structureChanges;
}
// Only a rect's shape changed.
inline void NoteShapeChange() { ++g_layoutChanges; }
inline void NoteActivationChange() { ++g_activationChanges; }
inline void NoteHitChange() { ++g_hitChanges; }

}  // namespace platform
