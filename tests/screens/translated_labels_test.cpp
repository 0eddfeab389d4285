// The scenes' translated labels in every shipped language: each text fits the label that shows
// it wherever the English one does (no word cut, no line dropped), at the label's own size or
// at the smallest size best fit allows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "foundation/translation.h"
#include "foundation/translation_text.h"
#include "platform/ui/text_layout.h"
#include "screens_support.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::HorizontalWrapMode;
using platform::ui::TextLayout;
using platform::ui::TextSettings;

// Every packaged text of `code`, from every table folder.
std::map<std::string, std::string> Texts(const std::string& code) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(TR_ASSET_DIR)) {
        if (entry.path().filename() != code + ".json" || entry.path().string().find("/Translation") == std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const auto table = nlohmann::json::parse(s.str(), nullptr, false);
        if (!table.is_object()) continue;
        for (const auto& [key, text] : table.items()) {
            if (text.is_string()) out[key] = text.get<std::string>();
        }
    }
    return out;
}

// Whether `text` fits `label`'s rect as the label would lay it out.
bool Fits(const std::string& text, const platform::ui::Text& label) {
    TextSettings s = TextSettings::Of(label);
    const platform::Rect rect = label.rectTransform()->rect();
    if (s.bestFit) s.fontSize = std::max(1, s.bestFitMin);
    s.bestFit = false;
    s.verticalOverflow = platform::ui::VerticalWrapMode::Overflow;
    const auto layout = TextLayout::Layout(text, s, rect);
    if (layout.brokeWord || layout.width > rect.width + 0.5f) return false;
    return layout.height <= rect.height + 0.5f;  // no line dropped
}

using LabelsTest = screens_test::SceneFixture;

TEST_F(LabelsTest, EveryTranslationFitsItsLabelWhereverEnglishDoes) {
    const auto english = Texts("en");
    for (const char* scene : {"Main", "Showcase"}) {
        Load(scene);
        t.Step(2);
        std::vector<std::pair<const platform::ui::Text*, std::string>> labels;
        for (auto* root : t->roots()) {
            for (auto* tt : root->GetComponentsInChildren<TranslationText>(true)) {
                auto* label = tt->sceneObject().GetComponent<platform::ui::Text>();
                if (label && label->rectTransform() && english.count(tt->key)) labels.emplace_back(label, tt->key);
            }
        }
        ASSERT_FALSE(labels.empty()) << scene;
        for (const char* code : Translation::LANGUAGE_CODES) {
            const auto texts = Texts(code);
            for (const auto& [label, key] : labels) {
                if (!Fits(english.at(key), *label)) continue;  // tight in English already
                auto it = texts.find(key);
                ASSERT_NE(it, texts.end()) << code << ": " << key;
                EXPECT_TRUE(Fits(it->second, *label))
                    << scene << " " << code << ": " << key << " = \"" << it->second << "\" in " << label->rectTransform()->rect().width
                    << "x" << label->rectTransform()->rect().height << " at " << label->fontSize();
            }
        }
    }
}

}  // namespace
