/*
 * Checks DynamicDialog, which binds to a finished object tree once and then refills its header,
 * message, images and buttons on each Show. The fixture builds such a tree by hand, and the tests
 * compare the active flags, texts and sprites of its objects after a Show. Hide takes the index of
 * the chosen option and passes it to the callback. With a popup record, the action of the button
 * or the abort handler runs first, then onClose, then the callback. The last test covers
 * FilledGraphicItem, which hands a list of values to a list of graphics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui_toolkit/dynamic_dialog.h"
#include "ui_toolkit/sdf_image.h"

using platform::SceneObject;

class DynamicDialogTest : public ::testing::Test {
protected:
    // Builds the tree from the root down and creates the DynamicDialog last, because the dialog
    // looks up its parts when it is constructed: anything added later would not be bound. The
    // engine runs with a frame time of 0.25.
    DynamicDialogTest() : test(0.25) {
        // The count is static and may still hold popups from an earlier test.
        PopupDialog::numberOfActivePopups = 0;
        root = test->CreateObject("DialogPopup");
        popup = root->AddComponent<PopupDialog>();
        // This is the result reported when the back key closes the popup. As -1 it matches no
        // button index.
        popup->dismissIdx = -1;
        SceneObject* margins = test->CreateObject("Margins", root);
        SceneObject* dialog = test->CreateObject("Dialog", margins);
        header = test->CreateObject("Header", dialog);
        SceneObject* title = test->CreateObject("Title", header);
        title->SetActive(false);  // found even when inactive
        headerText = title->AddComponent<platform::ui::Text>();
        SceneObject* content = test->CreateObject("Content", dialog);
        message = test->CreateObject("Text", content)->AddComponent<platform::ui::Text>();
        messageField = MakeImageField(content);
        options = test->CreateObject("Options", dialog);
        for (int i = 0; i < 3; ++i) {
            SceneObject* b = test->CreateObject("Button" + std::to_string(i), options);
            b->AddComponent<platform::ui::Button>();
            labels.push_back(test->CreateObject("Label", b)->AddComponent<platform::ui::Text>());
            buttons.push_back(b);
        }
        // The first button alone gets an image field, so the binding test can expect a null entry
        // for the second.
        buttonField = MakeImageField(buttons[0]);
        root->SetActive(false);
        dyn = std::make_unique<DynamicDialog>(root);
    }
    // Destroys the scene while the fixture's members are still alive. Each pass takes the front
    // again because destroying an object changes the list of roots.
    ~DynamicDialogTest() override {
        while (!test->roots().empty()) test->DestroyImmediate(test->roots().front());
    }

    // An image field has one child for plain sprites and one for SDF sprites. Which of them is
    // enabled depends on the image shown.
    SceneObject* MakeImageField(SceneObject* parent) {
        SceneObject* field = test->CreateObject("ImageField", parent);
        test->CreateObject("Image", field)->AddComponent<platform::ui::Image>();
        test->CreateObject("SDF", field)->AddComponent<SdfImage>();
        return field;
    }
    static std::shared_ptr<platform::Sprite> MakeSprite() {
        return platform::Sprite::Create(std::make_shared<platform::Texture2D>(4, 4));
    }

    // Declared first, so it is destroyed last: the dialog and the other members go before the
    // engine that owns the objects.
    platform::testing::TestEngine test;
    SceneObject* root = nullptr;
    PopupDialog* popup = nullptr;
    SceneObject* header = nullptr;
    platform::ui::Text* headerText = nullptr;
    platform::ui::Text* message = nullptr;
    SceneObject* messageField = nullptr;
    SceneObject* options = nullptr;
    std::vector<SceneObject*> buttons;
    std::vector<platform::ui::Text*> labels;
    SceneObject* buttonField = nullptr;
    std::unique_ptr<DynamicDialog> dyn;
    std::vector<std::string> log;
};

TEST_F(DynamicDialogTest, BindsTheTemplateParts) {
    EXPECT_EQ(dyn->popupDialog.get(), popup);
    EXPECT_EQ(dyn->headerTxt.get(), headerText);
    EXPECT_EQ(dyn->buttonBtns.size(), 3u);
    EXPECT_NE(dyn->buttonImgs[0], nullptr);
    EXPECT_EQ(dyn->buttonImgs[1], nullptr);
    EXPECT_FALSE(messageField->activeSelf());  // a new field clears itself
    EXPECT_FALSE(dyn->active());

    // The change affects binding, so it takes a second dialog on the same root to see it: three
    // buttons less one leaves two.
    buttons[2]->SetActive(false);  // a slot switched off in the template is no option
    DynamicDialog second(root);
    EXPECT_EQ(second.buttonBtns.size(), 2u);
}

TEST_F(DynamicDialogTest, HeaderAndOptionsFollowEachShow) {
    // No Hide in this test passes -2, so a callback that did not run would be noticed.
    int result = -2;
    dyn->Show("", "Hello", [&](int r) { result = r; }, {});
    EXPECT_TRUE(dyn->active());
    EXPECT_FALSE(header->activeSelf());
    EXPECT_FALSE(options->activeSelf());
    EXPECT_EQ(message->text(), "Hello");
    dyn->Hide(0);
    EXPECT_EQ(result, 0);

    // The second Show reverses the first: header and options come back and the message goes. Each
    // part is set anew, so nothing hidden earlier stays hidden by accident. Two labels for three
    // slots leave the last button off.
    dyn->Show("Title", "", [&](int r) { result = r; }, {"Yes", "No"});
    EXPECT_TRUE(header->activeSelf());
    EXPECT_EQ(headerText->text(), "Title");
    EXPECT_FALSE(message->sceneObject().activeSelf());
    EXPECT_TRUE(options->activeSelf());
    EXPECT_TRUE(buttons[0]->activeSelf());
    EXPECT_TRUE(buttons[1]->activeSelf());
    EXPECT_FALSE(buttons[2]->activeSelf());
    EXPECT_EQ(labels[1]->text(), "No");
    dyn->Hide(1);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(dyn->active());
}

TEST_F(DynamicDialogTest, AnImageShowsInThePlainOrTheSdfChild) {
    auto sprite = MakeSprite();
    // The flag after the sprite chooses the SDF child, and the plain image is disabled so that the
    // two do not draw over each other.
    dyn->Show("H", "M", sprite, true, nullptr, {});
    EXPECT_TRUE(messageField->activeSelf());
    EXPECT_FALSE(dyn->messageImg->img->enabled());
    EXPECT_TRUE(dyn->messageImg->sdf->enabled());
    EXPECT_EQ(dyn->messageImg->sdf->sprite(), sprite);
    dyn->Hide(0);
    // A null sprite hides the whole field, not just its children.
    dyn->Show("H", "M", nullptr, false, nullptr, {});
    EXPECT_FALSE(messageField->activeSelf());
}

TEST_F(DynamicDialogTest, ARecordRunsTheChosenActionThenOnCloseThenTheCallback) {
    QuibixMessages::Popup record;
    record.head = "Rate us";
    record.body = "Please";
    // Two buttons for a template of three: the third slot has to be hidden.
    record.buttons = std::vector<QuibixMessages::Popup::ButtonInfo>(2);
    (*record.buttons)[0].label = "Sure";
    (*record.buttons)[0].action = [&] { log.push_back("sure"); };
    (*record.buttons)[1].label = "Later";  // no action: counts as an abort
    (*record.buttons)[1].hasImage = true;  // no address: nothing to show
    record.onAbort = [&] { log.push_back("abort"); };
    record.onClose = [&] { log.push_back("close"); };
    // Writes to the same log as the handlers, so one comparison checks both what ran and in which
    // order.
    auto callback = [&](int r) { log.push_back("callback " + std::to_string(r)); };

    dyn->Show(record, callback);
    EXPECT_EQ(headerText->text(), "Rate us");
    EXPECT_EQ(labels[0]->text(), "Sure");
    EXPECT_FALSE(buttons[2]->activeSelf());
    // Button 0 has an action, so that runs and onAbort does not.
    dyn->Hide(0);
    EXPECT_EQ(log, (std::vector<std::string>{"sure", "close", "callback 0"}));

    log.clear();
    dyn->Show(record, callback);
    dyn->Hide(1);
    EXPECT_EQ(log, (std::vector<std::string>{"abort", "close", "callback 1"}));

    log.clear();
    dyn->Show(record, callback);
    platform::Input::service().PressKey(platform::KeyCode::Escape);  // the back key: dismissIdx
    // The key press is handled in the next frame. Its result of -1 selects no button, so the
    // record's onAbort runs, as it does for a button without an action.
    test.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"abort", "close", "callback -1"}));
}

TEST_F(DynamicDialogTest, ARecordWithoutButtonsHidesTheOptionsRow) {
    QuibixMessages::Popup record;
    record.head = "News";
    bool closed = false;
    record.onClose = [&] { closed = true; };
    dyn->Show(record);
    EXPECT_FALSE(options->activeSelf());
    EXPECT_FALSE(messageField->activeSelf());
    // The record has no button list, so index 3 refers to nothing. The dialog must not look it up,
    // and it still runs onClose.
    dyn->Hide(3);
    EXPECT_TRUE(closed);
}

TEST_F(DynamicDialogTest, ARecordShowsItsPackagedSpritesAndFetchesNothingForThem) {
    auto icon = MakeSprite();
    auto buttonSprite = MakeSprite();
    QuibixMessages::Popup record;
    record.head = "Offer";
    // The icon carries a scale of 0.5 and the SDF flag. The checks below find the scale on the SDF
    // child's object.
    record.icon = QuibixMessages::ImageInfo(icon, 0.5f, true);
    record.buttons = std::vector<QuibixMessages::Popup::ButtonInfo>(2);
    (*record.buttons)[0].label = "Take";
    // Both a sprite and an address: the sprite is shown and the address never asked.
    (*record.buttons)[0].image = QuibixMessages::ImageInfo(buttonSprite, false);
    (*record.buttons)[0].image.url = "http://127.0.0.1:9/never.png";
    (*record.buttons)[0].hasImage = true;
    (*record.buttons)[1].label = "No";
    // The image cache is reached through a static call and may hold fetches from elsewhere, so the
    // test compares with the count before Show and does not expect 0.
    const std::size_t pendingBefore = QuibixMessages::imageCache().PendingFetchCount();

    dyn->Show(record);
    EXPECT_TRUE(messageField->activeSelf());
    EXPECT_EQ(dyn->messageImg->sdf->sprite(), icon);
    EXPECT_TRUE(dyn->messageImg->sdf->enabled());
    EXPECT_FALSE(dyn->messageImg->img->enabled());
    EXPECT_FLOAT_EQ(dyn->messageImg->sdf->sceneObject().localScale().x, 0.5f);
    EXPECT_TRUE(buttonField->activeSelf());
    EXPECT_EQ(dyn->buttonImgs[0]->img->sprite(), buttonSprite);
    EXPECT_TRUE(dyn->buttonImgs[0]->img->enabled());
    EXPECT_EQ(QuibixMessages::imageCache().PendingFetchCount(), pendingBefore);
    dyn->Hide(1);

    // The next record without images clears both fields again.
    QuibixMessages::Popup plain;
    plain.buttons = std::vector<QuibixMessages::Popup::ButtonInfo>(1);
    (*plain.buttons)[0].label = "Ok";
    // The same dialog is used again, so the sprites of the last record would remain visible if
    // Show dealt only with images that are present.
    dyn->Show(plain);
    EXPECT_FALSE(messageField->activeSelf());
    EXPECT_FALSE(buttonField->activeSelf());
}

TEST(FilledGraphicItemTest, FillsGraphicsInOrderAndIgnoresExtraContent) {
    platform::testing::TestEngine test;
    SceneObject* row = test->CreateObject("row");
    auto* a = test->CreateObject("a", row)->AddComponent<platform::ui::Text>();
    auto* b = test->CreateObject("b", row)->AddComponent<platform::ui::Text>();
    FilledGraphicItem item(row);
    item.AddGraphic(a);
    item.AddGraphic(b);
    // Values go to graphics by position and the third has no graphic to go to. std::any keeps the
    // exact type, and a bare literal would be stored as const char*, hence the explicit
    // std::string.
    item.FillGraphics({std::any(std::string("one")), std::any(std::string("two")), std::any(std::string("three"))});
    EXPECT_EQ(a->text(), "one");
    EXPECT_EQ(b->text(), "two");
    item.SetActive(false);
    EXPECT_FALSE(item.active());
    EXPECT_EQ(item.transform(), row);
}
