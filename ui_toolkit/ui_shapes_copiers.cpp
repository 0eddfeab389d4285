// Copiers of the UI shape and layout types, so pooled copies of rows that use them keep their look.
#include "ui_toolkit/ui_shapes_copiers.h"

#include <vector>

#include "foundation/component_copiers.h"
#include "foundation/object_copier.h"
#include "platform/ui/shadow.h"
#include "ui_toolkit/device_margin.h"
#include "ui_toolkit/layout_groups.h"
#include "ui_toolkit/sdf_image.h"
#include "ui_toolkit/ui_palette.h"
#include "ui_toolkit/ui_shapes.h"

// Copiers come in two forms. The form with two parameters copies plain values; the one that also
// takes the Context passes references through Map, because assigning them directly would leave the
// copy pointing at the source's parts.
void RegisterUIShapesCopiers() {
    using Context = ObjectCopier::CopyContext;
    ObjectCopier::Register<UICircle>([](const UICircle& from, UICircle& to) {
        CopyGraphicBasics(from, to);
        to.SetResolution(from.resolution());
        to.SetFillAmount(from.fillAmount());
        to.SetShapeFillMode(from.shapeFillMode());
        to.SetBorderSize(from.borderSize());
        to.SetTextureFillMode(from.textureFillMode());
        // The texture is handed over as a shared pointer, so its pixels are not duplicated.
        to.SetTexture(from.texture());
    });
    ObjectCopier::Register<UIRoundedRect>([](const UIRoundedRect& from, UIRoundedRect& to) {
        CopyGraphicBasics(from, to);
        const auto& r = from.cornerRadii();
        // The setter takes a vector, hence the conversion from the fixed array. It clamps against
        // the target's rect, not the source's, so the target must be sized first: a radius of 20
        // becomes 10 if the target is 60 by 20 at that moment.
        to.SetCornerRadii(std::vector<float>(r.begin(), r.end()));
        to.SetCornerResolution(from.cornerResolution());
        to.SetShapeFillMode(from.shapeFillMode());
        to.SetBorderSize(from.borderSize());
        to.SetTexture(from.texture());
    });
    ObjectCopier::Register<UICappedBar>([](const UICappedBar& from, UICappedBar& to, const Context& c) {
        to.axis = from.axis;
        to.cap1 = c.Map(from.cap1);
        to.fill = c.Map(from.fill);
        to.cap2 = c.Map(from.cap2);
    });
    ObjectCopier::Register<ImageColourCycle>([](const ImageColourCycle& from, ImageColourCycle& to, const Context& c) {
        to.colorStart = from.colorStart;
        to.colorEnd = from.colorEnd;
        to.duration = from.duration;
        to.applyAlpha = from.applyAlpha;
        to.image = c.Map(from.image);
    });
    ObjectCopier::Register<UIPaletteGraphic>([](const UIPaletteGraphic& from, UIPaletteGraphic& to) {
        to.key = from.key;
        to.paletteID = from.paletteID;
        to.keyID = from.keyID;
    });
    // Registered without a function, as there are no fields to carry over.
    ObjectCopier::Register<IgnoreLayout>();
    ObjectCopier::Register<SdfImage>([](const SdfImage& from, SdfImage& to) {
        // Copies the image part first; the lines after it add the fields of SdfImage itself. The
        // colour lists are copied by value, so later changes to one component's lists do not reach
        // the other.
        CopyImage(from, to);
        to.antiAliasScale = from.antiAliasScale;
        to.colors = from.colors;
        to.outlineScale = from.outlineScale;
        to.outlineColor = from.outlineColor;
        to.outlineColors = from.outlineColors;
        to.shadowOffset = from.shadowOffset;
        to.shadowColor = from.shadowColor;
        to.shadowColors = from.shadowColors;
        to.shadowSpread = from.shadowSpread;
        // Needed because the assignments above bypass any setter and so do not ask for a new mesh.
        to.SetVerticesDirty();
    });
    ObjectCopier::Register<UIColorGroup>([](const UIColorGroup& from, UIColorGroup& to, const Context& c) {
        to.colorGroup.color = from.colorGroup.color;
        // Elements and shadows are appended in source order, so the target's lists are expected to
        // start empty; entries already there would stay in front.
        for (const auto& e : from.colorGroup.elements) to.colorGroup.elements.push_back(c.Map(e));
        for (const auto& e : from.colorGroup.shadows) to.colorGroup.shadows.push_back(c.Map(e));
    });
    ObjectCopier::Register<QuibixCanvasScaler>(
        [](const QuibixCanvasScaler& from, QuibixCanvasScaler& to) { to.referenceResolution = from.referenceResolution; });
    ObjectCopier::Register<DeviceMarginSimulator>();
    ObjectCopier::Register<DynamicGridLayoutGroup>([](const DynamicGridLayoutGroup& from, DynamicGridLayoutGroup& to) {
        // Carries over the settings of the underlying grid before the fields that this type adds.
        CopyGridLayoutGroup(from, to);
        to.forceExpandWidth = from.forceExpandWidth;
        to.forceExpandHeight = from.forceExpandHeight;
        to.equilateralize = from.equilateralize;
        to.autoResizeCells = from.autoResizeCells;
        to.gridCount = from.gridCount;
        to.orientationConstraint = from.orientationConstraint;
    });
    ObjectCopier::Register<DynamicGridLayoutGroupLegacy>(
        [](const DynamicGridLayoutGroupLegacy& from, DynamicGridLayoutGroupLegacy& to, const Context& c) {
            to.rectTransform = c.Map(from.rectTransform);
            // The grid is a separate component, so its reference is mapped and its settings are
            // not copied here.
            to.grid = c.Map(from.grid);
            to.forceExpandWidth = from.forceExpandWidth;
            to.forceExpandHeight = from.forceExpandHeight;
            to.equilateralize = from.equilateralize;
            to.orientationConstraint = from.orientationConstraint;
        });
    ObjectCopier::Register<RadialLayoutGroup>([](const RadialLayoutGroup& from, RadialLayoutGroup& to, const Context& c) {
        to.rectTransform = c.Map(from.rectTransform);
        to.arc = from.arc;
        to.offset = from.offset;
        to.alignToDirection = from.alignToDirection;
    });
    ObjectCopier::Register<AspectRatioScaler>([](const AspectRatioScaler& from, AspectRatioScaler& to) {
        // `res` is copied although the template loader has no field for it, so a copy keeps a
        // value set on the source by other means.
        to.res = from.res;
        to.minimumScale = from.minimumScale;
        to.maximumScale = from.maximumScale;
    });
    ObjectCopier::Register<AspectRatioFitterScaler>(
        [](const AspectRatioFitterScaler& from, AspectRatioFitterScaler& to, const Context& c) {
            to.res = from.res;
            to.minimumScale = from.minimumScale;
            to.maximumScale = from.maximumScale;
            // The fitter is a component reference and goes through Map, which is why this copier
            // takes the Context and the one for AspectRatioScaler does not.
            to.fitter = c.Map(from.fitter);
        });
}
