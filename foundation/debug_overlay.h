// The developer debug overlay, which no screen of the game opens: a host activates the object
// that carries DebuggerScreen. Its buttons open the advert mediation SDK's diagnostics screen and
// write a mail carrying the installation id; its toggles switch the loading text overlay
// (LoadingDebugger), the quality governor's frame-rate watch and display (QualityDebugger) and
// the advert diagnostics overlay (AdsDebugger). DebugGraph is a placeholder for an on-screen graph.
// The mail's contact address is the setting "debug_contact_email".
// Main thread only.
// Depends on: platform (core, ui, app, settings, sdk log), foundation (QualityManager,
// CloudSettings, QuibixExtensions), services/ads_debugger.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

namespace platform {
class Material;
namespace ui {
class Button;
class Text;
class Toggle;
}  // namespace ui
}  // namespace platform

class DebuggerScreen : public platform::Component {
public:
    static constexpr const char* kContactSetting = "debug_contact_email";
    static constexpr const char* kDefaultContact = "developer@tumborocket.invalid";

    platform::Ref<platform::ui::Button> Home;
    platform::Ref<platform::ui::Button> AdMediation;
    platform::Ref<platform::ui::Button> InstallationID;
    platform::Ref<platform::ui::Toggle> LoadingTimes;
    platform::Ref<platform::ui::Toggle> FrameRate;
    platform::Ref<platform::ui::Toggle> AdDebugger;
    platform::Ref<platform::ui::Text> textField;

    // Finds the children by path and wires the buttons and toggles.
    void OnFirstFrame() override;

    void goBack();
    void pressAdMediation();
    void emailInstallationID();
    void pressLoadingTimes(bool value);
    void pressFrameRate(bool value);
    void pressAdDebugger(bool value);

    // The installation-id mail link ("mailto:" + contact + "?subject=...&body=...").
    static std::string InstallationMailLink();
    // URL escaping (UTF-8 bytes, reserved characters as %XX, a blank as "+"), then every "+" as "%20".
    static std::string MyEscapeURL(std::string_view url);

private:
    void ClearText();
};

// A text overlay for loading diagnostics, shown only while `debugMode` is on.
class LoadingDebugger : public platform::Component {
public:
    static platform::Ref<LoadingDebugger> instance;
    static bool debugMode;
    static std::function<std::string()> getText;  // none: the label keeps its scene text

    platform::Ref<platform::ui::Text> legacyText;  // the child "Text"

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void Init();
    static void Activate();
    static void DeActivate();
};

// Placeholder for an on-screen graph: it draws nothing and stores no data.
class DebugGraph : public platform::Component {
public:
    static platform::Ref<DebugGraph> instance;

    std::shared_ptr<platform::Material> lineMaterial;
    float shadowOffset = 1;
    float SHADE_SCALE = 5;

    // The live graph, made on a new object "DebugGraph" when there is none.
    static DebugGraph* GetInstance();
    void AddData([[maybe_unused]] float sample, [[maybe_unused]] int dataSet) {}

    void OnCreate() override;
    void OnDestroyed() override;
};
