/*
 * Fills UI labels with translated text, scales a label's font when the language is not English,
 * and looks up replacement fonts. A TranslationText finds its label in OnCreate, fills it at the
 * first frame or once Global::instance exists, and refills it through a table-update subscription
 * held while it is enabled. TranslationFontSize works once and then disables itself. The font
 * database is separate from both: a static look-up loads it on first use and keeps it for later
 * calls.
 */
#include "foundation/translation_text.h"

#include "foundation/global.h"
#include "foundation/translation.h"
#include "foundation/unicode_case.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/ui/text.h"

namespace {

constexpr double kRetrySeconds = 0.1;

}  // namespace

void RegisterTranslationComponents() {
    platform::ComponentRegistry::Register<TranslationText>(
        "TranslationText", [](TranslationText& t, platform::TemplateContext& f) {
            f.Read("key", t.key);
            int textCase = 0;
            // The number is cast without a range check; a value outside 0 to 2 reaches the default
            // branch of UpdateText.
            if (f.Read("textCase", textCase)) t.textCase = static_cast<TranslationText::TextCase>(textCase);
        });
    platform::ComponentRegistry::Register<TranslationFontSize>(
        "TranslationFontSize", [](TranslationFontSize& t, platform::TemplateContext& f) { f.Read("scale", t.scale); });
}

// ---------------------------------------------------------------------------------------------
// TranslationText

void TranslationText::OnCreate() {
    auto* text = sceneObject().GetComponent<platform::ui::Text>();
    hasTextComponent = text != nullptr;
    targetText = text;
}

void TranslationText::OnEnabled() {
    // Token 0 means not subscribed, so enabling twice cannot register a second handler whose token
    // would be lost.
    if (subscription_) return;
    subscription_ = Translation::onUpdateTranslationTable.Add([this] { UpdateText(); });
}

void TranslationText::OnDisabled() {
    // The handler captures this, so it has to be removed here; clearing the token lets the next
    // OnEnabled subscribe again.
    if (subscription_) Translation::onUpdateTranslationTable.Remove(subscription_);
    subscription_ = 0;
}

void TranslationText::OnFirstFrame() {
    if (Global::instance) {
        UpdateText();
    } else {
        platform::StartRoutine(*this, KeepTryingToUpdateText());
    }
}

// The test comes before the wait, so an existing Global::instance fills the label without delay.
// Real time keeps the retries independent of the game's time scale.
platform::Routine TranslationText::KeepTryingToUpdateText() {
    while (!Global::instance) co_await platform::WaitForSecondsRealtime{kRetrySeconds};
    UpdateText();
}

// Starts from the key each time, never from the text shown, so repeated refreshes give the same
// result. With no label component or an empty key the label keeps its present text.
void TranslationText::UpdateText() {
    if (!hasTextComponent || key.empty()) return;
    std::string text = Translation::Get(key);
    switch (textCase) {
        case TextCase::None: break;
        case TextCase::Upper: text = UnicodeCase::ToUpper(text); break;
        case TextCase::Lower: text = UnicodeCase::ToLower(text); break;
        // A case value outside the enum blanks the label rather than showing unconverted text.
        default: text.clear(); break;
    }
    if (auto* label = targetText.get()) label->SetText(std::move(text));
}

// ---------------------------------------------------------------------------------------------
// TranslationFontSize

void TranslationFontSize::OnCreate() {
    // Returning before the look-up leaves hasTextComponent false, so even a direct UpdateText call
    // changes nothing in English.
    if (Translation::isEnglish()) {
        SetEnabled(false);
        return;
    }
    auto* text = sceneObject().GetComponent<platform::ui::Text>();
    hasTextComponent = text != nullptr;
    targetText = text;
}

// UpdateText multiplies the label's current size, so a second run would compound: scale 0.5 takes
// 40 to 20, then to 10. Disabling afterwards marks the work as done.
void TranslationFontSize::OnFirstFrame() {
    UpdateText();
    SetEnabled(false);
}

void TranslationFontSize::UpdateText() {
    auto* label = targetText.get();
    if (!hasTextComponent || !label) return;
    // With scale 0.75 and size 30 this gives 22.5, stored as 22. The limits are applied before the
    // cast because converting an out-of-range double to int is undefined; the negated test also
    // turns NaN into 0.
    double size = static_cast<double>(scale) * label->fontSize();
    // The integer part, kept within the range of a font size.
    if (!(size > 0)) size = 0;
    if (size > 100000) size = 100000;
    label->SetFontSize(static_cast<int>(size));
}

// ---------------------------------------------------------------------------------------------
// TranslationSwapperDatabase

std::unique_ptr<TranslationSwapperDatabase> TranslationSwapperDatabase::_instance;

TranslationSwapperDatabase& TranslationSwapperDatabase::instance() {
    if (!_instance) {
        // The object is stored before loading, so a missing or malformed asset leaves an empty
        // database and is not read again on later calls.
        _instance = std::make_unique<TranslationSwapperDatabase>();
        constexpr const char* kPath = "Common/TranslationSwapperDatabase";
        if (platform::Resources::Exists(kPath)) {
            if (auto json = platform::Resources::LoadJson(kPath); json && json->is_object()) {
                auto it = json->find("data_");
                if (it != json->end() && it->is_array()) {
                    for (const auto& entry : *it) {
                        if (!entry.is_object()) continue;
                        auto key = entry.find("key");
                        auto font = entry.find("font");
                        // An incomplete entry is skipped on its own; the rest of the array still
                        // loads.
                        if (key == entry.end() || font == entry.end() || !key->is_string() || !font->is_string()) continue;
                        _instance->data_.push_back({key->get<std::string>(), font->get<std::string>()});
                    }
                }
            }
        }
        _instance->Sort();
    }
    return *_instance;
}

void TranslationSwapperDatabase::Sort() {
    // When a key occurs twice in data_, the later entry wins in dict.
    for (const auto& entry : data_) dict[entry.key] = entry;
}

// One step only: with A mapped to B and B to C, asking for A answers B.
std::string TranslationSwapperDatabase::GetSwappedFont(const std::string& key) {
    const auto& dict = instance().dict;
    auto it = dict.find(key);
    return it == dict.end() ? key : it->second.font;
}
