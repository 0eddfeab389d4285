#include "run/touch_controller.h"

#include <array>

#include "platform/core/engine.h"
#include "platform/input/input.h"

bool TouchController::initialised = false;
bool TouchController::tappingThisFrame = false;
TouchController::Touches TouchController::_touches = std::make_shared<const std::vector<platform::Vector2>>();

namespace {

// An empty array for the next set of touches: one of the earlier arrays once nobody but this
// pool holds it any more (so no reader ever sees an array change), else a new one.
std::shared_ptr<std::vector<platform::Vector2>> FreshArray() {
    static std::array<std::shared_ptr<std::vector<platform::Vector2>>, 3> pool;
    for (auto& kept : pool) {
        if (kept && kept.use_count() == 1) {
            kept->clear();
            return kept;
        }
    }
    auto made = std::make_shared<std::vector<platform::Vector2>>();
    for (auto& kept : pool) {
        if (!kept) {
            kept = made;
            break;
        }
    }
    return made;
}

}  // namespace

TouchController::Touches TouchController::touches() {
    if (!initialised) CreateInstance();
    return _touches;
}

void TouchController::CreateInstance() {
    auto& engine = platform::Engine::Current();
    auto* object = engine.CreateObject("TouchController");
    object->AddComponent<TouchController>();
    engine.KeepAcrossLoads(object);
    initialised = true;
}

void TouchController::ProcessTouchInput() {
    std::size_t previous = _touches->size();
    int count = platform::Input::touchCount();
    // The snapshot is shared with readers and never changed: while the touches stay where they
    // are, the current one still tells the truth and is kept.
    bool same = static_cast<std::size_t>(count) == previous;
    for (int i = 0; same && i < count; ++i) {
        const platform::Vector2 at = platform::Input::GetTouch(i).position;
        const platform::Vector2& was = (*_touches)[static_cast<std::size_t>(i)];
        same = at.x == was.x && at.y == was.y;
    }
    if (!same) {
        auto next = FreshArray();
        next->reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) next->push_back(platform::Input::GetTouch(i).position);
        _touches = next;
    }
    if (displayTouches != _touches) displayTouches = _touches;
    tappingThisFrame = previous == 0 && !_touches->empty();
}

void TouchController::ResetForTests() {
    initialised = false;
    tappingThisFrame = false;
    _touches = std::make_shared<const std::vector<platform::Vector2>>();
}
