// Translated labels: TranslationText fills the text label on its object from a translation key
// and refills it whenever a remote patch changes the table; TranslationFontSize scales its
// label's font size once when the language is not English; TranslationSwapperDatabase maps a
// font to the font used in its place (the packaged data asset "Common/TranslationSwapperDatabase").
// Depends on: foundation (Translation, Global, unicode case), platform (core, ui text, resources).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"

namespace platform::ui {
class Text;
}

class TranslationText : public platform::Component {
public:
    enum class TextCase : std::int32_t { None = 0, Upper = 1, Lower = 2 };

    platform::Ref<platform::ui::Text> targetText;
    bool hasTextComponent = false;
    std::string key;
    TextCase textCase = TextCase::None;

    void OnCreate() override;
    // Subscribes to Translation::onUpdateTranslationTable (enabling does not refresh the label).
    void OnEnabled() override;
    void OnDisabled() override;
    // Fills the label now when the application object exists; otherwise retries every 0.1 s
    // of real time until it does.
    void OnFirstFrame() override;

    void UpdateText();
    platform::Routine KeepTryingToUpdateText();

private:
    platform::Event<>::Token subscription_ = 0;
};

class TranslationFontSize : public platform::Component {
public:
    platform::Ref<platform::ui::Text> targetText;
    bool hasTextComponent = false;
    float scale = 1;

    // English: the component disables itself and does nothing, ever.
    void OnCreate() override;
    // Scales once, then disables itself.
    void OnFirstFrame() override;
    void UpdateText();
};

// A font and the font shown in its place (fonts are named as the UI text names them).
struct TranslationSwapperData {
    std::string key;
    std::string font;
};

class TranslationSwapperDatabase {
public:
    TranslationSwapperDatabase() = default;

    // The packaged asset, loaded and sorted on first use (an empty database when it is missing).
    static TranslationSwapperDatabase& instance();
    void Sort();
    // The font shown in place of `key`; `key` itself when there is none.
    static std::string GetSwappedFont(const std::string& key);

    std::vector<TranslationSwapperData> data_;
    std::map<std::string, TranslationSwapperData> dict;

    static void ResetForTests() { _instance.reset(); }

private:
    static std::unique_ptr<TranslationSwapperDatabase> _instance;
};

// Registers "TranslationText" (fields key, textCase) and "TranslationFontSize" (field scale).
void RegisterTranslationComponents();
