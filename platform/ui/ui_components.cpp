/*
 * Connects the names of UI components in templates to the C++ types and to the code that fills
 * them from the template's keys. RegisterUIComponents registers one reader for each type, and the
 * helpers above it read the keys that related components share. Plain fields are passed to the
 * TemplateContext directly. Properties behind setters are read into a local first, and the setter
 * is called only when the read reports a value. Keys and enum names are spelled out as strings, so
 * renaming a C++ member does not change the template format.
 */
#include "platform/ui/ui_components.h"

#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace platform::ui {
namespace {

void ReadGraphic(Graphic& g, TemplateContext& f) {
    // The local starts from the current colour and goes through SetColor only if the key was read,
    // so a template without the key leaves the graphic as it was built.
    Color c = g.color();
    if (f.ReadColor("color", c)) g.SetColor(c);
    bool raycastTarget = g.raycastTarget;
    if (f.Read("raycastTarget", raycastTarget)) g.raycastTarget = raycastTarget;
    f.Read("maskable", g.maskable);
}

void ReadSelectable(Selectable& s, TemplateContext& f) {
    bool flag = s.interactable();
    if (f.Read("interactable", flag)) s.SetInteractable(flag);
    // The table is the full list of names offered to ReadEnum; a new mode has to be added here
    // before templates can use it.
    f.ReadEnum("navigation", s.navigation.mode,
             {{"None", Navigation::Mode::None}, {"Horizontal", Navigation::Mode::Horizontal},
              {"Vertical", Navigation::Mode::Vertical}, {"Automatic", Navigation::Mode::Automatic},
              {"Explicit", Navigation::Mode::Explicit}});
    // The four neighbours are read whatever the mode is, so their presence does not depend on
    // "Explicit" being chosen.
    f.ReadComponent("selectOnUp", s.navigation.selectOnUp);
    f.ReadComponent("selectOnDown", s.navigation.selectOnDown);
    f.ReadComponent("selectOnLeft", s.navigation.selectOnLeft);
    f.ReadComponent("selectOnRight", s.navigation.selectOnRight);
    f.ReadComponent("targetGraphic", s.targetGraphic);
    f.ReadColor("normalColor", s.colors.normalColor);
    f.ReadColor("highlightedColor", s.colors.highlightedColor);
    f.ReadColor("pressedColor", s.colors.pressedColor);
    f.ReadColor("selectedColor", s.colors.selectedColor);
    f.ReadColor("disabledColor", s.colors.disabledColor);
}

void ReadLayoutGroup(LayoutGroup& g, TemplateContext& f) {
    std::vector<float> pad;
    if (f.Read("padding", pad)) {  // left, right, top, bottom
        // The count is checked before indexing, because the four reads below would otherwise run
        // past a shorter list. On failure the function returns with the padding unchanged and does
        // not read childAlignment, though a caller such as ReadHV goes on with its own keys.
        if (pad.size() != 4) {
            f.Fail("\"padding\" must hold 4 numbers: left, right, top, bottom");
            return;
        }
        // The casts drop the fraction: 7.9 becomes 7 and -7.9 becomes -7.
        g.padding = {static_cast<int>(pad[0]), static_cast<int>(pad[1]), static_cast<int>(pad[2]), static_cast<int>(pad[3])};
    }
    f.ReadEnum("childAlignment", g.childAlignment,
             {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
              {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
              {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
              {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
              {"LowerRight", TextAnchor::LowerRight}});
    // padding and childAlignment are written straight into the fields, with no setter to report
    // the change, so the group is marked dirty by hand.
    g.SetDirty();
}

void ReadHV(HorizontalOrVerticalLayoutGroup& g, TemplateContext& f) {
    // The shared keys come first; those below exist only on horizontal and vertical groups, which
    // is why the grid calls ReadLayoutGroup itself.
    ReadLayoutGroup(g, f);
    f.Read("spacing", g.spacing);
    f.Read("childForceExpandWidth", g.childForceExpandWidth);
    f.Read("childForceExpandHeight", g.childForceExpandHeight);
    f.Read("childControlWidth", g.childControlWidth);
    f.Read("childControlHeight", g.childControlHeight);
    f.Read("reverseArrangement", g.reverseArrangement);
}

}  // namespace

void RegisterUIComponents() {
    ComponentRegistry::Register<RectTransform>("RectTransform", [](RectTransform& rt, TemplateContext& f) {
        // One variable serves all five keys. That works because each setter runs only when its own
        // Read succeeded, so a value read for one key cannot slip into the next property.
        Vector2 v;
        if (f.Read("anchorMin", v)) rt.SetAnchorMin(v);
        if (f.Read("anchorMax", v)) rt.SetAnchorMax(v);
        if (f.Read("pivot", v)) rt.SetPivot(v);
        if (f.Read("sizeDelta", v)) rt.SetSizeDelta(v);
        if (f.Read("anchoredPosition", v)) rt.SetAnchoredPosition(v);
    });
    ComponentRegistry::Register<Canvas>("Canvas", [](Canvas& c, TemplateContext& f) {
        f.ReadEnum("renderMode", c.renderMode,
                 {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay}, {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                  {"WorldSpace", RenderMode::WorldSpace}});
        f.Read("sortingOrder", c.sortingOrder);
        f.Read("overrideSorting", c.overrideSorting);
        f.Read("pixelPerfect", c.pixelPerfect);
        // The scale sits behind an accessor and a setter, so it cannot be handed to Read by
        // reference like the fields above.
        float s = c.scaleFactor();
        if (f.Read("scaleFactor", s)) c.SetScaleFactor(s);
    });
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& s, TemplateContext& f) {
        f.ReadEnum("uiScaleMode", s.uiScaleMode,
                 {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                  {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                  {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}});
        // The same key as on Canvas, but here it fills a field of the scaler instead of calling
        // SetScaleFactor.
        f.Read("scaleFactor", s.scaleFactor);
        f.Read("referenceResolution", s.referenceResolution);
        f.ReadEnum("screenMatchMode", s.screenMatchMode,
                 {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                  {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                  {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
        f.Read("matchWidthOrHeight", s.matchWidthOrHeight);
    });
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, TemplateContext& f) {
        f.Read("alpha", g.alpha);
        f.Read("interactable", g.interactable);
        f.Read("blocksRaycasts", g.blocksRaycasts);
        f.Read("ignoreParentGroups", g.ignoreParentGroups);
    });
    ComponentRegistry::Register<Image>("Image", [](Image& i, TemplateContext& f) {
        // The colour, raycast and mask keys are read first, then those that only an image has.
        ReadGraphic(i, f);
        // Starts from the image's present type, so the variable holds a valid value whether or not
        // the key is there.
        Image::Type type = i.type();
        if (f.ReadEnum("imageType", type,  // "type" names the component itself
                     {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}, {"Tiled", Image::Type::Tiled},
                      {"Filled", Image::Type::Filled}})) {
            i.SetType(type);
        }
        Image::FillMethod method = i.fillMethod();
        if (f.ReadEnum("fillMethod", method,
                     {{"Horizontal", Image::FillMethod::Horizontal}, {"Vertical", Image::FillMethod::Vertical},
                      {"Radial90", Image::FillMethod::Radial90}, {"Radial180", Image::FillMethod::Radial180},
                      {"Radial360", Image::FillMethod::Radial360}})) {
            i.SetFillMethod(method);
        }
        float amount = i.fillAmount();
        if (f.Read("fillAmount", amount)) i.SetFillAmount(amount);
        int origin = i.fillOrigin();
        if (f.Read("fillOrigin", origin)) i.SetFillOrigin(origin);
        bool flag = i.fillClockwise();
        if (f.Read("fillClockwise", flag)) i.SetFillClockwise(flag);
        // flag is loaded again before its second use, so the value of fillClockwise does not carry
        // over into preserveAspect.
        flag = i.preserveAspect();
        if (f.Read("preserveAspect", flag)) i.SetPreserveAspect(flag);
        // "sprite": a packaged image by its resource path.
        std::string sprite;
        // Without the key no file is touched and the image keeps the sprite it has.
        if (f.Read("sprite", sprite)) {
            auto bytes = Resources::LoadBytes(sprite);
            auto texture = std::make_shared<Texture2D>(2, 2);
            // The order of the test matters: bytes is checked before it is dereferenced. Either
            // failure is reported with the path and ends this reader before SetSprite, while the
            // properties read above stay applied.
            if (!bytes || !texture->LoadImage(*bytes)) return f.Fail("\"sprite\" names no readable image: '" + sprite + "'");
            // Must come before the sprite is created, since std::move below may leave texture
            // empty. The resource path becomes the texture's name.
            texture->name = sprite;
            i.SetSprite(Sprite::Create(std::move(texture)));
        }
    });
    // A raw image takes only the keys shared by graphics; it has no "sprite" key here.
    ComponentRegistry::Register<RawImage>("RawImage", [](RawImage& i, TemplateContext& f) { ReadGraphic(i, f); });
    ComponentRegistry::Register<Text>("Text", [](Text& t, TemplateContext& f) {
        ReadGraphic(t, f);
        std::string text;
        // SetText ignores an equal string and otherwise marks mesh and layout dirty, so an empty
        // "text" on a new Text costs nothing.
        if (f.Read("text", text)) t.SetText(text);
        int size = t.fontSize();
        // SetFontSize raises negative sizes to 0: -3 in a template becomes 0.
        if (f.Read("fontSize", size)) t.SetFontSize(size);
        f.Read("font", t.font);
        TextAnchor a = t.alignment();
        if (f.ReadEnum("alignment", a,
                     {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                      {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                      {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                      {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                      {"LowerRight", TextAnchor::LowerRight}})) {
            // SetAlignment marks only the vertices dirty, because alignment moves the glyphs
            // without changing the preferred size.
            t.SetAlignment(a);
        }
    });
    // A button has no keys beyond those shared by selectables.
    ComponentRegistry::Register<Button>("Button", [](Button& b, TemplateContext& f) { ReadSelectable(b, f); });
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup",
                                             [](ToggleGroup& g, TemplateContext& f) { f.Read("allowSwitchOff", g.allowSwitchOff); });
    ComponentRegistry::Register<Toggle>("Toggle", [](Toggle& t, TemplateContext& f) {
        ReadSelectable(t, f);
        f.ReadComponent("graphic", t.graphic);
        bool on = t.isOn();
        // Read before the group and set without notification, so building a toggle from a template
        // does not raise its own onValueChanged.
        if (f.Read("isOn", on)) t.SetIsOnWithoutNotify(on);
        Ref<ToggleGroup> group;
        // Joining comes last because SetGroup looks at isOn. If two active toggles of one group
        // are both marked on, the one that joins later stays on and the earlier one is turned off,
        // which does raise the earlier one's event.
        if (f.ReadComponent("group", group)) t.SetGroup(group.get());
    });
    ComponentRegistry::Register<Slider>("Slider", [](Slider& s, TemplateContext& f) {
        ReadSelectable(s, f);
        f.ReadComponent("fillRect", s.fillRect);
        f.ReadComponent("handleRect", s.handleRect);
        float v = 0;
        // The order counts: the range and the whole-number rule are set before the value, so the
        // value meets the final limits. With maxValue 200 and value 150, setting the value first
        // would meet the maximum the slider had before.
        if (f.Read("minValue", v)) s.SetMinValue(v);
        if (f.Read("maxValue", v)) s.SetMaxValue(v);
        // The starting false is not applied by itself; SetWholeNumbers runs only if the key was
        // read.
        bool whole = false;
        if (f.Read("wholeNumbers", whole)) s.SetWholeNumbers(whole);
        if (f.Read("value", v)) s.SetValueWithoutNotify(v);
    });
    ComponentRegistry::Register<ScrollRect>("ScrollRect", [](ScrollRect& s, TemplateContext& f) {
        // content and viewport refer to other components, so they go through ReadComponent; the
        // remaining keys are plain values. A scroll rect does not take the selectable keys.
        f.ReadComponent("content", s.content);
        f.ReadComponent("viewport", s.viewport);
        f.Read("horizontal", s.horizontal);
        f.Read("vertical", s.vertical);
        f.ReadEnum("movementType", s.movementType,
                 {{"Unrestricted", ScrollRect::MovementType::Unrestricted}, {"Elastic", ScrollRect::MovementType::Elastic},
                  {"Clamped", ScrollRect::MovementType::Clamped}});
        f.Read("elasticity", s.elasticity);
        f.Read("inertia", s.inertia);
        f.Read("decelerationRate", s.decelerationRate);
        f.Read("scrollSensitivity", s.scrollSensitivity);
    });
    ComponentRegistry::Register<Mask>("Mask", [](Mask& m, TemplateContext& f) { f.Read("showMaskGraphic", m.showMaskGraphic); });
    // Registered without a reader: the component can be named in a template but has no keys of its
    // own.
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<LayoutElement>("LayoutElement", [](LayoutElement& e, TemplateContext& f) {
        f.Read("ignoreLayout", e.ignoreLayout);
        // The keys use the short names, while the fields end in Value; likewise "layoutPriority"
        // fills the field priority. Keep the two apart when renaming.
        f.Read("minWidth", e.minWidthValue);
        f.Read("minHeight", e.minHeightValue);
        f.Read("preferredWidth", e.preferredWidthValue);
        f.Read("preferredHeight", e.preferredHeightValue);
        f.Read("flexibleWidth", e.flexibleWidthValue);
        f.Read("flexibleHeight", e.flexibleHeightValue);
        f.Read("layoutPriority", e.priority);
    });
    // ReadHV takes the common base class by reference, so the same function serves both directions
    // and a key added there reaches both.
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", ReadHV);
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup", ReadHV);
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup", [](GridLayoutGroup& g, TemplateContext& f) {
        ReadLayoutGroup(g, f);
        f.Read("cellSize", g.cellSize);
        // The grid has its own spacing, so the key is read here and not through ReadHV.
        f.Read("spacing", g.spacing);
        f.ReadEnum("constraint", g.constraint,
                 {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                  {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                  {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
        // Read whatever the constraint is, so a count may be given in a template that leaves the
        // constraint at "Flexible".
        f.Read("constraintCount", g.constraintCount);
    });
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter", [](ContentSizeFitter& c, TemplateContext& f) {
        // One list serves both axes, which keeps their accepted names the same. auto makes it a
        // std::initializer_list, so the pairs must all have the same type; its elements live as
        // long as the variable and are still valid for both calls.
        auto names = {std::pair{"Unconstrained", ContentSizeFitter::FitMode::Unconstrained},
                      std::pair{"MinSize", ContentSizeFitter::FitMode::MinSize},
                      std::pair{"PreferredSize", ContentSizeFitter::FitMode::PreferredSize}};
        f.ReadEnum("horizontalFit", c.horizontalFit, names);
        f.ReadEnum("verticalFit", c.verticalFit, names);
    });
    ComponentRegistry::Register<EventSystem>("EventSystem", [](EventSystem& e, TemplateContext& f) {
        f.Read("pixelDragThreshold", e.pixelDragThreshold);
        f.Read("sendNavigationEvents", e.sendNavigationEvents);
        // The target is a scene object and not a component, hence ReadObject instead of
        // ReadComponent.
        f.ReadObject("firstSelected", e.firstSelectedGameObject);
    });
}

}  // namespace platform::ui
