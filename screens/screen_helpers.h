// Small helpers of the screens' set-up: a button below a screen wired to an action, an optional
// object shown or hidden, and a rewarded video shown over the dimmed, muted game.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/quibix_extensions.h"
#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "run/touch_controller.h"

namespace screen_helpers {

// Moves `marker` to the first touch's screen position (z 0); false without a touch.
inline bool MoveToFirstTouch(platform::SceneObject* marker) {
    if (!marker || TouchController::touchCount() == 0) return false;
    const platform::Vector2 at = TouchController::touches()->front();
    marker->SetPosition({at.x, at.y, 0});
    return true;
}

inline void Wire(platform::Component* root, std::string_view path, std::function<void()> action) {
    if (auto* button = QuibixExtensions::Get<platform::ui::Button>(root, path)) button->onClick.AddListener(std::move(action));
}

inline void SetActive(const platform::Ref<platform::SceneObject>& object, bool on) {
    if (auto* o = object.get()) o->SetActive(on);
}

// Dims the screen to half and mutes the game while a rewarded video runs; both end when it
// closes. `onReward` receives the reward count (0 pays nothing).
void ShowDimmedRewardedVideo(std::function<void(int)> onReward, const std::string& placement,
                             const std::string& rewardName, int rewardCount);

}  // namespace screen_helpers
