// A mouse that does not move still sees what changes under it: the object it is over moves,
// turns off or stops taking raycasts, and the pointer leaves or enters as it would had it moved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/ui_toolkit/nav_test_support.h"
#include "platform/ui/canvas_group.h"
#include "ui_toolkit/quibix_standalone_input_module.h"

using navtest::EventRecorder;
using navtest::UIScene;
using platform::InputEvent;
using platform::SceneObject;
using platform::Vector2;

namespace {

// The mouse is moved once, at the start. The cases then run in order on one scene, each starting
// from the state the one before it left, so they can't be reordered or run alone.
TEST(StillMouse, EntersAndLeavesAsWhatIsUnderItChanges) {
    UIScene s;
    auto* module = s.eventObject->AddComponent<QuibixStandaloneInputModule>();
    auto* pad = s.Make<EventRecorder>("Pad", {0, 0}, {200, 200});
    auto* padRect = pad->sceneObject().GetComponent<platform::ui::RectTransform>();
    auto* padImage = pad->sceneObject().GetComponent<platform::ui::Image>();
    s.input().Feed(InputEvent::MouseMove(UIScene::Screen({0, 0})));
    s.t.Step(3);
    ASSERT_EQ(pad->Names(), std::vector<std::string>{"enter"});

    // The closures below capture these by reference and fill them in when their case runs, so
    // later cases see the objects made by earlier ones.
    platform::ui::CanvasGroup* group = nullptr;
    EventRecorder* top = nullptr;
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void()> change;
        Names padGets, topGets;
    };
    // Moving by 300 carries a pad 200 wide clear of the pointer. A scroll must bring no enter or
    // exit with it. Dropping the mouse's records gives an exit, then a new enter because the
    // pointer is still over the pad. Sibling index 0 draws first and so lies underneath, which
    // hands the pointer back to the pad.
    const Case cases[] = {
        {"nothing", [] {}, {}, {}},
        {"moved away", [&] { padRect->SetAnchoredPosition({300, 0}); }, {"exit"}, {}},
        {"moved back", [&] { padRect->SetAnchoredPosition({0, 0}); }, {"enter"}, {}},
        {"its image disabled", [&] { padImage->SetEnabled(false); }, {"exit"}, {}},
        {"enabled", [&] { padImage->SetEnabled(true); }, {"enter"}, {}},
        {"no raycast target", [&] { padImage->raycastTarget = false; }, {"exit"}, {}},
        {"a target again", [&] { padImage->raycastTarget = true; }, {"enter"}, {}},
        {"a group that blocks nothing",
         [&] {
             // The group goes on the canvas object rather than on the pad, yet the pad must still
             // lose the pointer.
             group = s.canvasObject->AddComponent<platform::ui::CanvasGroup>();
             group->blocksRaycasts = false;
         },
         {"exit"},
         {}},
        {"the group blocking", [&] { group->blocksRaycasts = true; }, {"enter"}, {}},
        {"the group not blocking", [&] { group->blocksRaycasts = false; }, {"exit"}, {}},
        {"the group blocking again", [&] { group->blocksRaycasts = true; }, {"enter"}, {}},
        {"a scroll", [&] { s.input().Feed(InputEvent::MouseScroll({0, 1})); }, {"scroll"}, {}},
        {"the mouse's records dropped", [&] { module->DeselectMouse(); }, {"exit", "enter"}, {}},
        {"a pad laid on top", [&] { top = s.Make<EventRecorder>("Top", {0, 0}, {50, 50}); }, {"exit"}, {"enter"}},
        {"the top pad sent below", [&] { top->sceneObject().SetSiblingIndex(0); }, {"enter"}, {"exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Logs are emptied before the change, not after it, so that events raised during the
        // change itself are counted too.
        pad->log.clear();
        if (top) top->log.clear();
        c.change();
        s.t.Step(4);  // one frame answers; the others must send nothing more
        EXPECT_EQ(pad->Names(), c.padGets);
        // Until the top pad exists, its log counts as empty.
        EXPECT_EQ(top ? top->Names() : Names{}, c.topGets);
    }
}

}  // namespace
