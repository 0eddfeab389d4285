// Template loaders of the tween kinds and tween sets.
#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/resources/component_registry.h"
#include "ui_toolkit/tween_copiers.h"
#include "ui_toolkit/tween_set.h"
#include "ui_toolkit/tweens.h"

namespace {

using platform::TemplateContext;

// Curve keys as a flat list: time, value, in-tangent, out-tangent per key.
bool ReadCurve(TemplateContext& f, std::string_view key, platform::AnimationCurve& out) {
    // Lists kept for the next curve read (templates load on the main thread).
    thread_local std::vector<float> values;
    thread_local std::vector<platform::Keyframe> keys;
    if (!f.Read(key, values)) return false;
    // Eight numbers make two keys; six or none are reported as a failure. The output curve is
    // first touched after this check, so a missing or malformed field leaves it as it was.
    if (values.empty() || values.size() % 4 != 0) {
        f.Fail("field '" + std::string(key) + "' needs keys of four numbers (time, value, in, out)");
        return false;
    }
    // The list outlives the call, so keys of the previous curve would otherwise run into this one.
    keys.clear();
    for (std::size_t i = 0; i < values.size(); i += 4) keys.emplace_back(values[i], values[i + 1], values[i + 2], values[i + 3]);
    out.SetKeys(keys);  // a fresh curve's wrapping, as a new curve would have
    out.preWrapMode = platform::WrapMode::Clamp;
    out.postWrapMode = platform::WrapMode::Clamp;
    return true;
}

// Replaces the list with the objects found at the given paths, in the same order and with
// duplicates kept. A missing field leaves the list alone, since it is cleared only after a
// successful read. The first path that finds nothing reports a failure and stops, leaving the
// objects found before it in the list.
void ReadObjects(TemplateContext& f, std::string_view key, std::vector<platform::Ref<platform::SceneObject>>& out) {
    std::vector<std::string> paths;
    if (!f.Read(key, paths)) return;
    out.clear();
    for (const auto& path : paths) {
        platform::SceneObject* object = f.Find(path);
        if (!object) {
            f.Fail("field '" + std::string(key) + "' names no object \"" + path + "\"");
            return;
        }
        out.emplace_back(object);
    }
}

// Reads the settings shared by the tween kinds. A field the template leaves out keeps the value
// the component already has. A bad mode or updateType reports a failure and skips the remaining
// base fields, but the kind's own fields are still read, because RegisterKind calls its extra
// reader regardless.
void ReadBase(BaseTween& t, TemplateContext& f) {
    int value = 0;
    if (f.Read("mode", value)) {
        // The range is checked before the cast, so a number such as 0 or 5 never becomes a
        // TweenMode.
        if (value < 1 || value > 4) return f.Fail("field 'mode' must be 1 to 4");
        t.mode = static_cast<TweenMode>(value);
    }
    if (f.Read("updateType", value)) {
        if (value < 1 || value > 3) return f.Fail("field 'updateType' must be 1 to 3");
        t.updateType = static_cast<BaseTween::UpdateType>(value);
    }
    f.Read("duration", t.duration);
    f.Read("playOnAwake", t.playOnAwake);
    f.Read("ignoreTimeScale", t.ignoreTimeScale);
    f.Read("resetOnDisable", t.resetOnDisable);
    // The result is ignored on purpose: a missing curve is no error, and a malformed one has
    // already been reported inside ReadCurve.
    ReadCurve(f, "curve", t.curve);
    f.Read("startTime", t.startTime);
    f.Read("randomStart", t.randomStart);
}

// Registers a loader for one tween kind under the name templates use. The loader runs ReadBase
// first and then extra, so a kind's own reader sees the base settings already filled in. It holds
// a copy of extra because it is called after this function has returned.
template <typename T, typename F>
void RegisterKind(const char* name, F extra) {
    platform::ComponentRegistry::Register<T>(name, [extra](T& t, TemplateContext& f) {
        ReadBase(t, f);
        extra(t, f);
    });
}

}  // namespace

// Registers the copiers and then the template loaders. The strings here are the component and
// field names that templates must use, so renaming one breaks templates that still use the old
// name. A new field on a kind needs a read here and, to survive copying, a line in that kind's
// copier as well.
void RegisterTweenComponents() {
    RegisterTweenCopiers();
    RegisterKind<TweenAnchors>("TweenAnchors", [](TweenAnchors& t, TemplateContext& f) {
        f.Read("fromMin", t.fromMin);
        f.Read("fromMax", t.fromMax);
        f.Read("toMin", t.toMin);
        f.Read("toMax", t.toMax);
    });
    RegisterKind<TweenBlendShape>("TweenBlendShape", [](TweenBlendShape& t, TemplateContext& f) {
        // This field refers to another component, so it goes through ReadComponent, while the
        // index and the end values are plain data.
        f.ReadComponent("blendShape", t.blendShape);
        f.Read("blendShapeIndex", t.blendShapeIndex);
        f.Read("from", t.from);
        f.Read("to", t.to);
    });
    RegisterKind<TweenColor>("TweenColor", [](TweenColor& t, TemplateContext& f) {
        f.ReadColor("from", t.from);
        f.ReadColor("to", t.to);
    });
    RegisterKind<TweenGradient>("TweenGradient", [](TweenGradient& t, TemplateContext& f) { f.ReadGradient("gradient", t.gradient); });
    RegisterKind<TweenGroupAlpha>("TweenGroupAlpha", [](TweenGroupAlpha& t, TemplateContext& f) {
        f.Read("from", t.from);
        f.Read("to", t.to);
    });
    RegisterKind<TweenImageFill>("TweenImageFill", [](TweenImageFill& t, TemplateContext& f) {
        f.Read("from", t.from);
        f.Read("to", t.to);
    });
    RegisterKind<TweenLayoutElement>("TweenLayoutElement", [](TweenLayoutElement& t, TemplateContext& f) {
        f.Read("minSizeFrom", t.minSizeFrom);
        f.Read("preferredSizeFrom", t.preferredSizeFrom);
        f.Read("flexibleSizeFrom", t.flexibleSizeFrom);
        f.Read("layoutPriorityFrom", t.layoutPriorityFrom);
        f.Read("minSizeTo", t.minSizeTo);
        f.Read("preferredSizeTo", t.preferredSizeTo);
        f.Read("flexibleSizeTo", t.flexibleSizeTo);
        f.Read("layoutPriorityTo", t.layoutPriorityTo);
    });
    RegisterKind<TweenPosition>("TweenPosition", [](TweenPosition& t, TemplateContext& f) {
        f.Read("from", t.from);
        f.Read("to", t.to);
        f.Read("fromIsOffset", t.fromIsOffset);
        f.Read("toIsOffset", t.toIsOffset);
    });
    RegisterKind<TweenRotation>("TweenRotation", [](TweenRotation& t, TemplateContext& f) {
        f.Read("from", t.from);
        f.Read("to", t.to);
    });
    RegisterKind<TweenScale>("TweenScale", [](TweenScale& t, TemplateContext& f) {
        f.Read("from", t.from);
        f.Read("to", t.to);
    });
    RegisterKind<TweenSizeDelta>("TweenSizeDelta", [](TweenSizeDelta& t, TemplateContext& f) {
        f.Read("from", t.from);
        f.Read("to", t.to);
    });
    RegisterKind<TweenUIPivot>("TweenUIPivot", [](TweenUIPivot& t, TemplateContext& f) {
        f.Read("fromPivot", t.fromPivot);
        f.Read("toPivot", t.toPivot);
    });
    // Sets and triggers are registered directly, not through RegisterKind, so base settings such
    // as mode, duration and curve are not read for them.
    platform::ComponentRegistry::Register<TweenSet>("TweenSet", [](TweenSet& s, TemplateContext& f) {
        ReadObjects(f, "tweens", s.tweens);
        f.Read("disableOnHide", s.disableOnHide);
        f.Read("startShown", s.startShown);
    });
    platform::ComponentRegistry::Register<TweenTrigger>("TweenTrigger", [](TweenTrigger& t, TemplateContext& f) {
        // The same path lookup as for a set, under a different field name: "tweenTargets" here,
        // "tweens" there.
        ReadObjects(f, "tweenTargets", t.tweenTargets);
        f.Read("cooldown", t.cooldown);
    });
}
