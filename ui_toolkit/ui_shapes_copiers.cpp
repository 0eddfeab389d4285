// Copiers of the UI shape types, so pooled copies of rows that use them keep their look.
#include "ui_toolkit/ui_shapes_copiers.h"

#include <vector>

#include "foundation/component_copiers.h"
#include "foundation/object_copier.h"
#include "ui_toolkit/layout_groups.h"
#include "ui_toolkit/ui_palette.h"
#include "ui_toolkit/ui_shapes.h"

void RegisterUIShapesCopiers() {
    using Context = ObjectCopier::CopyContext;
    ObjectCopier::Register<UICircle>([](const UICircle& from, UICircle& to) {
        CopyGraphicBasics(from, to);
        to.SetResolution(from.resolution());
        to.SetFillAmount(from.fillAmount());
        to.SetShapeFillMode(from.shapeFillMode());
        to.SetBorderSize(from.borderSize());
        to.SetTextureFillMode(from.textureFillMode());
        to.SetTexture(from.texture());
    });
    ObjectCopier::Register<UIRoundedRect>([](const UIRoundedRect& from, UIRoundedRect& to) {
        CopyGraphicBasics(from, to);
        const auto& r = from.cornerRadii();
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
    ObjectCopier::Register<IgnoreLayout>();
}
