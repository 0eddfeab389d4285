// DynamicDialog: fills a generic popup template at run time (header, message, optional plain
// or signed-distance-field image, up to as many option buttons as the template holds, each with
// an optional image) and opens its PopupDialog; the chosen option comes back as the result. It
// fills from plain texts or from a QuibixMessages::Popup record, whose texts are translated and
// whose images may be fetched through the shared image cache.
// FilledGraphicItem: a list row of a root and ordered graphics filled from content values.
//
// Depends on: ui_toolkit (popup dialog, SDF image), foundation (translation, extensions),
// services (messages, download cache), platform ui.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object_ref.h"
#include "platform/core/object_storage.h"
#include "services/quibix_messages.h"
#include "ui_toolkit/popup_dialog.h"

namespace platform {
class SceneObject;
class Sprite;
namespace ui {
class Button;
class Graphic;
class Image;
class Text;
}  // namespace ui
}  // namespace platform

class DynamicDialog {
public:
    using ResultCallback = std::function<void(int)>;

    // Fields of dialogs built again and again reuse their memory.
    class ImageField : public platform::InRecycledStorage {
    public:
        // `root` may be null: the field then ignores every request.
        explicit ImageField(platform::SceneObject* root);
        void Set(std::shared_ptr<platform::Sprite> sprite, float scale, bool isSdf);
        void Clear();

        platform::Ref<platform::SceneObject> obj;
        platform::Ref<platform::ui::Image> img;
        platform::Ref<platform::ui::Image> sdf;
        bool hasRoot = false;
    };

    explicit DynamicDialog(platform::SceneObject* xForm);

    void Show(const std::string& header, const std::string& message, std::shared_ptr<platform::Sprite> image, bool sdf,
              ResultCallback result, const std::vector<std::string>& options);
    void Show(const std::string& header, const std::string& message, ResultCallback result,
              const std::vector<std::string>& options);
    void Show(const QuibixMessages::Popup& popup, ResultCallback onClosedCallback = {});
    void Hide(int result);
    bool active() const;

    platform::Ref<PopupDialog> popupDialog;
    platform::Ref<platform::ui::Text> messageText;
    platform::Ref<platform::ui::Text> headerTxt;
    std::unique_ptr<ImageField> messageImg;
    platform::Ref<platform::SceneObject> headerObj;
    // The lists take recycled storage, like the fields.
    template <typename T>
    using List = std::vector<T, platform::ObjectStorageAllocator<T>>;
    List<platform::Ref<platform::SceneObject>> buttonObjs;
    List<platform::Ref<platform::ui::Text>> buttonTxts;
    List<platform::Ref<platform::ui::Button>> buttonBtns;
    List<std::unique_ptr<ImageField>> buttonImgs;  // null where a button has no image field

private:
    void Fill(const std::string& header, const std::string& message, const std::vector<std::string>& options);
    // Shows the image named by `info` in `field`: fetched when it has an address, else its
    // packaged sprite, else cleared.
    void ShowImage(ImageField& field, const QuibixMessages::ImageInfo& info, float scale);
    // Counts shows, so an image that arrives after the dialog was filled again is dropped.
    std::shared_ptr<int> generation_ = std::allocate_shared<int>(platform::ObjectStorageAllocator<int>(), 0);
};

class FilledGraphicItem {
public:
    explicit FilledGraphicItem(platform::SceneObject* root);
    virtual ~FilledGraphicItem() = default;

    void AddGraphic(platform::ui::Graphic* graphic);
    // Graphic i receives content[i]; content beyond the graphics is ignored.
    virtual void FillGraphics(const std::vector<std::any>& content);
    void SetActive(bool on);
    platform::SceneObject* transform() const { return root.get(); }
    bool active() const;

    platform::Ref<platform::SceneObject> root;
    std::vector<platform::Ref<platform::ui::Graphic>> graphics;
};
