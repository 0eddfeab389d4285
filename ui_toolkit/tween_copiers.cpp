// Copiers of the tweens: the settings a template gives them (their play state and the targets
// they find at creation are not copied), and of the tween sets and triggers, whose objects map
// into the copy.
#include "ui_toolkit/tween_copiers.h"

#include <functional>
#include <vector>

#include "foundation/object_copier.h"
#include "ui_toolkit/tween_set.h"
#include "ui_toolkit/tweens.h"

namespace {

using Context = ObjectCopier::CopyContext;
using Objects = std::vector<platform::Ref<platform::SceneObject>>;

// Copies the same nine settings that ReadBase loads. A setting added to one must be added to the
// other, or copies will silently keep their default for it.
void CopyBase(const BaseTween& from, BaseTween& to) {
    to.mode = from.mode;
    to.updateType = from.updateType;
    to.duration = from.duration;
    to.playOnAwake = from.playOnAwake;
    to.ignoreTimeScale = from.ignoreTimeScale;
    to.resetOnDisable = from.resetOnDisable;
    to.curve = from.curve;
    to.startTime = from.startTime;
    to.randomStart = from.randomStart;
}

// Gives one mapped entry per input entry, in the same order, so positions in the list still match
// after the copy.
Objects MapAll(const Objects& objects, const Context& c) {
    Objects mapped;
    mapped.reserve(objects.size());
    for (const auto& o : objects) mapped.push_back(c.Map(o));
    return mapped;
}

// A tween kind: the base settings, then its own `from` and `to` style fields.
template <typename T>
void Kind(std::function<void(const T&, T&)> own) {
    // The function is moved into the registered copier, which outlives this call. Base settings
    // are copied before the kind's own fields.
    ObjectCopier::Register<T>([own = std::move(own)](const T& from, T& to) {
        CopyBase(from, to);
        own(from, to);
    });
}

// Compiles only for kinds whose end values are named `from` and `to`; others, such as
// TweenAnchors, list their fields by hand.
template <typename T>
void FromTo(const T& from, T& to) {
    to.from = from.from;
    to.to = from.to;
}

}  // namespace

// Registers the copiers, with the kind named explicitly in each Kind call because it cannot be
// deduced from a lambda. Each lambda must list the kind's own fields in full: one left out keeps
// its default in the copy.
void RegisterTweenCopiers() {
    Kind<TweenAnchors>([](const TweenAnchors& from, TweenAnchors& to) {
        to.fromMin = from.fromMin;
        to.fromMax = from.fromMax;
        to.toMin = from.toMin;
        to.toMax = from.toMax;
    });
    Kind<TweenColor>(FromTo<TweenColor>);
    Kind<TweenGradient>([](const TweenGradient& from, TweenGradient& to) { to.gradient = from.gradient; });
    Kind<TweenGroupAlpha>(FromTo<TweenGroupAlpha>);
    Kind<TweenImageFill>(FromTo<TweenImageFill>);
    Kind<TweenLayoutElement>([](const TweenLayoutElement& from, TweenLayoutElement& to) {
        to.minSizeFrom = from.minSizeFrom;
        to.preferredSizeFrom = from.preferredSizeFrom;
        to.flexibleSizeFrom = from.flexibleSizeFrom;
        to.layoutPriorityFrom = from.layoutPriorityFrom;
        to.minSizeTo = from.minSizeTo;
        to.preferredSizeTo = from.preferredSizeTo;
        to.flexibleSizeTo = from.flexibleSizeTo;
        to.layoutPriorityTo = from.layoutPriorityTo;
    });
    Kind<TweenPosition>([](const TweenPosition& from, TweenPosition& to) {
        // The shared helper covers the end values; only the two offset flags are added by hand.
        FromTo(from, to);
        to.fromIsOffset = from.fromIsOffset;
        to.toIsOffset = from.toIsOffset;
    });
    Kind<TweenRotation>(FromTo<TweenRotation>);
    Kind<TweenScale>(FromTo<TweenScale>);
    Kind<TweenSizeDelta>(FromTo<TweenSizeDelta>);
    Kind<TweenUIPivot>([](const TweenUIPivot& from, TweenUIPivot& to) {
        to.fromPivot = from.fromPivot;
        to.toPivot = from.toPivot;
    });
    // Takes the copy context as well, since the list refers to scene objects. Assigning it
    // directly would leave the copied set pointing at the source's tweens.
    ObjectCopier::Register<TweenSet>([](const TweenSet& from, TweenSet& to, const Context& c) {
        to.tweens = MapAll(from.tweens, c);
        to.disableOnHide = from.disableOnHide;
        to.startShown = from.startShown;
    });
    ObjectCopier::Register<TweenTrigger>([](const TweenTrigger& from, TweenTrigger& to, const Context& c) {
        // Targets are mapped for the same reason as a set's tweens, while the cooldown is plain
        // data.
        to.tweenTargets = MapAll(from.tweenTargets, c);
        to.cooldown = from.cooldown;
    });
}
