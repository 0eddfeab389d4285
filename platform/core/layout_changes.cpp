#include "platform/core/layout_changes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "platform/core/scene_object.h"

namespace platform {
namespace {

UIPartTest g_uiPartTest = nullptr;

// The test's answers by dynamic type, in a small direct-mapped table (the test is a question of
// the type alone, so an answer never goes stale while the test stays).
struct PartAnswer {
    const std::type_info* type = nullptr;
    bool part = false;
};
constexpr std::size_t kPartAnswers = 128;
std::array<PartAnswer, kPartAnswers> g_partAnswers;

bool IsPart(const Component& c, UIPartTest test) {
    const std::type_info* type = &typeid(c);
    PartAnswer& answer = g_partAnswers[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kPartAnswers];
    if (answer.type != type) answer = {type, test(c)};
    return answer.part;
}

}  // namespace

void SetUIPartTest(UIPartTest test) {
    if (test == g_uiPartTest) return;
    g_uiPartTest = test;
    g_partAnswers.fill({});
}

bool HoldsUIPart(const SceneObject& object) {
    const UIPartTest test = g_uiPartTest;
    if (!test) return true;
    for (const auto& c : object.components()) {
        if (IsPart(*c, test)) return true;
    }
    return false;
}

bool HoldsUIPartBelow(const SceneObject& object) {
    if (HoldsUIPart(object)) return true;
    for (const SceneObject* child : object.children()) {
        if (HoldsUIPartBelow(*child)) return true;
    }
    return false;
}

void NoteComponentChange(const SceneObject& object) {
    if (HoldsUIPart(object)) NoteLayoutChange();
}

void NoteParentChange(const SceneObject& object, const SceneObject* parent) {
    // A parent holding a UI part sees its children change (layouts, sibling indices).
    if ((parent && HoldsUIPart(*parent)) || HoldsUIPartBelow(object)) NoteLayoutChange();
}

void NoteActivationChange(const SceneObject& object) {
    if (HoldsUIPart(object)) NoteActivationChange();
}

}  // namespace platform
