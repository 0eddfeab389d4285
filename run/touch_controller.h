// TouchController: copies the screen positions of all current touches once per frame into one
// array, so the steering and the screens read one consistent set of touches per frame. The array
// is replaced, never changed in place.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/vector.h"

class TouchController : public platform::Component {
public:
    using Touches = std::shared_ptr<const std::vector<platform::Vector2>>;

    static bool initialised;
    static bool tappingThisFrame;
    Touches displayTouches;

    // Creates the touch object on first use; empty until its first frame.
    static Touches touches();
    static int touchCount() { return static_cast<int>(touches()->size()); }
    static void CreateInstance();

    // Runs before the components that read touches.
    int ExecutionOrder() const override { return -100; }
    void OnFrame() override { ProcessTouchInput(); }
    void ProcessTouchInput();

    static void ResetForTests();

private:
    static Touches _touches;
};
