// QuibixExtensions: the framework's static library of small operations on scene objects,
// components, UI elements and plain values.
//
//   Scene and UI: component lookup by "/"-separated child path (`Get`, `GetChildren<T>`),
//   component tests (`TryGet`, `TryComponentAction...`), child lists and activation, the UI
//   fill table (`Set`: content into a UI element by its exact type), scroll-view centring,
//   transform placement, renderer bounds, layer masks, particle velocity, and the timed wait
//   `WaitForLerp` for routines.
//   Values: best element by a metric, first and last elements, random indices and elements,
//   shuffling, sums and averages, flag enumerations, colour and gradient helpers, mesh vertex
//   colours, ordinals, title case and time spans.
//
// Failures: a path that names no child answers none with one log line (never a crash);
// `First`, `Last` and `RandomElement` of an empty collection raise std::out_of_range. Random
// choices draw from platform::Random::Shared(). Main thread only.
// Depends on: platform (core, math, render, physics layers, resources, ui), foundation
// (composite format, unicode case).
#pragma once

#include <algorithm>
#include <any>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/math/bounds.h"
#include "platform/math/color.h"
#include "platform/math/gradient.h"
#include "platform/math/random.h"
#include "platform/math/rect.h"
#include "platform/math/vector.h"
#include "platform/physics/layers.h"
#include "platform/resources/resources.h"
#include "platform/ui/rect_transform.h"

namespace platform {
class MeshFilter;
class ParticleSystem;
class Sprite;
namespace ui {
class Button;
class Graphic;
class ScrollRect;
}  // namespace ui
}  // namespace platform

class QuibixExtensions {
public:
    // The engine's space flag for placements.
    enum class Space { World, Self };

    // ==========================================================================================
    // Lookup by path and component tests

    // The descendant of `root` that `path` names ("Buttons/Home"); none, with one log line, when
    // there is no such child. `caller` names the operation in the line.
    static platform::SceneObject* FindDescendant(platform::SceneObject* root, std::string_view path,
                                                 const char* caller = "QuibixExtensions.Get");

    // The root's own T (T = SceneObject answers the object itself); none when it carries no T.
    template <typename T>
    static T* Get(platform::SceneObject* root) {
        if (!root) {
            LogNoRoot("QuibixExtensions.Get");
            return nullptr;
        }
        return Own<T>(root);
    }
    template <typename T>
    static T* Get(const platform::Component* root) {
        return Get<T>(root ? root->owner() : nullptr);
    }
    // The T of the descendant that `path` names; none when the path names no child (logged) or
    // the child carries no T. Never adds a component.
    template <typename T>
    static T* Get(platform::SceneObject* root, std::string_view path) {
        platform::SceneObject* child = FindDescendant(root, path);
        return child ? Own<T>(child) : nullptr;
    }
    template <typename T>
    static T* Get(const platform::Component* root, std::string_view path) {
        return Get<T>(root ? root->owner() : nullptr, path);
    }

    // Every T on the start object (the descendant `path` names, or the root without a path) and
    // all its descendants, inactive objects only with includeInactive, in the engine's order
    // (depth first, parents first), leaving out the start element itself (the start object for
    // T = SceneObject, its rect transform for T = RectTransform).
    template <typename T>
    static std::vector<T*> GetChildren(platform::SceneObject* root, std::optional<std::string_view> path,
                                       bool includeInactive) {
        if (!root) {
            LogNoRoot("QuibixExtensions.GetChildren");
            return {};
        }
        platform::SceneObject* start = path ? FindDescendant(root, *path, "QuibixExtensions.GetChildren") : root;
        if (!start) return {};
        std::vector<T*> out;
        if constexpr (std::is_same_v<T, platform::SceneObject>) {
            CollectObjects(start, includeInactive, out);
            out.erase(std::remove(out.begin(), out.end(), start), out.end());
        } else {
            out = start->GetComponentsInChildren<T>(includeInactive);
            if constexpr (std::is_base_of_v<platform::ui::RectTransform, T>) {
                out.erase(std::remove_if(out.begin(), out.end(), [start](T* t) { return t->owner() == start; }),
                          out.end());
            }
        }
        return out;
    }
    template <typename T>
    static std::vector<T*> GetChildren(const platform::Component* root, std::optional<std::string_view> path,
                                       bool includeInactive) {
        return GetChildren<T>(root ? root->owner() : nullptr, path, includeInactive);
    }

    template <typename T>
    static bool TryGet(platform::SceneObject* obj, T*& component) {
        component = obj ? Own<T>(obj) : nullptr;
        return component != nullptr;
    }
    template <typename T>
    static bool TryGet(const platform::Component* obj, T*& component) {
        return TryGet<T>(obj ? obj->owner() : nullptr, component);
    }
    template <typename T, typename F>
    static void TryComponentAction(platform::SceneObject* obj, F&& action) {
        if (T* t = obj ? Own<T>(obj) : nullptr) action(*t);
    }
    template <typename T, typename F>
    static void TryComponentAction(const platform::Component* obj, F&& action) {
        TryComponentAction<T>(obj ? obj->owner() : nullptr, std::forward<F>(action));
    }
    template <typename T, typename F>
    static void TryComponentActionOnParent(platform::SceneObject* obj, F&& action) {
        if (T* t = obj ? obj->GetComponentInParent<T>() : nullptr) action(*t);
    }
    template <typename T, typename F>
    static void TryComponentActionOnParent(const platform::Component* obj, F&& action) {
        TryComponentActionOnParent<T>(obj ? obj->owner() : nullptr, std::forward<F>(action));
    }
    template <typename T, typename F>
    static void TryComponentActionOnChildren(const platform::Component* obj, F&& action, bool includeInactive) {
        if (!obj || !obj->owner()) return;
        for (T* t : obj->owner()->GetComponentsInChildren<T>(includeInactive)) action(*t);
    }

    // The packaged resource at `path`: T is std::string (text), platform::Bytes,
    // platform::Json (data asset) or std::shared_ptr<const platform::Template>.
    template <typename T>
    static bool TryLoadResource(std::string_view path, T& resource) {
        resource = T{};
        if (!platform::Resources::Exists(path)) return false;
        if constexpr (std::is_same_v<T, std::string>) {
            auto v = platform::Resources::LoadText(path);
            if (v) resource = std::move(*v);
            return v.has_value();
        } else if constexpr (std::is_same_v<T, platform::Bytes>) {
            auto v = platform::Resources::LoadBytes(path);
            if (v) resource = std::move(*v);
            return v.has_value();
        } else if constexpr (std::is_same_v<T, platform::Json>) {
            auto v = platform::Resources::LoadJson(path);
            if (v) resource = std::move(*v);
            return v.has_value();
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const platform::Template>>) {
            resource = platform::Resources::LoadTemplate(path);
            return resource != nullptr;
        } else {
            static_assert(sizeof(T) == 0, "TryLoadResource: no packaged resource of this type");
        }
    }

    // ==========================================================================================
    // Children of a transform (direct children, sibling order; "active" is the child's own flag)

    static std::vector<platform::SceneObject*> GetChildren(platform::SceneObject* transform, bool includeInactive);
    static int GetSelfActiveChildCount(platform::SceneObject* transform);
    static platform::SceneObject* GetFirstActiveChild(platform::SceneObject* transform);
    // Child i active exactly when i == index (an index outside the children deactivates all).
    static void EnableOnlyChild(platform::SceneObject* transform, int index);
    // A child active exactly when its name equals `name` (ordinal).
    static void EnableOnlyChild(platform::SceneObject* transform, std::string_view name);
    static void EnableOnly(std::span<platform::SceneObject* const> objects, int index);
    static void EnableOnly(std::span<platform::SceneObject* const> objects, std::string_view name);
    // Child i active exactly when i < childIndex.
    static void EnableUpToChild(platform::SceneObject* transform, int childIndex);

    // ==========================================================================================
    // UI fill table and scroll views

    using FillAction = std::function<void(platform::Component& element, const std::any& content)>;
    // Exact run-time type to fill action; built once, never changed.
    static const std::unordered_map<std::type_index, FillAction>& UIFillRequests();

    // Applies the fill entry of the element's exact run-time type; no entry, no effect.
    // Buttons take a std::function<void()> (added as a further click listener), toggles a
    // std::function<void(bool)> (a further value listener), images a std::shared_ptr<Sprite>,
    // texts a std::string (or const char*); other content clears an image's sprite or a text.
    static void Set(platform::Component* element, const std::any& content);
    static void Set(platform::ui::Button* button, std::function<void()> onClick);
    // Shows the graphic's object exactly when `content` has a value, then fills it.
    static void SetActiveContent(platform::ui::Graphic* graphic, const std::any& content);

    // The content position (local) that centres the world point `position` in the viewport.
    static platform::Vector2 GetContentScrollPositionTarget(platform::ui::ScrollRect* scrollRect,
                                                            const platform::Vector2& position);
    static void CenterOn(platform::ui::ScrollRect* scrollRect, const platform::Vector2& position);
    // Centres on the element when the nearest scroll view above it is this one.
    static void CenterOnElement(platform::ui::ScrollRect* scrollRect, platform::SceneObject* element);

    // ==========================================================================================
    // Transforms, rendering, layers and particles

    // Reparents keeping world placement, then restores the old local position and rotation.
    static void ReparentKeepLocals(platform::SceneObject* child, platform::SceneObject* parent);
    static void Set(platform::SceneObject* transform, const platform::Vector3& position,
                    const platform::Quaternion& rotation, const platform::Vector3& scale, Space space);
    static void Clear(platform::SceneObject* transform, Space space);
    // The box around the renderers of the object and its active descendants, particle systems
    // left out; the zero box when there are none.
    static platform::Bounds GetRendererBounds(platform::SceneObject* obj);
    static void Draw(const platform::Bounds&) {}
    static void Draw(const platform::Bounds&, const platform::Color&) {}
    // True when the object's scene holds no root objects.
    static bool IsTemplate(const platform::Component* component);
    static bool isTemplate(const platform::SceneObject* object);
    static bool HasLayer(platform::LayerMask mask, int layer) {
        return ((static_cast<std::uint32_t>(mask.value) >> (static_cast<std::uint32_t>(layer) & 31u)) & 1u) != 0;
    }
    static bool HasLayer(platform::LayerMask mask, std::string_view layerName) {
        return HasLayer(mask, platform::LayerMask::NameToLayer(layerName));
    }
    static void SetLayer(platform::LayerMask& mask, int layer, bool on) {
        std::uint32_t bit = 1u << (static_cast<std::uint32_t>(layer) & 31u);
        std::uint32_t bits = static_cast<std::uint32_t>(mask.value);
        mask.value = static_cast<int>(on ? (bits | bit) : (bits & ~bit));
    }
    static void SetLayer(platform::LayerMask& mask, std::string_view layerName, bool on) {
        SetLayer(mask, platform::LayerMask::NameToLayer(layerName), on);
    }
    static std::string GetLayerName(const platform::SceneObject* object);
    // Velocity over lifetime on, in world space, with the constant velocity.
    static void SetVelocity(platform::ParticleSystem* pSystem, const platform::Vector3& velocity);

    // ==========================================================================================
    // Timed wait: `co_await QuibixExtensions::WaitForLerp(onUpdate, seconds);` calls onUpdate(0)
    // at construction, then once per frame with the progress (scaled time), the last call with 1.
    class WaitForLerp {
    public:
        WaitForLerp(std::function<void(float)> onUpdate, float duration);

        float t = 0;
        float speed = 0;
        std::function<void(float)> onUpdate;

        // One step: advances by the frame's scaled time; whether to go on waiting.
        bool keepWaiting();

        bool await_ready() const noexcept { return false; }
        void await_resume() const noexcept {}
        template <typename P>
        void await_suspend(std::coroutine_handle<P> h) {
            // The awaiter lives in the routine's frame until it resumes, so `this` stays valid.
            platform::WaitWhile wait([this] { return keepWaiting(); });
            wait.await_suspend(h);
        }
    };

    // ==========================================================================================
    // Best element by a metric

    // -1 for an empty array, 0 for one element (the metric is not called); among equal metrics
    // the earliest wins; NaN counts as below every number.
    template <std::ranges::random_access_range C, typename M>
    static int BestIndex(const C& array, M&& metric, bool highest) {
        auto n = std::ranges::size(array);
        if (n == 0) return -1;
        if (n == 1) return 0;
        std::size_t best = 0;
        float m = static_cast<float>(metric(array[0]));
        for (std::size_t i = 1; i < n; ++i) {
            float x = static_cast<float>(metric(array[i]));
            if (highest ? Above(x, m) : Above(m, x)) {
                best = i;
                m = x;
            }
        }
        return ClampIndex(best);
    }
    // The element at BestIndex, or the default value for an empty array.
    template <std::ranges::random_access_range C, typename M>
    static auto Best(const C& array, M&& metric, bool highest) {
        using T = std::ranges::range_value_t<C>;
        int i = BestIndex(array, std::forward<M>(metric), highest);
        return i < 0 ? T{} : T(array[static_cast<std::size_t>(i)]);
    }
    // Any sequence: the metric is called for every element, the first included.
    template <std::ranges::input_range C, typename M>
        requires(!std::ranges::random_access_range<C>)
    static auto Best(const C& e, M&& metric, bool highest) {
        using T = std::ranges::range_value_t<C>;
        T best{};
        bool first = true;
        float m = 0;
        for (const auto& item : e) {
            float x = static_cast<float>(metric(item));
            if (first || (highest ? Above(x, m) : Above(m, x))) {
                best = item;
                m = x;
                first = false;
            }
        }
        return best;
    }
    // 0 when Best yields a null pointer; otherwise the metric of Best's element.
    template <std::ranges::random_access_range C, typename M>
    static float BestMetric(const C& array, M&& metric, bool highest) {
        auto best = Best(array, metric, highest);
        if constexpr (std::is_pointer_v<decltype(best)> || std::is_null_pointer_v<decltype(best)>) {
            if (best == nullptr) return 0.0f;
        } else if constexpr (requires { best == nullptr; }) {
            if (best == nullptr) return 0.0f;
        }
        return static_cast<float>(metric(best));
    }
    // The position nearest to target (the earliest among equals); (0, 0, 0) for none.
    static platform::Vector3 Closest(std::span<const platform::Vector3> positions, const platform::Vector3& target);

    // ==========================================================================================
    // Elements and random choice

    template <typename C>
        requires std::ranges::random_access_range<C&>
    static decltype(auto) First(C& array) {
        if (std::ranges::empty(array)) throw std::out_of_range("QuibixExtensions.First: the collection is empty");
        return array[0];
    }
    template <typename C>
        requires std::ranges::random_access_range<C&>
    static decltype(auto) Last(C& array) {
        if (std::ranges::empty(array)) throw std::out_of_range("QuibixExtensions.Last: the collection is empty");
        return array[std::ranges::size(array) - 1];
    }
    // -1 when empty; 0 for one element (no draw); otherwise a uniform draw from [0, count).
    template <std::ranges::sized_range C>
    static int RandomIndex(const C& array) {
        auto n = std::ranges::size(array);
        if (n == 0) return -1;
        if (n == 1) return 0;
        return platform::Random::Shared().Range(0, ClampIndex(n));
    }
    template <typename C>
        requires std::ranges::random_access_range<C&>
    static decltype(auto) RandomElement(C& array) {
        int i = RandomIndex(array);
        if (i < 0) throw std::out_of_range("QuibixExtensions.RandomElement: the collection is empty");
        return array[static_cast<std::size_t>(i)];
    }
    // For each index i in order: swap i with a uniform draw over the whole array (not
    // Fisher-Yates: the orders are not equally likely, and the sequence of draws is kept).
    template <std::ranges::random_access_range C>
    static void Shuffle(C& array) {
        const std::size_t n = std::ranges::size(array);
        for (std::size_t i = 0; i < n; ++i) {
            auto j = static_cast<std::size_t>(RandomIndex(array));
            using std::swap;
            swap(array[i], array[j]);
        }
    }
    // Shuffles `array` in place exactly as Shuffle and answers a copy in the same order.
    template <std::ranges::random_access_range C>
    static auto ShuffleCopy(C& array) {
        std::vector<std::ranges::range_value_t<C>> copy(std::ranges::begin(array), std::ranges::end(array));
        const std::size_t n = copy.size();
        for (std::size_t i = 0; i < n; ++i) {
            auto j = static_cast<std::size_t>(RandomIndex(array));
            using std::swap;
            swap(array[i], array[j]);
            swap(copy[i], copy[j]);
        }
        return copy;
    }
    template <typename T, typename U>
    static bool TryRemove(std::vector<T>& list, const U& item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return false;
        list.erase(it);
        return true;
    }

    // ==========================================================================================
    // Sums and averages

    // 32-bit integers wrap (two's complement); floats sum in order from 0; vectors component-wise.
    template <std::ranges::input_range C>
    static auto Sum(const C& values) {
        using T = std::ranges::range_value_t<C>;
        if constexpr (std::is_integral_v<T>) {
            static_assert(sizeof(T) == 4, "Sum: 32-bit integers");
            std::uint32_t sum = 0;
            for (T v : values) sum += static_cast<std::uint32_t>(v);
            return static_cast<std::int32_t>(sum);
        } else if constexpr (std::is_floating_point_v<T>) {
            float sum = 0;
            for (T v : values) sum += static_cast<float>(v);
            return sum;
        } else {
            platform::Vector3 sum(0, 0, 0);
            for (const auto& v : values) sum += v;
            return sum;
        }
    }
    // Integers: 0 for none, else the wrapped sum divided by the count, truncated toward zero.
    // Floats and vectors: NaN for none.
    template <std::ranges::sized_range C>
    static auto Average(const C& values) {
        using T = std::ranges::range_value_t<C>;
        const auto n = std::ranges::size(values);
        if constexpr (std::is_integral_v<T>) {
            if (n == 0) return std::int32_t{0};
            return static_cast<std::int32_t>(static_cast<std::int64_t>(Sum(values)) / static_cast<std::int64_t>(n));
        } else if constexpr (std::is_floating_point_v<T>) {
            if (n == 0) return std::numeric_limits<float>::quiet_NaN();
            return Sum(values) / static_cast<float>(n);
        } else {
            if (n == 0) {
                float nan = std::numeric_limits<float>::quiet_NaN();
                return platform::Vector3(nan, nan, nan);
            }
            platform::Vector3 sum = Sum(values);
            float count = static_cast<float>(n);
            return platform::Vector3(sum.x / count, sum.y / count, sum.z / count);
        }
    }

    // ==========================================================================================
    // Flag enumerations

    // True when the two values share at least one set bit.
    template <typename T>
        requires std::is_enum_v<T>
    static bool EnumHasFlag(T flags, T flag) {
        return (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(flag)) != 0;
    }
    template <typename T>
        requires std::is_enum_v<T>
    static void SetEnumFlag(T& flags, T flag, bool on) {
        auto f = static_cast<std::uint32_t>(static_cast<std::int32_t>(flags));
        auto b = static_cast<std::uint32_t>(static_cast<std::int32_t>(flag));
        flags = static_cast<T>(static_cast<std::int32_t>(on ? (f | b) : (f & ~b)));
    }

    // ==========================================================================================
    // Vectors and colours

    static platform::Vector3 xz(const platform::Vector3& value) { return {value.x, 0, value.z}; }
    static platform::Vector4 ToVector4(const platform::Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }
    static platform::Color SetAlpha(const platform::Color& color, float alpha) { return {color.r, color.g, color.b, alpha}; }
    // r from bits 24..31, g 16..23, b 8..15, a 0..7; the given colour plays no part.
    static platform::Color FromHex(const platform::Color& color, std::uint32_t hexColor);
    static std::vector<platform::Color> GetSampledColorCircle(int sampleCount, const platform::Color& startColor);
    static std::vector<platform::Color> GetSampledColorCircle(int sampleCount, float startH, float S, float V);
    static void SampleColorCircle(const platform::Color& startColor, std::span<platform::Color> buffer);
    static void SampleColorCircle(float startH, float S, float V, std::span<platform::Color> sampleBuffer);
    static platform::Color HSVShift(const platform::Color32& baseColour, float hueOffset, float hue, float saturation,
                                    float value, float reflection);
    static platform::Color HSVShift(const platform::Color32& baseColour, float hueOffset, float hueMultiplier, float hue,
                                    float saturation, float value, float reflection);
    static void SetSolidColor(platform::Gradient& gradient, const platform::Color& color);
    static platform::Gradient SolidColorGradient(const platform::Color& color);
    static platform::Gradient ColorGradient(float alpha, std::span<const platform::Vector4> colorTimes);
    static platform::Gradient AlphaGradient(const platform::Color& color, std::span<const platform::Vector2> alphaTimes);
    // Vertex colours of the filter's shared mesh, shifted, written to the filter's own mesh.
    static void UpdateVertexColor(platform::MeshFilter* mesh, float hueOffset, float hue, float saturation, float value,
                                  float reflection);
    static void UpdateVertexColor(platform::MeshFilter* mesh, float hueOffset, float hueMultiplier, float hue,
                                  float saturation, float value, float reflection);
    static void UpdateVertexColor(platform::MeshFilter* mesh, const platform::Color32& color);

    // ==========================================================================================
    // Text

    // `format` filled with the number as item 0 and its suffix ("st", "nd", "rd", "th") as item 1;
    // a negative number answers its plain decimal text.
    static std::string ToOrdinalString(int number, std::string_view format);
    // A blank before every upper-case letter (after the first character) not preceded by a blank.
    static std::string PascalToTitleCase(std::string_view text);
    // "1d 3h", "2w 1d", "2h 5m", "5m", "42s".
    static std::string ToSimpleString(std::chrono::microseconds timeSpan);
    // "01:02:03:04", "02:03:04", "03:04".
    static std::string ToDigitalString(std::chrono::microseconds timeSpan);

private:
    template <typename T>
    static T* Own(platform::SceneObject* object) {
        if constexpr (std::is_same_v<T, platform::SceneObject>) {
            return object;
        } else {
            return object->GetComponent<T>();
        }
    }
    static void CollectObjects(platform::SceneObject* start, bool includeInactive,
                               std::vector<platform::SceneObject*>& out);
    static void LogNoRoot(const char* caller);
    // x above m in the order where NaN is below every number and equal to NaN.
    static bool Above(float x, float m) {
        if (std::isnan(x)) return false;
        if (std::isnan(m)) return true;
        return x > m;
    }
    static int ClampIndex(std::size_t n) {
        return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                              : static_cast<int>(n);
    }
};
