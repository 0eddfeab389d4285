/*
 * Checks the components that put translated texts, font sizes and font names on UI objects. Labels
 * are built on a live test engine and fill in as frames are stepped, once an application object
 * exists. A patch is simulated by writing a table into the temporary asset folder, moving the
 * clock past the due time and making one lookup; the update event then rewrites the enabled
 * labels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/translation_text.h"
#include "platform/ui/text.h"
#include "translation_support.h"

namespace {

struct TranslationLabels : TranslationFixture {
    // Shared with the configuration source, which reads it on each request. While it is empty the
    // source answers no configuration; PatchNext fills it in later.
    std::shared_ptr<std::string> address = std::make_shared<std::string>();

    void SetUp() override {
        // The base has to run first: it sets the asset root that Write's files are read from and
        // installs a source without configuration, which would otherwise replace the one set
        // below.
        TranslationFixture::SetUp();
        Write("Common/Translation/en.json", R"({"updatenag.title": "Update available", "greeting": "Hello"})");
        Write("Common/Translation/fr.json", R"({"updatenag.title": "Mise \u00e0 jour"})");
        Write("Patch/list.json", R"({"Tables": ["res:Patch/t"]})");
        Translation::SetPatchSourcesForTests(PatchConfig(address), {});
    }
    // Key and case are set before any frame runs, so the caller must step the engine before
    // reading the returned text.
    platform::ui::Text* Label(const std::string& key, TranslationText::TextCase textCase = TranslationText::TextCase::None) {
        platform::SceneObject* object = t->CreateObject("Label");
        auto* text = object->AddComponent<platform::ui::Text>();
        auto* label = object->AddComponent<TranslationText>();
        label->key = key;
        label->textCase = textCase;
        return text;
    }
    // Makes the next access run a patch that merges `table` (for the current language).
    void PatchNext(const std::string& table) {
        // The file is named after the current language, so Device has to be called before this.
        Write("Patch/t/" + Translation::Language() + ".json", table);
        *address = "res:Patch/list";
        // One second more than the hour that follows a missing configuration, the longest wait
        // used here. The lookup after it starts the patch.
        t.AdvanceUtc(3601);
        Translation::Get("greeting");
        t.Step(4);  // packaged texts arrive in a later frame
    }
};

}  // namespace

TEST_F(TranslationLabels, ALabelShowsItsKeyAndFollowsPatches) {
    t->CreateObject("Global")->AddComponent<Global>();
    Device("fr_FR.UTF-8");
    auto* upper = Label("updatenag.title", TranslationText::TextCase::Upper);
    auto* lower = Label("greeting", TranslationText::TextCase::Lower);
    auto* missing = Label("no.such.key");
    // A value outside the enumeration yields an empty text, not the plain one.
    auto* odd = Label("greeting", static_cast<TranslationText::TextCase>(7));
    auto* disabled = Label("greeting");
    t.Step();
    EXPECT_EQ(upper->text(), "MISE \xC3\x80 JOUR");  // upper case beyond ASCII
    EXPECT_EQ(lower->text(), "hello");              // from the English fallback
    EXPECT_EQ(missing->text(), "no.such.key");
    EXPECT_EQ(odd->text(), "");

    disabled->sceneObject().GetComponent<TranslationText>()->SetEnabled(false);
    PatchNext(R"({"updatenag.title": "Nouvelle version", "greeting": "Salut"})");
    EXPECT_EQ(upper->text(), "NOUVELLE VERSION");  // at once
    EXPECT_EQ(lower->text(), "salut");
    EXPECT_EQ(disabled->text(), "Hello");  // disabled during the patch: keeps its text
    disabled->sceneObject().GetComponent<TranslationText>()->SetEnabled(true);
    EXPECT_EQ(disabled->text(), "Hello");  // enabling does not refresh

    // A patch that changes nothing leaves the labels untouched.
    upper->SetText("set by hand");
    // The table repeats the text merged before, so no update event is raised and the text set by
    // hand survives.
    PatchNext(R"({"updatenag.title": "Nouvelle version"})");
    EXPECT_EQ(upper->text(), "set by hand");
}

TEST_F(TranslationLabels, ALabelMadeBeforeTheApplicationObjectWaitsForIt) {
    auto* label = Label("updatenag.title");
    // Many frames pass without an application object and the label stays empty.
    t.StepSeconds(0.5);
    EXPECT_EQ(label->text(), "");
    t->CreateObject("Global")->AddComponent<Global>();
    t.StepSeconds(0.1);
    EXPECT_EQ(label->text(), "Update available");
}

TEST_F(TranslationLabels, FontSizeScalesOnceAndOnlyOutsideEnglish) {
    struct Case {
        const char* lang;
        int expected;
    };
    for (const Case& c : {Case{"fr_FR", 20}, Case{"en_US", 25}}) {
        Device(c.lang);
        platform::SceneObject* object = t->CreateObject("Title");
        auto* text = object->AddComponent<platform::ui::Text>();
        text->SetFontSize(25);
        auto* scaler = object->AddComponent<TranslationFontSize>();
        scaler->scale = 0.8f;
        // Several frames show that the scale is applied once: 25 * 0.8 is 20, and a second pass
        // would give 16.
        t.Step(3);
        EXPECT_EQ(text->fontSize(), c.expected) << c.lang;
        // The scaler switches itself off in English too, where the size stays 25.
        EXPECT_FALSE(scaler->enabled());
    }
}

TEST_F(TranslationLabels, FontSwapsComeFromThePackagedDatabase) {
    TranslationSwapperDatabase::ResetForTests();
    EXPECT_EQ(TranslationSwapperDatabase::GetSwappedFont("Arial"), "Arial");  // no asset: no swap
    Write("Common/TranslationSwapperDatabase.json",
          R"({"data_": [{"key": "Arial", "font": "NotoSansCJK"}, {"key": 3, "font": "Bad"}]})");
    // The database was already read while the asset was absent, so it is reset to pick up the new
    // file. The entry whose key is a number does not spoil the valid one beside it.
    TranslationSwapperDatabase::ResetForTests();
    EXPECT_EQ(TranslationSwapperDatabase::GetSwappedFont("Arial"), "NotoSansCJK");
    EXPECT_EQ(TranslationSwapperDatabase::GetSwappedFont("Serif"), "Serif");
    TranslationSwapperDatabase::ResetForTests();
}
