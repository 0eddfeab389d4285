/*
 * Binds to the parts of a popup template once, in the constructor, and rewrites them on each show.
 * Every Show goes through Fill, which sets texts and buttons and advances a generation counter,
 * then sets the images, and opens the popup last. Images with an address arrive through a callback
 * that compares the counter it captured with the current one, so Fill has to run before a fetch
 * begins. The button lists run in parallel: index i means the same button in all four, and the
 * same option or record entry.
 */
#include "ui_toolkit/dynamic_dialog.h"

#include <utility>
#include <vector>

#include "foundation/quibix_extensions.h"
#include "foundation/translation.h"
#include "platform/core/scene_object.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using platform::SceneObject;

namespace {

// Whether `object` and every object above it up to `top` (included) is switched on. The popup
// itself is usually inactive while a screen builds its dialog, so activity is judged below it.
bool ActiveBelow(const SceneObject* object, const SceneObject* top) {
    for (const SceneObject* o = object; o; o = o->parent()) {
        // Tested before the comparison with `top`, so a switched-off `top` makes everything under
        // it count as inactive.
        if (!o->activeSelf()) return false;
        if (o == top) return true;
    }
    return true;
}

// A list for a component search that borrows the storage of the last finished search of its
// type; a search begun while another is under way starts with an empty list of its own.
template <typename T>
class SearchList {
public:
    // Moving from spare_ leaves it empty, which is what gives a nested search its own list. spare_
    // is a plain static without a lock, so searches for one type must stay on one thread.
    SearchList() : list_(std::move(spare_)) { list_.clear(); }
    ~SearchList() {
        list_.clear();
        // Only a larger buffer replaces the spare, so after nested searches the biggest one is
        // kept.
        if (list_.capacity() > spare_.capacity()) spare_ = std::move(list_);
    }
    SearchList(const SearchList&) = delete;
    SearchList& operator=(const SearchList&) = delete;
    std::vector<T*>& operator*() { return list_; }

private:
    static inline std::vector<T*> spare_;
    std::vector<T*> list_;
};

// The first text of `root` and its descendants, active ones (below `root`) only unless asked.
platform::ui::Text* FirstText(SceneObject* root, bool includeInactive) {
    if (!root) return nullptr;
    SearchList<platform::ui::Text> texts;
    root->GetComponentsInChildren(*texts, true);
    for (auto* text : *texts) {
        if (includeInactive || ActiveBelow(&text->sceneObject(), root)) return text;
    }
    return nullptr;
}

}  // namespace

// ---- ImageField

DynamicDialog::ImageField::ImageField(SceneObject* root) : hasRoot(root != nullptr) {
    if (!root) return;
    obj = root;
    if (SceneObject* plain = root->Find("Image")) img = plain->GetComponent<platform::ui::Image>();
    if (SceneObject* field = root->Find("SDF")) sdf = field->GetComponent<platform::ui::Image>();
    Clear();
}

void DynamicDialog::ImageField::Set(std::shared_ptr<platform::Sprite> sprite, float scale, bool isSdf) {
    SceneObject* root = obj.get();
    if (!root) return;
    const platform::Vector3 s(scale, scale, scale);
    // Without a sprite the whole field is hidden; the images keep their old sprite until the next
    // Set, but already take the new scale.
    if (!sprite) {
        root->SetActive(false);
        if (auto* i = img.get()) i->sceneObject().SetLocalScale(s);
        if (auto* i = sdf.get()) i->sceneObject().SetLocalScale(s);
        return;
    }
    if (auto* i = img.get()) {
        // Both images receive the sprite but only one is enabled, so plain and distance-field
        // pictures never draw over each other.
        i->SetEnabled(!isSdf);
        i->SetSprite(sprite);
        i->sceneObject().SetLocalScale(s);
    }
    if (auto* i = sdf.get()) {
        i->SetEnabled(isSdf);
        i->SetSprite(sprite);
        i->sceneObject().SetLocalScale(s);
    }
    root->SetActive(true);
}

void DynamicDialog::ImageField::Clear() {
    if (hasRoot) Set(nullptr, 1, true);
}

// ---- DynamicDialog

DynamicDialog::DynamicDialog(SceneObject* xForm) {
    if (!xForm) {
        // A field without a root stands in, so the Show methods can use messageImg without a null
        // check.
        messageImg = std::make_unique<ImageField>(nullptr);
        return;
    }
    popupDialog = xForm->GetComponent<PopupDialog>();
    SceneObject* dialog = xForm->Find("Margins/Dialog");
    if (!dialog) dialog = xForm->Find("Dialog");
    if (!dialog) {
        messageImg = std::make_unique<ImageField>(nullptr);
        return;
    }
    if (SceneObject* header = dialog->Find("Header")) {
        headerObj = header;
        headerTxt = FirstText(header, true);
    }
    if (SceneObject* text = dialog->Find("Content/Text")) messageText = text->GetComponent<platform::ui::Text>();
    messageImg = std::make_unique<ImageField>(dialog->Find("Content/ImageField"));
    if (SceneObject* options = dialog->Find("Options")) {
        SearchList<platform::ui::Button> buttons;
        options->GetComponentsInChildren(*buttons, true);
        for (platform::ui::Button* button : *buttons) {
            SceneObject& object = button->sceneObject();
            // Buttons switched off at this moment are left out for the life of this dialog, and so
            // are all of them if the options row itself is off.
            if (!ActiveBelow(&object, options)) continue;
            buttonObjs.emplace_back(&object);
            buttonTxts.emplace_back(FirstText(&object, false));
            buttonBtns.emplace_back(button);
            SceneObject* field = object.Find("ImageField");
            // A null entry is pushed as well, to keep the lists at equal length.
            buttonImgs.push_back(field ? std::make_unique<ImageField>(field) : nullptr);
        }
    }
}

void DynamicDialog::Fill(const std::string& header, const std::string& message, const std::vector<std::string>& options) {
    // Advancing the counter makes image fetches from earlier shows stale, also when the new
    // content has no image.
    ++*generation_;
    if (SceneObject* h = headerObj.get()) {
        h->SetActive(!header.empty());
        if (auto* t = headerTxt.get()) t->SetText(header);
    }
    if (auto* t = messageText.get()) {
        t->sceneObject().SetActive(!message.empty());
        t->SetText(message);
    }
    if (buttonObjs.empty()) return;
    if (SceneObject* first = buttonObjs.front().get()) {
        // The row is taken to be the first button's parent. With no options it is hidden as a
        // whole, and the buttons under it keep their old state.
        if (SceneObject* row = first->parent()) row->SetActive(!options.empty());
    }
    if (options.empty()) return;
    for (std::size_t i = 0; i < buttonObjs.size(); ++i) {
        // Two options on a three-button template switch on the first two and hide the third;
        // options beyond the template's buttons are dropped.
        const bool used = i < options.size();
        if (used) {
            if (auto* t = buttonTxts[i].get()) t->SetText(options[i]);
        }
        if (SceneObject* b = buttonObjs[i].get()) b->SetActive(used);
        if (buttonImgs[i]) buttonImgs[i]->Clear();
    }
}

void DynamicDialog::Show(const std::string& header, const std::string& message, std::shared_ptr<platform::Sprite> image,
                         bool sdf, ResultCallback result, const std::vector<std::string>& options) {
    Fill(header, message, options);
    messageImg->Set(std::move(image), 1, sdf);
    // Opened last, once the content is in place. Without a popup the result callback is never
    // called.
    if (auto* popup = popupDialog.get()) popup->Show(std::move(result));
}

void DynamicDialog::Show(const std::string& header, const std::string& message, ResultCallback result,
                         const std::vector<std::string>& options) {
    Show(header, message, nullptr, false, std::move(result), options);
}

void DynamicDialog::ShowImage(ImageField& field, const QuibixMessages::ImageInfo& info, float scale) {
    if (info.url.empty()) {
        if (info.image) field.Set(info.image, scale, info.sdf);
        else field.Clear();
        return;
    }
    // The weak pointer tells whether the dialog still exists. `target` is a raw pointer to a field
    // the dialog owns, so it may be used only after the lock succeeds, and `field` must belong to
    // this dialog.
    std::weak_ptr<int> generation = generation_;
    const int shown = *generation_;
    ImageField* target = &field;
    const bool sdf = info.sdf;
    QuibixMessages::imageCache().FetchSprite(info.url, [generation, shown, target, scale, sdf](std::shared_ptr<platform::Sprite> sprite) {
        auto live = generation.lock();
        // The dialog is gone or shows another record by now: the image is no longer wanted.
        if (!live || *live != shown) return;
        // A null sprite from the fetch simply hides the field.
        target->Set(std::move(sprite), scale, sdf);
    });
}

void DynamicDialog::Show(const QuibixMessages::Popup& popup, ResultCallback onClosedCallback) {
    std::vector<std::string> options;
    if (popup.buttons) {
        for (const auto& button : *popup.buttons) options.push_back(Translation::Str(button.label));
    }
    // The record's actions outlive this call: the handler keeps its own copy.
    auto record = std::make_shared<QuibixMessages::Popup>(popup);
    ResultCallback handler = [record, onClosedCallback = std::move(onClosedCallback)](int r) {
        const auto& buttons = record->buttons;
        // With two buttons, result 1 runs the second button's action, while -1 or 2 runs onAbort,
        // as does a button that has no action. onClose and then the caller's callback follow in
        // each case. The handler does not touch the dialog object, so it may run after that is
        // gone.
        if (r >= 0 && buttons && r < static_cast<int>(buttons->size()) && (*buttons)[r].action) {
            (*buttons)[r].action();
        } else if (record->onAbort) {
            record->onAbort();
        }
        if (record->onClose) record->onClose();
        if (onClosedCallback) onClosedCallback(r);
    };

    Fill(popup.GetHead(), popup.GetBody(), options);
    // Hides the previous picture while a new one is being fetched.
    messageImg->Set(nullptr, 1, popup.icon.sdf);
    ShowImage(*messageImg, popup.icon, popup.icon.scale);

    // Options come only from popup.buttons, so a non-empty list proves that it can be dereferenced
    // here.
    if (!options.empty()) {
        const std::size_t n = std::min(popup.buttons->size(), buttonObjs.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto& button = (*popup.buttons)[i];
            if (!buttonImgs[i] || !button.hasImage) continue;
            // A packaged sprite wins over an address: nothing is fetched for it.
            if (button.image.image) buttonImgs[i]->Set(button.image.image, 1, button.image.sdf);
            else ShowImage(*buttonImgs[i], button.image, 1);
        }
    }
    if (auto* dialog = popupDialog.get()) dialog->Show(std::move(handler));
}

void DynamicDialog::Hide(int result) {
    if (auto* popup = popupDialog.get()) popup->DismissWithResult(result);
}

bool DynamicDialog::active() const {
    const PopupDialog* popup = popupDialog.get();
    // Looks at the popup's own switch only, not at whether its parents are active.
    return popup && popup->sceneObject().activeSelf();
}

// ---- FilledGraphicItem

FilledGraphicItem::FilledGraphicItem(SceneObject* rootObject) : root(rootObject) {}

void FilledGraphicItem::AddGraphic(platform::ui::Graphic* graphic) { graphics.emplace_back(graphic); }

void FilledGraphicItem::FillGraphics(const std::vector<std::any>& content) {
    const std::size_t n = std::min(content.size(), graphics.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A missing graphic still uses up its index, so later values stay aligned. With fewer
        // values than graphics, the remaining graphics keep what they showed before.
        if (auto* g = graphics[i].get()) QuibixExtensions::Set(g, content[i]);
    }
}

void FilledGraphicItem::SetActive(bool on) {
    if (SceneObject* r = root.get()) r->SetActive(on);
}

bool FilledGraphicItem::active() const {
    const SceneObject* r = root.get();
    return r && r->activeSelf();
}
