/*
 * Fills UI components from the JSON fields of a template, through one loader registered per
 * component type under a name. A loader either seeds a local from the component's getter and calls
 * the setter when the read succeeds, or hands a public member straight to the template context, so
 * a component's present values act as the defaults. Colour lists, colour groups, margin listeners
 * and spline nodes are parsed by hand from raw JSON, and a wrongly shaped value there is reported
 * through Fail. Types derived from an engine component run the engine's own loader first and then
 * read their extra fields.
 */
#include "ui_toolkit/ui_shapes_components.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/resources/component_registry.h"
#include "platform/ui/ratio_fitter.h"
#include "platform/ui/shadow.h"
#include "ui_toolkit/bezier_spline.h"
#include "ui_toolkit/device_margin.h"
#include "ui_toolkit/layout_groups.h"
#include "ui_toolkit/sdf_image.h"
#include "ui_toolkit/ui_palette.h"
#include "ui_toolkit/ui_shapes.h"
#include "ui_toolkit/ui_shapes_copiers.h"

using platform::Color;
using platform::ComponentRegistry;
using platform::Json;
using platform::TemplateContext;
using platform::Vector2;
using platform::Vector3;

namespace {

// Accepts exactly three or four numbers and gives a missing alpha the value 1, so [1, 0.5, 0]
// becomes (1, 0.5, 0, 1). Every entry is checked before `out` is written, so a false return leaves
// the caller's colour as it was. Values are not limited to 0..1 here.
bool JsonColor(const Json& j, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (const auto& v : j) {
        if (!v.is_number()) return false;
    }
    out = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
    return true;
}

// Takes exactly three numbers, with no default for a missing one. Like JsonColor it leaves `out`
// alone on failure and reports nothing itself; the caller words the message.
bool JsonVec3(const Json& j, Vector3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const auto& v : j) {
        if (!v.is_number()) return false;
    }
    out = Vector3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    return true;
}

// A false return has two meanings: the key is absent, which is no error and keeps the old list, or
// the value is malformed, in which case Fail has been called. An empty list is valid and clears
// `out`.
bool ReadColorList(TemplateContext& f, const char* key, std::vector<Color>& out) {
    if (!f.fields().contains(key)) return false;
    const Json& list = f.fields()[key];
    if (!list.is_array()) {
        f.Fail(std::string("\"") + key + "\" must be a list of colours");
        return false;
    }
    // Clearing happens once the value is known to be a list. A bad entry further on leaves the
    // colours parsed before it: with [good, good, bad], `out` ends up with two.
    out.clear();
    for (const auto& entry : list) {
        Color c;
        if (!JsonColor(entry, c)) {
            f.Fail(std::string("\"") + key + "\" holds an entry that is not a colour");
            return false;
        }
        out.push_back(c);
    }
    return true;
}

// The engine's loader of a base type, applied to a derived component.
void BaseLoader(const char* name, platform::Component& c, TemplateContext& f) {
    // The lookup runs when a component is loaded, not when its type is registered, so the base
    // type may be registered later as long as it is there before the first load. With no loader
    // under that name, or an empty one, the base fields are skipped without a failure.
    if (const auto* loader = ComponentRegistry::FindLoader(name); loader && *loader) (*loader)(c, f);
}

// Shared by the two drawn shapes, whose loaders call it before reading their own fields. The
// colour goes through SetColor, and only when the template gave one.
void ReadGraphicBasics(platform::ui::Graphic& g, TemplateContext& f) {
    Color c = g.color();
    if (f.ReadColor("color", c)) g.SetColor(c);
    bool raycastTarget = g.raycastTarget;
    if (f.Read("raycastTarget", raycastTarget)) g.raycastTarget = raycastTarget;
    f.Read("maskable", g.maskable);
}

// Both keys are optional, and a missing one leaves that field of the listener at its default.
// False covers a value of the wrong type and a path that finds no object. `out` may by then hold
// the rect already, so the caller must drop the listener on failure.
bool ReadListener(TemplateContext& f, const Json& j, DeviceMargin::Listener& out) {
    if (!j.is_object()) return false;
    if (j.contains("rect")) {
        if (!j["rect"].is_string()) return false;
        platform::SceneObject* o = f.Find(j["rect"].get<std::string>());
        if (!o) return false;
        out.rect = o->GetComponent<platform::ui::RectTransform>();
    }
    if (j.contains("constraints")) {
        if (!j["constraints"].is_number_integer()) return false;
        out.constraints = j["constraints"].get<int>();
    }
    return true;
}

}  // namespace

namespace {

// One colour group: "color" (3 or 4 numbers), "elements" (paths of graphics) and "shadows"
// (paths of shadows), read from `json`; `where` prefixes the field names in a failure.
bool ReadColorGroup(platform::TemplateContext& f, const platform::Json& json, const std::string& where,
                    UIColorGroup::ColorGroup& out) {
    // Adds the opening quote while `why` carries the closing one, so that prefix and key end up
    // inside one pair: "colorGroups[2]." and "color" give "colorGroups[2].color" must hold 3 or 4
    // numbers. It returns false so that a caller can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        f.Fail("\"" + where + why);
        return false;
    };
    if (json.contains("color")) {
        const platform::Json& c = json["color"];
        if (!c.is_array() || (c.size() != 3 && c.size() != 4)) return fail("color\" must hold 3 or 4 numbers");
        // Alpha starts at 1, so a colour of three numbers is opaque. The values collect here
        // first, and out.color changes only after all of them have proved to be numbers.
        float v[4] = {0, 0, 0, 1};
        for (std::size_t k = 0; k < c.size(); ++k) {
            if (!c[k].is_number()) return fail("color\" must hold 3 or 4 numbers");
            v[k] = c[k].get<float>();
        }
        out.color = {v[0], v[1], v[2], v[3]};
    }
    // Both keys hold the same kind of path list and share the checks. Found components are
    // appended to `out` in list order.
    for (const char* key : {"elements", "shadows"}) {
        if (!json.contains(key)) continue;
        const platform::Json& paths = json[key];
        if (!paths.is_array()) return fail(std::string(key) + "\" must be a list of object paths");
        for (const auto& p : paths) {
            if (!p.is_string()) return fail(std::string(key) + "\" must be a list of object paths");
            // Paths are resolved during loading, so the named object must already exist at this
            // point. An unknown path fails the whole group instead of being skipped.
            platform::SceneObject* o = f.Find(p.get<std::string>());
            if (!o) return fail(std::string(key) + "\" names no object \"" + p.get<std::string>() + "\"");
            // The first letter of the key picks the target list. This works because "elements" is
            // the only key in the loop that starts with 'e'; another key added to the loop needs
            // this test changed too.
            if (key[0] == 'e') out.elements.emplace_back(o->GetComponent<platform::ui::Graphic>());
            else out.shadows.emplace_back(o->GetComponent<platform::ui::Shadow>());
        }
    }
    return true;
}

}  // namespace

void RegisterUIShapesComponents() {
    // The copiers are registered along with the loaders, so a caller needs just this one function
    // for both loading and pooled copying.
    RegisterUIShapesCopiers();
    ComponentRegistry::Register<UICircle>("UICircle", [](UICircle& c, TemplateContext& f) {
        ReadGraphicBasics(c, f);
        int i = c.resolution();
        if (f.Read("resolution", i)) c.SetResolution(i);
        float v = c.fillAmount();
        if (f.Read("fillAmount", v)) c.SetFillAmount(v);
        // `v` still holds the fill amount, so it is seeded again from the border size before being
        // reused.
        v = c.borderSize();
        if (f.Read("borderSize", v)) c.SetBorderSize(v);
        auto mode = c.shapeFillMode();
        if (f.ReadEnum("shapeFillMode", mode, {{"Simple", UICircle::ShapeFillMode::Simple}, {"Border", UICircle::ShapeFillMode::Border}}))
            c.SetShapeFillMode(mode);
        auto tex = c.textureFillMode();
        if (f.ReadEnum("textureFillMode", tex,
                     {{"Fill", UICircle::TextureFillMode::Fill}, {"Segment", UICircle::TextureFillMode::Segment}}))
            c.SetTextureFillMode(tex);
    });
    ComponentRegistry::Register<UIRoundedRect>("UIRoundedRect", [](UIRoundedRect& r, TemplateContext& f) {
        ReadGraphicBasics(r, f);
        std::vector<float> radii;
        // The setter clamps against the rect's size at this moment, so the rect must be sized
        // before this loader runs. In a rect of 100 by 40 a radius of 30 becomes 20, while in a
        // rect of zero size it would become 0. A list of three leaves the bottom-right corner
        // unchanged.
        if (f.Read("cornerRadii", radii)) r.SetCornerRadii(radii);
        int i = r.cornerResolution();
        if (f.Read("cornerResolution", i)) r.SetCornerResolution(i);
        float v = r.borderSize();
        if (f.Read("borderSize", v)) r.SetBorderSize(v);
        auto mode = r.shapeFillMode();
        if (f.ReadEnum("shapeFillMode", mode,
                     {{"Simple", UIRoundedRect::ShapeFillMode::Simple}, {"Border", UIRoundedRect::ShapeFillMode::Border}}))
            r.SetShapeFillMode(mode);
    });
    ComponentRegistry::Register<UICappedBar>("UICappedBar", [](UICappedBar& b, TemplateContext& f) {
        f.ReadEnum("axis", b.axis,
                 {{"Flexible", UICappedBar::Axis::Flexible}, {"Horizontal", UICappedBar::Axis::Horizontal},
                  {"Vertical", UICappedBar::Axis::Vertical}});
        f.ReadComponent("cap1", b.cap1);
        f.ReadComponent("fill", b.fill);
        f.ReadComponent("cap2", b.cap2);
    });
    ComponentRegistry::Register<ImageColourCycle>("ImageColourCycle", [](ImageColourCycle& c, TemplateContext& f) {
        f.ReadColor("colorStart", c.colorStart);
        f.ReadColor("colorEnd", c.colorEnd);
        f.Read("duration", c.duration);
        f.Read("applyAlpha", c.applyAlpha);
    });
    // One loader serves both effects below, which works because an Outline can be passed as a
    // Shadow reference. A field added here is therefore read for both.
    const auto readShadow = [](platform::ui::Shadow& s, TemplateContext& f) {
        Color c = s.effectColor();
        if (f.ReadColor("effectColor", c)) s.SetEffectColor(c);
        Vector2 d = s.effectDistance();
        if (f.Read("effectDistance", d)) s.SetEffectDistance(d);
        f.Read("useGraphicAlpha", s.useGraphicAlpha);
    };
    ComponentRegistry::Register<platform::ui::Shadow>("Shadow", readShadow);
    ComponentRegistry::Register<platform::ui::Outline>("Outline", readShadow);
    ComponentRegistry::Register<UIColorGroup>("UIColorGroup", [](UIColorGroup& g, TemplateContext& f) {
        // The group's fields sit directly on the component, so the prefix is empty and a failure
        // names plain "color". The result can be ignored because ReadColorGroup has already
        // reported the failure.
        ReadColorGroup(f, f.fields(), "", g.colorGroup);
    });
    ComponentRegistry::Register<UIColorGroupSet>("UIColorGroupSet", [](UIColorGroupSet& s, TemplateContext& f) {
        if (!f.fields().contains("colorGroups")) return;
        const Json& list = f.fields()["colorGroups"];
        // Fail returns nothing, so returning its call reports the error and leaves the loader at
        // once; the list loaders below do the same.
        if (!list.is_array()) return f.Fail("\"colorGroups\" must be a list of colour groups");
        s.colorGroups.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_object()) return f.Fail("each of \"colorGroups\" must be an object");
            UIColorGroup::ColorGroup group;
            // Each group is built in a local and stored only when complete, so a failure keeps the
            // groups before it and drops the broken one. The index in the message counts from
            // zero: the third group is "colorGroups[2].".
            if (!ReadColorGroup(f, list[i], "colorGroups[" + std::to_string(i) + "].", group)) return;
            s.colorGroups.push_back(std::move(group));
        }
    });
    ComponentRegistry::Register<UIPaletteGraphic>("UIPaletteGraphic", [](UIPaletteGraphic& g, TemplateContext& f) {
        f.Read("key", g.key);
        f.Read("paletteID", g.paletteID);
        f.Read("keyID", g.keyID);
    });
    ComponentRegistry::Register<DeviceMargin>("DeviceMargin", [](DeviceMargin& m, TemplateContext& f) {
        f.Read("ignoreBannerAdMargins", m.ignoreBannerAdMargins);
        f.ReadComponent("background", m.background);
        if (f.fields().contains("listeners")) {
            const Json& list = f.fields()["listeners"];
            if (!list.is_array()) return f.Fail("\"listeners\" must be a list");
            for (const auto& j : list) {
                // Every entry gets a listener of its own, held by shared pointer, and it joins the
                // list only after it has been read in full.
                auto l = std::make_shared<DeviceMargin::Listener>();
                if (!ReadListener(f, j, *l)) return f.Fail("a listener needs a \"rect\" path and integer \"constraints\"");
                m.listeners.push_back(std::move(l));
            }
        }
    });
    ComponentRegistry::Register<DeviceMarginElement>("DeviceMarginElement", [](DeviceMarginElement& e, TemplateContext& f) {
        // Writes through e.listener, so the component must already own a listener when its loader
        // runs.
        f.Read("constraints", e.listener->constraints);
    });
    // Registered by name alone: a template can use the type, but no fields are read for it here.
    ComponentRegistry::Register<DeviceOrientation>("DeviceOrientation");
    ComponentRegistry::Register<QuibixCanvasScaler>("QuibixCanvasScaler", [](QuibixCanvasScaler& s, TemplateContext& f) {
        f.Read("referenceResolution", s.referenceResolution);
    });
    ComponentRegistry::Register<DeviceMarginSimulator>("DeviceMarginSimulator");
    ComponentRegistry::Register<DynamicGridLayoutGroup>("DynamicGridLayoutGroup", [](DynamicGridLayoutGroup& g, TemplateContext& f) {
        // The base fields are read first, then those that this type adds.
        BaseLoader("GridLayoutGroup", g, f);
        f.Read("forceExpandWidth", g.forceExpandWidth);
        f.Read("forceExpandHeight", g.forceExpandHeight);
        f.Read("equilateralize", g.equilateralize);
        f.Read("autoResizeCells", g.autoResizeCells);
        f.Read("gridCount", g.gridCount);
        f.ReadEnum("orientationConstraint", g.orientationConstraint,
                 {{"None", DynamicGridLayoutGroup::OrientationConstraint::None},
                  {"Rect", DynamicGridLayoutGroup::OrientationConstraint::Rect},
                  {"Screen", DynamicGridLayoutGroup::OrientationConstraint::Screen}});
    });
    // Unlike DynamicGridLayoutGroup, this type refers to a separate grid component, so no base
    // loader runs and the grid's own fields are not read here.
    ComponentRegistry::Register<DynamicGridLayoutGroupLegacy>(
        "DynamicGridLayoutGroupLegacy", [](DynamicGridLayoutGroupLegacy& g, TemplateContext& f) {
            f.Read("forceExpandWidth", g.forceExpandWidth);
            f.Read("forceExpandHeight", g.forceExpandHeight);
            f.Read("equilateralize", g.equilateralize);
            f.ReadEnum("orientationConstraint", g.orientationConstraint,
                     {{"None", DynamicGridLayoutGroupLegacy::OrientationConstraint::None},
                      {"Rect", DynamicGridLayoutGroupLegacy::OrientationConstraint::Rect},
                      {"Screen", DynamicGridLayoutGroupLegacy::OrientationConstraint::Screen}});
        });
    ComponentRegistry::Register<RadialLayoutGroup>("RadialLayoutGroup", [](RadialLayoutGroup& g, TemplateContext& f) {
        f.Read("arc", g.arc);
        f.Read("offset", g.offset);
        f.Read("alignToDirection", g.alignToDirection);
    });
    ComponentRegistry::Register<IgnoreLayout>("IgnoreLayout");
    ComponentRegistry::Register<AspectRatioScaler>("AspectRatioScaler", [](AspectRatioScaler& s, TemplateContext& f) {
        f.Read("minimumScale", s.minimumScale);
        f.Read("maximumScale", s.maximumScale);
    });
    ComponentRegistry::Register<AspectRatioFitterScaler>("AspectRatioFitterScaler", [](AspectRatioFitterScaler& s, TemplateContext& f) {
        f.Read("minimumScale", s.minimumScale);
        f.Read("maximumScale", s.maximumScale);
    });
    ComponentRegistry::Register<platform::ui::AspectRatioFitter>(
        "AspectRatioFitter", [](platform::ui::AspectRatioFitter& a, TemplateContext& f) {
            using Mode = platform::ui::AspectRatioFitter::AspectMode;
            Mode mode = a.aspectMode();
            if (f.ReadEnum("aspectMode", mode,
                         {{"None", Mode::None}, {"WidthControlsHeight", Mode::WidthControlsHeight},
                          {"HeightControlsWidth", Mode::HeightControlsWidth}, {"FitInParent", Mode::FitInParent},
                          {"EnvelopeParent", Mode::EnvelopeParent}}))
                a.SetAspectMode(mode);
            float ratio = a.aspectRatio();
            if (f.Read("aspectRatio", ratio)) a.SetAspectRatio(ratio);
        });
    ComponentRegistry::Register<SdfImage>("SdfImage", [](SdfImage& i, TemplateContext& f) {
        BaseLoader("Image", i, f);
        f.Read("antiAliasScale", i.antiAliasScale);
        ReadColorList(f, "colors", i.colors);
        f.Read("outlineScale", i.outlineScale);
        f.ReadColor("outlineColor", i.outlineColor);
        ReadColorList(f, "outlineColors", i.outlineColors);
        f.Read("shadowOffset", i.shadowOffset);
        f.ReadColor("shadowColor", i.shadowColor);
        ReadColorList(f, "shadowColors", i.shadowColors);
        f.Read("shadowSpread", i.shadowSpread);
        // The fields above are plain members and a write to them does not notify the graphic, so
        // the mesh has to be marked for rebuilding by hand. This also runs when a colour list has
        // failed.
        i.SetVerticesDirty();
    });
    ComponentRegistry::Register<QuibixBezierSpline>("QuibixBezierSpline", [](QuibixBezierSpline& s, TemplateContext& f) {
        if (f.fields().contains("nodes")) {
            const Json& list = f.fields()["nodes"];
            if (!list.is_array()) return f.Fail("\"nodes\" must be a list");
            s.nodes.clear();
            for (const auto& j : list) {
                QuibixBezierSpline::Node node;
                // Only "position" is required. The chain stops at the first failed test, so the
                // later keys are looked up only on an entry known to be an object.
                bool ok = j.is_object() && j.contains("position") && JsonVec3(j["position"], node.position);
                if (ok && j.contains("ctrlPos")) ok = JsonVec3(j["ctrlPos"], node.ctrlPos);
                // The comma expression stores the roll and then yields true. Without it the
                // assigned value itself would be the result, and a roll of 0 would count as a
                // failure.
                if (ok && j.contains("roll")) ok = j["roll"].is_number() && (node.roll = j["roll"].get<float>(), true);
                if (!ok) return f.Fail("a spline node needs \"position\" (and may have \"ctrlPos\" and \"roll\")");
                s.nodes.push_back(node);
            }
        }
        // Runs once the nodes are in place, and also when the template gives none. The failing
        // returns above skip it.
        s.OnAfterLoad();
    });
    ComponentRegistry::Register<QuibixBezierSplineHandle>("QuibixBezierSplineHandle", [](QuibixBezierSplineHandle& h, TemplateContext& f) {
        f.Read("index", h.index);
    });
    ComponentRegistry::Register<QuibixSplineFollower>("QuibixSplineFollower", [](QuibixSplineFollower& s, TemplateContext& f) {
        f.ReadComponent("spline", s.spline);
        f.Read("speed", s.speed);
        f.Read("wrap", s.wrap);
    });
}
