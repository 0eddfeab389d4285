// Counts of the changes that UI caches are keyed on. Each only grows, so a value read earlier
// tells whether anything such changed since.
// - Layout changes can alter a rect transform's size: parents, components attached or destroyed,
//   and rect shapes (see ui::RectTransform::rect).
// - Structure changes are the first two alone: parents and components attached or destroyed
//   (what a search up the parents for a component answers, and every object's depth).
// - Activation changes: an object's active-in-hierarchy flag turned.
// - Hit changes: what the counts above miss of what a UI raycast answers: sibling order,
//   raycast-target flags, and graphics, canvases, canvas groups and masks enabled or disabled.
// Only changes that reach the UI move the first three: those of objects that hold a UI part (see
// SetUIPartTest), of their components, and the parent changes of subtrees holding one or of
// children of one. Every other object (a world spawned in play) changes them not at all. Until a
// test is set, every object counts as holding a UI part.
#pragma once

#include <cstdint>

namespace platform {

class Component;
class SceneObject;

inline std::uint64_t g_layoutChanges = 1;
inline std::uint64_t g_structureChanges = 1;
inline std::uint64_t g_activationChanges = 1;
inline std::uint64_t g_hitChanges = 1;

inline std::uint64_t LayoutChanges() { return g_layoutChanges; }
inline std::uint64_t StructureChanges() { return g_structureChanges; }
inline std::uint64_t ActivationChanges() { return g_activationChanges; }
inline std::uint64_t HitChanges() { return g_hitChanges; }
// A parent or a component changed, wherever it was.
inline void NoteLayoutChange() {
    ++g_layoutChanges;
    ++g_structureChanges;
}
// Only a rect's shape changed.
inline void NoteShapeChange() { ++g_layoutChanges; }
inline void NoteActivationChange() { ++g_activationChanges; }
inline void NoteHitChange() { ++g_hitChanges; }

// Which components are UI parts: those the UI keeps or finds (rects, canvases, graphics...). The
// test is a pure question of a component's type; an object holds a UI part when any of its
// components is one.
using UIPartTest = bool (*)(const Component&);
void SetUIPartTest(UIPartTest test);
bool HoldsUIPart(const SceneObject& object);
// `object` or an object below it holds a UI part.
bool HoldsUIPartBelow(const SceneObject& object);

// A component attached to `object` or destroyed on it (either way while it is still listed
// there), or `object` alone about to be destroyed (its children are noted each by themselves).
void NoteComponentChange(const SceneObject& object);
// `object` moves away from `parent` (null for none) or to it.
void NoteParentChange(const SceneObject& object, const SceneObject* parent);
// `object`'s active-in-hierarchy flag turned.
void NoteActivationChange(const SceneObject& object);

}  // namespace platform
