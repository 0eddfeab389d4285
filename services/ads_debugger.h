// AdsDebugger: the developer advert-diagnostics overlay. It shows itself only while the static
// `debugMode` is on (switched by the developer debug overlay, which no screen of the game opens);
// its label "Text" then shows the last interstitial result, the last advert error and the text of
// the installed text source, refreshed every frame.
#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace platform {
class SceneObject;
namespace ui {
class Text;
}
}  // namespace platform

class AdsDebugger : public platform::Component {
public:
    static platform::Ref<AdsDebugger> instance;
    static std::function<std::string()> getText;
    static bool debugMode;
    // The last advert error and the result of the last interstitial attempt, written by the
    // interstitial facade; empty at first.
    static std::string lastError;
    static std::string lastInterResult;

    platform::Ref<platform::ui::Text> legacyText;         // the child "Text"
    platform::Ref<platform::SceneObject> buttonPanel;     // optional test-button panel

    // Switch the mode for the rest of the process and apply it to an existing overlay.
    static void Activate();
    static void DeActivate();
    // The test buttons: one interstitial bookkeeping step and try; a rewarded test video with the
    // game muted until it closes.
    static void TryPlayInterstitial();
    static void TryPlayRewarded();

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;
    void OnDestroyed() override;
    // The overlay's object, the button panel and the label's object are active exactly when
    // debugMode is on.
    void Init();
};
