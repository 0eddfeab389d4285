/*
 * Ties the type names used in templates to the component classes and, where a type has settings,
 * to a function that copies the template's fields into the new component. RegisterScreenComponents
 * makes all the entries in one call, and ReadGradient serves the one field that needs its own
 * format. Readers report bad data through TemplateContext::Fail and stop there, so fields read
 * before the fault keep their new values. Types registered by name alone take no fields here.
 */
#include "screens/screen_components.h"

#include <vector>

#include "platform/resources/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "run/object_pool.h"
#include "screens/comic_image_loader.h"
#include "screens/game_screens.h"
#include "screens/item_preview.h"
#include "screens/notification_area.h"
#include "screens/rank_edit_screen.h"
#include "screens/rating_request.h"
#include "screens/banner_system.h"
#include "screens/screen_widgets.h"
#include "screens/tab_bar.h"

using platform::ComponentRegistry;
using platform::TemplateContext;

namespace {

// A gradient written as a list of [time, r, g, b] or [time, r, g, b, a] keys.
void ReadGradient(TemplateContext& f, const char* key, platform::Gradient& out) {
    // A missing key is no error: the gradient keeps the value it had.
    if (!f.fields().contains(key)) return;
    const auto& list = f.fields()[key];
    if (!list.is_array() || list.empty()) return f.Fail(std::string("\"") + key + "\" must be a list of keys");
    std::vector<platform::GradientColorKey> colours;
    std::vector<platform::GradientAlphaKey> alphas;
    for (const auto& k : list) {
        // The length decides how a key is read: [0.5, 1, 0, 0] is opaque red at time 0.5, and a
        // fifth number, as in [0.5, 1, 0, 0, 0.2], sets the alpha to 0.2.
        if (!k.is_array() || (k.size() != 4 && k.size() != 5)) {
            return f.Fail(std::string("a key of \"") + key + "\" holds a time and 3 or 4 colour numbers");
        }
        std::vector<float> v;
        for (const auto& n : k) {
            if (!n.is_number()) return f.Fail(std::string("a key of \"") + key + "\" holds numbers only");
            v.push_back(n.get<float>());
        }
        // Each key is split in two, colour and alpha, both at time v[0]. The colour's own alpha is
        // a fixed 1, since transparency travels in the alpha keys.
        colours.emplace_back(platform::Color(v[1], v[2], v[3], 1), v[0]);
        alphas.push_back({v.size() == 5 ? v[4] : 1.0f, v[0]});
    }
    // Set only after every key has passed the checks, so a bad key leaves the old gradient whole
    // and not half replaced.
    out.SetKeys(std::move(colours), std::move(alphas));
}

}  // namespace

// The strings are the names that templates refer to, so a class can be renamed freely but its
// string only together with the templates that use it. The same holds for the field names in the
// readers.
void RegisterScreenComponents() {
    RegisterItemPreviewComponents();
    ComponentRegistry::Register<UIScreenManager>("UIScreenManager", [](UIScreenManager& m, TemplateContext& f) {
        f.ReadComponent("defaultOpenScreen", m.defaultOpenScreen);
    });
    ComponentRegistry::Register<CharacterSelectScreen>("CharacterSelectScreen");
    ComponentRegistry::Register<MotionComicScreen>("MotionComicScreen", [](MotionComicScreen& s, TemplateContext& f) {
        f.Read("frameDuration", s.frameDuration);
    });
    ComponentRegistry::Register<RocketAsyncImageResourceLoader>(
        "RocketAsyncImageResourceLoader", [](RocketAsyncImageResourceLoader& l, TemplateContext& f) {
            f.Read("OverrideImageName", l.OverrideImageName);
            f.Read("mergeAlphaChannel", l.mergeAlphaChannel);
        });
    ComponentRegistry::Register<MenuScreen>("MenuScreen");
    ComponentRegistry::Register<NotificationArea>("NotificationArea");
    ComponentRegistry::Register<NotificationStub>("NotificationStub");
    ComponentRegistry::Register<RankEditScreen>("RankEditScreen");
    ComponentRegistry::Register<GameScreen>("GameScreen", [](GameScreen& s, TemplateContext& f) {
        ReadGradient(f, "fuelBarGradient", s.fuelBarGradient);
    });
    ComponentRegistry::Register<GameOverScreen>("GameOverScreen");
    // No fields: RatingRequest finds its two dialogs by child name in OnCreate, so the template
    // has to keep those names.
    ComponentRegistry::Register<RatingRequest>("RatingRequest");
    ComponentRegistry::Register<BannerSystem>("BannerSystem", [](BannerSystem& b, TemplateContext& f) {
        f.Read("bannerSequenceDelay", b.bannerSequenceDelay);
    });
    ComponentRegistry::Register<BannerShowcase>("BannerShowcase");
    ComponentRegistry::Register<StarButton>("StarButton", [](StarButton& b, TemplateContext& f) {
        // Paths below the component's own object.
        std::vector<std::string> paths;
        // The order of the list is the order of the ratings: StarButton gives the third path the
        // value 3. Paths that resolved before a bad one stay in the list.
        if (f.Read("stars", paths)) {
            for (const auto& path : paths) {
                platform::SceneObject* star = f.object().Find(path);
                if (!star) return f.Fail("\"stars\" names '" + path + "', which does not exist");
                b.stars.emplace_back(star);
            }
        }
        std::string submit;
        // The key is spelled like the member, and templates must use this same spelling.
        if (f.Read("sumbit", submit)) {
            b.sumbit = f.object().Find(submit);
            if (!b.sumbit) return f.Fail("\"sumbit\" names '" + submit + "', which does not exist");
        }
    });
    ComponentRegistry::Register<UpgradeScreen>("UpgradeScreen");
    ComponentRegistry::Register<CostumeScreen>("CostumeScreen");
    ComponentRegistry::Register<PauseScreen>("PauseScreen");
    ComponentRegistry::Register<SettingsScreen>("SettingsScreen");
    ComponentRegistry::Register<CreditsScreen>("CreditsScreen");
    ComponentRegistry::Register<HighestPoint>("HighestPoint", [](HighestPoint& h, TemplateContext& f) {
        f.ReadColor("highScoreColour", h.highScoreColour);
        f.ReadColor("apexColour", h.apexColour);
        f.Read("textViewportOffset", h.textViewportOffset);
        f.Read("textSize", h.textSize);
    });
    ComponentRegistry::Register<PersistentUIScreen>("PersistentUIScreen");
    // The overlay's coin pool (its templates are set in code).
    if (!ComponentRegistry::Contains("ObjectPool")) ComponentRegistry::Register<ObjectPool>("ObjectPool");
    ComponentRegistry::Register<Fader>("Fader");
    ComponentRegistry::Register<TabBar>("TabBar");
    ComponentRegistry::Register<ColorGraphicGroup>("ColorGraphicGroup", [](ColorGraphicGroup& g, TemplateContext& f) {
        f.ReadColor("color", g.color);
        f.Read("onUpdate", g.onUpdate);
        std::vector<std::string> paths;
        // The colour and the update flag are read before this line because a group without a list
        // ends here. Such a group can still be filled later through AddGraphic.
        if (!f.Read("elements", paths)) return;
        for (const auto& path : paths) {
            platform::SceneObject* object = f.Find(path);
            // An object that exists but carries no graphic fails just like a path that leads
            // nowhere.
            auto* graphic = object ? object->GetComponent<platform::ui::Graphic>() : nullptr;
            if (!graphic) return f.Fail("\"elements\" names '" + path + "', which carries no graphic");
            g.elements.emplace_back(graphic);
        }
    });
    ComponentRegistry::Register<AspectRatioTransformModifier>(
        "AspectRatioTransformModifier", [](AspectRatioTransformModifier& m, TemplateContext& f) {
            using T = AspectRatioTransformModifier::ModifierType;
            // The type picks which from/to pair Apply uses. All the pairs are read whatever the
            // type, so values for an unused pair have no effect.
            f.ReadEnum("modifierType", m.type, {{"Anchors", T::Anchors}, {"Pivot", T::Pivot}, {"LocalScale", T::LocalScale}});
            f.Read("fromAnchorMin", m.fromAnchorMin);
            f.Read("fromAnchorMax", m.fromAnchorMax);
            f.Read("toAnchorMin", m.toAnchorMin);
            f.Read("toAnchorMax", m.toAnchorMax);
            f.Read("fromPivot", m.fromPivot);
            f.Read("toPivot", m.toPivot);
            f.Read("fromLocalScale", m.fromLocalScale);
            f.Read("toLocalScale", m.toLocalScale);
        });
    ComponentRegistry::Register<OnPressAndReleaseHandler>("OnPressAndReleaseHandler");
    ComponentRegistry::Register<ScrollElement>("ScrollElement", [](ScrollElement& e, TemplateContext& f) {
        // The factor that turns the finger's last movement into scroll speed when the touch ends.
        f.Read("velocityScale", e.velocityScale);
    });
    ComponentRegistry::Register<UIMaskCombine>("UIMaskCombine", [](UIMaskCombine& m, TemplateContext& f) {
        std::string path;
        if (!f.Read("mask", path)) return;
        auto bytes = platform::Resources::LoadBytes(path);
        // Held in a local until the image has loaded, so a failure leaves m.mask as it was. The
        // test of bytes comes first because the load dereferences it.
        auto texture = std::make_shared<platform::Texture2D>(2, 2);
        if (!bytes || !texture->LoadImage(*bytes)) return f.Fail("\"mask\" names no readable image: '" + path + "'");
        // UIMaskCombine::OnCreate puts this texture into its material; assigning another one after
        // that would not reach the image.
        m.mask = std::move(texture);
    });
    ComponentRegistry::Register<PopupMessage>("PopupMessage", [](PopupMessage& p, TemplateContext& f) {
        f.Read("dismissIdx", p.dismissIdx);
        f.Read("immediateResult", p.immediateResult);
        f.ReadComponent("firstSelected", p.firstSelected);
    });
}
