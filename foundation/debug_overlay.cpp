#include "foundation/debug_overlay.h"

#include <cstdint>

#include "foundation/cloud_settings.h"
#include "foundation/quality_manager.h"
#include "foundation/quibix_extensions.h"
#include "platform/app/application.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/sdk/sdk_log.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "services/ads_debugger.h"

using platform::ui::Button;
using platform::ui::Text;
using platform::ui::Toggle;

// ==============================================================================================
// DebuggerScreen

void DebuggerScreen::OnFirstFrame() {
    textField = QuibixExtensions::Get<Text>(this, "ScrollView/Viewport/Content/Text");
    Home = QuibixExtensions::Get<Button>(this, "Buttons/Home");
    AdMediation = QuibixExtensions::Get<Button>(this, "Buttons/AdMediation");
    InstallationID = QuibixExtensions::Get<Button>(this, "Buttons/InstallationID");
    LoadingTimes = QuibixExtensions::Get<Toggle>(this, "Buttons/LoadingTimes");
    FrameRate = QuibixExtensions::Get<Toggle>(this, "Buttons/FrameRate");
    AdDebugger = QuibixExtensions::Get<Toggle>(this, "Buttons/AdDebugger");

    // The handlers reach the screen through a weak reference: a control may outlive it.
    platform::Ref<DebuggerScreen> self(this);
    auto with = [self](auto fn) {
        return [self, fn](auto... args) {
            if (DebuggerScreen* s = self.get()) (s->*fn)(args...);
        };
    };
    if (Button* b = Home.get()) b->onClick.AddListener(with(&DebuggerScreen::goBack));
    if (Button* b = AdMediation.get()) b->onClick.AddListener(with(&DebuggerScreen::pressAdMediation));
    if (Button* b = InstallationID.get()) b->onClick.AddListener(with(&DebuggerScreen::emailInstallationID));
    if (Toggle* t = LoadingTimes.get()) t->onValueChanged.AddListener(with(&DebuggerScreen::pressLoadingTimes));
    if (Toggle* t = FrameRate.get()) t->onValueChanged.AddListener(with(&DebuggerScreen::pressFrameRate));
    if (Toggle* t = AdDebugger.get()) t->onValueChanged.AddListener(with(&DebuggerScreen::pressAdDebugger));
}

void DebuggerScreen::ClearText() {
    if (Text* t = textField.get()) t->SetText("");
}

void DebuggerScreen::goBack() { sceneObject().SetActive(false); }

void DebuggerScreen::pressAdMediation() {
    ClearText();
    platform::sdk::SdkLog::Record({"ad-mediation", "ShowMediationDebugger", {}});
}

void DebuggerScreen::emailInstallationID() { platform::Application::OpenURL(InstallationMailLink()); }

void DebuggerScreen::pressLoadingTimes(bool value) {
    if (value) {
        LoadingDebugger::Activate();
    } else {
        LoadingDebugger::DeActivate();
    }
    ClearText();
}

void DebuggerScreen::pressFrameRate(bool value) {
    if (QualityManager* manager = QualityManager::instance.get()) manager->processFramerate = value;
    if (value) {
        QualityDebugger::Activate();
    } else {
        QualityDebugger::DeActivate();
    }
    ClearText();
}

void DebuggerScreen::pressAdDebugger(bool value) {
    if (value) {
        AdsDebugger::Activate();
    } else {
        AdsDebugger::DeActivate();
    }
    ClearText();
}

std::string DebuggerScreen::InstallationMailLink() {
    const std::string contact = platform::Settings::Global().GetString(kContactSetting, kDefaultContact);
    const std::string subject = MyEscapeURL("Installation ID");
    const std::string body = MyEscapeURL("Installation ID : " + CloudSettings::InstanceId());
    return "mailto:" + contact + "?subject=" + subject + "&body=" + body;
}

std::string DebuggerScreen::MyEscapeURL(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(url.size() * 3);
    for (char ch : url) {
        const auto byte = static_cast<std::uint8_t>(ch);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                                byte == '~';
        if (unreserved) {
            escaped += ch;
        } else if (byte == ' ') {
            escaped += '+';
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    // A "+" of the input is already "%2B" here, so only blanks become "%20".
    std::string result;
    result.reserve(escaped.size());
    for (char ch : escaped) {
        if (ch == '+') {
            result += "%20";
        } else {
            result += ch;
        }
    }
    return result;
}

// ==============================================================================================
// LoadingDebugger

platform::Ref<LoadingDebugger> LoadingDebugger::instance;
bool LoadingDebugger::debugMode = false;
std::function<std::string()> LoadingDebugger::getText;

void LoadingDebugger::OnCreate() {
    legacyText = QuibixExtensions::Get<Text>(this, "Text");
    instance = this;
}

void LoadingDebugger::OnEnabled() { Init(); }

void LoadingDebugger::Init() {
    sceneObject().SetActive(debugMode);
    if (Text* label = legacyText.get()) label->sceneObject().SetActive(true);
}

void LoadingDebugger::OnFrame() {
    if (!getText) return;
    if (Text* label = legacyText.get()) label->SetText(getText());
}

void LoadingDebugger::Activate() {
    debugMode = true;
    if (LoadingDebugger* d = instance.get()) d->Init();
}

void LoadingDebugger::DeActivate() {
    debugMode = false;
    if (LoadingDebugger* d = instance.get()) d->Init();
}

void LoadingDebugger::OnDestroyed() {
    if (instance.get() == this) instance.reset();
}

// ==============================================================================================
// DebugGraph

platform::Ref<DebugGraph> DebugGraph::instance;

DebugGraph* DebugGraph::GetInstance() {
    if (!instance) {
        platform::SceneObject* object = platform::Engine::Current().CreateObject("DebugGraph");
        object->AddComponent<DebugGraph>();
    }
    return instance.get();
}

void DebugGraph::OnCreate() { instance = this; }

void DebugGraph::OnDestroyed() {
    if (instance.get() == this) instance.reset();
}
