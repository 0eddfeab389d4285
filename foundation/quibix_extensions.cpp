#include "foundation/quibix_extensions.h"

#include "foundation/composite_format.h"
#include "foundation/unicode_case.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ui_toolkit/sdf_image.h"

using platform::Color;
using platform::Color32;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {

std::string PathOf(const SceneObject* object) {
    std::string path = object->name();
    for (const SceneObject* p = object->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

float Clamp01(float v) {
    if (v < 0) return 0;
    if (v > 1) return 1;
    return v;  // NaN stays NaN, as the engine's clamp leaves it
}

// The engine's clamp: min wins below it, max above it, even when min > max.
float ClampAs(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

}  // namespace

// =============================================================================================
// Lookup

SceneObject* QuibixExtensions::FindDescendant(SceneObject* root, std::string_view path, const char* caller) {
    if (!root) {
        LogNoRoot(caller);
        return nullptr;
    }
    SceneObject* child = root->Find(path);
    if (!child) {
        platform::Log(std::string(caller) + ": \"" + PathOf(root) + "\" has no child at \"" + std::string(path) +
                      "\"; answering none (check the scene's object names).");
    }
    return child;
}

void QuibixExtensions::LogNoRoot(const char* caller) {
    platform::Log(std::string(caller) + ": no root object; answering none.");
}

void QuibixExtensions::CollectObjects(SceneObject* start, bool includeInactive, std::vector<SceneObject*>& out) {
    if (!includeInactive && !start->activeInHierarchy()) return;
    out.push_back(start);
    for (SceneObject* child : start->children()) {
        if (child->isBeingDestroyed()) continue;
        CollectObjects(child, includeInactive, out);
    }
}

// =============================================================================================
// Children

std::vector<SceneObject*> QuibixExtensions::GetChildren(SceneObject* transform, bool includeInactive) {
    std::vector<SceneObject*> out;
    if (!transform) return out;
    for (SceneObject* child : transform->children()) {
        if (child->isBeingDestroyed()) continue;
        if (includeInactive || child->activeSelf()) out.push_back(child);
    }
    return out;
}

int QuibixExtensions::GetSelfActiveChildCount(SceneObject* transform) {
    return static_cast<int>(GetChildren(transform, false).size());
}

SceneObject* QuibixExtensions::GetFirstActiveChild(SceneObject* transform) {
    auto active = GetChildren(transform, false);
    return active.empty() ? nullptr : active.front();
}

void QuibixExtensions::EnableOnlyChild(SceneObject* transform, int index) {
    // A copy: activation hooks may change the child list.
    EnableOnly(GetChildren(transform, true), index);
}

void QuibixExtensions::EnableOnlyChild(SceneObject* transform, std::string_view name) {
    EnableOnly(GetChildren(transform, true), name);
}

void QuibixExtensions::EnableOnly(std::span<SceneObject* const> objects, int index) {
    std::vector<platform::Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (SceneObject* o = refs[i].get()) o->SetActive(index >= 0 && i == static_cast<std::size_t>(index));
    }
}

void QuibixExtensions::EnableOnly(std::span<SceneObject* const> objects, std::string_view name) {
    std::vector<platform::Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (auto& ref : refs) {
        if (SceneObject* o = ref.get()) o->SetActive(o->name() == name);
    }
}

void QuibixExtensions::EnableUpToChild(SceneObject* transform, int childIndex) {
    auto children = GetChildren(transform, true);
    std::vector<platform::Ref<SceneObject>> refs(children.begin(), children.end());
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (SceneObject* o = refs[i].get()) o->SetActive(childIndex > 0 && i < static_cast<std::size_t>(childIndex));
    }
}

// =============================================================================================
// UI fill table

namespace {

void FillSprite(platform::ui::Image& image, const std::any& content) {
    if (auto* sprite = std::any_cast<std::shared_ptr<platform::Sprite>>(&content)) {
        image.SetSprite(*sprite);
    } else {
        image.SetSprite(nullptr);
    }
}

}  // namespace

const std::unordered_map<std::type_index, QuibixExtensions::FillAction>& QuibixExtensions::UIFillRequests() {
    using namespace platform::ui;
    static const std::unordered_map<std::type_index, FillAction> table = {
        {typeid(Button),
         [](platform::Component& element, const std::any& content) {
             auto* onClick = std::any_cast<std::function<void()>>(&content);
             if (!onClick) {
                 platform::Log("QuibixExtensions.Set: a button's content must be a click action; \"" +
                               element.sceneObject().name() + "\" is left unchanged.");
                 return;
             }
             static_cast<Button&>(element).onClick.AddListener(*onClick);
         }},
        {typeid(Toggle),
         [](platform::Component& element, const std::any& content) {
             auto* onChange = std::any_cast<std::function<void(bool)>>(&content);
             if (!onChange) {
                 platform::Log("QuibixExtensions.Set: a toggle's content must be an action taking a bool; \"" +
                               element.sceneObject().name() + "\" is left unchanged.");
                 return;
             }
             static_cast<Toggle&>(element).onValueChanged.AddListener(*onChange);
         }},
        {typeid(Image),
         [](platform::Component& element, const std::any& content) {
             FillSprite(static_cast<Image&>(element), content);
         }},
        {typeid(SdfImage), [](platform::Component& element, const std::any& content) { FillSprite(static_cast<Image&>(element), content); }},
        {typeid(Text),
         [](platform::Component& element, const std::any& content) {
             auto& text = static_cast<Text&>(element);
             if (auto* s = std::any_cast<std::string>(&content)) {
                 text.SetText(*s);
             } else if (auto* c = std::any_cast<const char*>(&content)) {
                 text.SetText(*c ? std::string(*c) : std::string());
             } else if (auto* v = std::any_cast<std::string_view>(&content)) {
                 text.SetText(std::string(*v));
             } else {
                 text.SetText(std::string());
             }
         }},
    };
    return table;
}

void QuibixExtensions::Set(platform::Component* element, const std::any& content) {
    if (!element) return;
    const auto& table = UIFillRequests();
    auto it = table.find(std::type_index(typeid(*element)));
    if (it != table.end()) it->second(*element, content);
}

void QuibixExtensions::Set(platform::ui::Button* button, std::function<void()> onClick) {
    Set(static_cast<platform::Component*>(button), std::any(std::move(onClick)));
}

void QuibixExtensions::SetActiveContent(platform::ui::Graphic* graphic, const std::any& content) {
    if (!graphic) return;
    graphic->sceneObject().SetActive(content.has_value());
    if (content.has_value()) Set(static_cast<platform::Component*>(graphic), content);
}

// =============================================================================================
// Scroll views

Vector2 QuibixExtensions::GetContentScrollPositionTarget(platform::ui::ScrollRect* scrollRect, const Vector2& position) {
    if (!scrollRect) return Vector2::zero();
    platform::ui::RectTransform* content = scrollRect->content.get();
    platform::ui::RectTransform* view = scrollRect->viewRect();
    if (!content || !view) {
        platform::Log("QuibixExtensions.GetContentScrollPositionTarget: \"" + scrollRect->sceneObject().name() +
                      "\" has no content or viewport; answering zero.");
        return Vector2::zero();
    }
    platform::Rect v = view->rect();
    platform::Rect c = content->rect();
    SceneObject& contentObject = content->sceneObject();
    Vector3 local = contentObject.InverseTransformPoint(Vector3(position.x, position.y, 0));
    float hx = scrollRect->horizontal ? (c.width - v.width) * 0.5f : 0.0f;
    float hy = scrollRect->vertical ? (c.height - v.height) * 0.5f : 0.0f;
    Vector3 current = contentObject.localPosition();
    float x = scrollRect->horizontal ? v.x * 0.5f + ClampAs(-local.x, -hx, hx) : current.x;
    float y = scrollRect->vertical ? v.y * 0.5f + ClampAs(-local.y, -hy, hy) : current.y;
    return {x, y};
}

void QuibixExtensions::CenterOn(platform::ui::ScrollRect* scrollRect, const Vector2& position) {
    if (!scrollRect || !scrollRect->content) return;
    Vector2 target = GetContentScrollPositionTarget(scrollRect, position);
    scrollRect->content->sceneObject().SetLocalPosition(Vector3(target.x, target.y, 0));
}

void QuibixExtensions::CenterOnElement(platform::ui::ScrollRect* scrollRect, SceneObject* element) {
    if (!scrollRect || !element) return;
    if (element->GetComponentInParent<platform::ui::ScrollRect>() != scrollRect) return;
    Vector3 p = element->position();
    CenterOn(scrollRect, Vector2(p.x, p.y));
}

// =============================================================================================
// Transforms, rendering, layers, particles

void QuibixExtensions::ReparentKeepLocals(SceneObject* child, SceneObject* parent) {
    if (!child) return;
    Vector3 position = child->localPosition();
    platform::Quaternion rotation = child->localRotation();
    child->SetParent(parent, true);
    child->SetLocalPosition(position);
    child->SetLocalRotation(rotation);
}

void QuibixExtensions::Set(SceneObject* transform, const Vector3& position, const platform::Quaternion& rotation,
                           const Vector3& scale, Space space) {
    if (!transform) return;
    if (space == Space::Self) {
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
    } else {
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    transform->SetLocalScale(scale);
}

void QuibixExtensions::Clear(SceneObject* transform, Space space) {
    Set(transform, Vector3(0, 0, 0), platform::Quaternion::identity(), Vector3(1, 1, 1), space);
}

platform::Bounds QuibixExtensions::GetRendererBounds(SceneObject* obj) {
    platform::Bounds box;
    if (!obj) return box;
    bool first = true;
    for (platform::Renderer* renderer : obj->GetComponentsInChildren<platform::Renderer>(false)) {
        if (renderer->sceneObject().GetComponent<platform::ParticleSystem>()) continue;
        platform::Bounds b = renderer->bounds();
        if (first) {
            box = b;
            first = false;
        } else {
            box.Encapsulate(b);
        }
    }
    return box;
}

bool QuibixExtensions::IsTemplate(const platform::Component* component) {
    return component && isTemplate(component->owner());
}

bool QuibixExtensions::isTemplate(const SceneObject* object) {
    if (!object) return false;
    int scene = object->sceneHandle();
    for (const SceneObject* root : object->engine().roots()) {
        if (root->sceneHandle() == scene && !root->isBeingDestroyed()) return false;
    }
    return true;
}

std::string QuibixExtensions::GetLayerName(const SceneObject* object) {
    return object ? platform::LayerMask::LayerToName(object->layer()) : std::string();
}

void QuibixExtensions::SetVelocity(platform::ParticleSystem* pSystem, const Vector3& velocity) {
    if (!pSystem) return;
    auto& module = pSystem->velocityOverLifetime;
    module.enabled = true;
    module.space = platform::ParticleSystemSimulationSpace::World;
    module.x = velocity.x;
    module.y = velocity.y;
    module.z = velocity.z;
}

// =============================================================================================
// Timed wait

QuibixExtensions::WaitForLerp::WaitForLerp(std::function<void(float)> update, float duration)
    : t(0), speed(duration > 0 ? 1.0f / duration : std::numeric_limits<float>::infinity()), onUpdate(std::move(update)) {
    if (onUpdate) onUpdate(0.0f);
}

bool QuibixExtensions::WaitForLerp::keepWaiting() {
    float step = static_cast<float>(platform::Time::deltaTime());
    // A zero duration ends at the first step (never 0 × infinity).
    t = std::isinf(speed) ? 1.0f : t + step * speed;
    if (onUpdate) onUpdate(Clamp01(t));
    return t < 1.0f;
}

// =============================================================================================
// Best element

Vector3 QuibixExtensions::Closest(std::span<const Vector3> positions, const Vector3& target) {
    return Best(positions, [&target](const Vector3& p) { return (p - target).sqrMagnitude(); }, false);
}

// =============================================================================================
// Colours

Color QuibixExtensions::FromHex(const Color&, std::uint32_t hexColor) {
    auto byte = [hexColor](int shift) { return static_cast<float>((hexColor >> shift) & 0xFFu) / 255.0f; };
    return {byte(24), byte(16), byte(8), byte(0)};
}

std::vector<Color> QuibixExtensions::GetSampledColorCircle(int sampleCount, const Color& startColor) {
    std::vector<Color> buffer(static_cast<std::size_t>(std::max(sampleCount, 0)));
    SampleColorCircle(startColor, buffer);
    return buffer;
}

std::vector<Color> QuibixExtensions::GetSampledColorCircle(int sampleCount, float startH, float S, float V) {
    std::vector<Color> buffer(static_cast<std::size_t>(std::max(sampleCount, 0)));
    SampleColorCircle(startH, S, V, buffer);
    return buffer;
}

void QuibixExtensions::SampleColorCircle(const Color& startColor, std::span<Color> buffer) {
    float h = 0, s = 0, v = 0;
    Color::RGBToHSV(startColor, h, s, v);
    SampleColorCircle(h, s, v, buffer);
}

void QuibixExtensions::SampleColorCircle(float startH, float S, float V, std::span<Color> sampleBuffer) {
    if (sampleBuffer.empty()) return;
    float step = 1.0f / static_cast<float>(sampleBuffer.size());
    float h = startH;
    for (Color& c : sampleBuffer) {
        c = Color::HSVToRGB(h, S, V, true);
        c.a = 1.0f;
        h = std::fmod(h + step, 1.0f);
    }
}

namespace {

void ToHSV(const Color32& c, float& h, float& s, float& v) { Color::RGBToHSV(Color(c), h, s, v); }

Color Finish(float h, float s, float v, const Color32& base, float reflection) {
    Color32 q(Color::HSVToRGB(h, s, v, true));
    float alpha = static_cast<float>(base.a) * reflection;
    if (!(alpha > 0)) alpha = 0;  // NaN too
    if (alpha > 255) alpha = 255;
    return {q.r / 255.0f, q.g / 255.0f, q.b / 255.0f, std::trunc(alpha) / 255.0f};
}

}  // namespace

Color QuibixExtensions::HSVShift(const Color32& baseColour, float hueOffset, float hue, float saturation, float value,
                                 float reflection) {
    float H = 0, S = 0, V = 0;
    ToHSV(baseColour, H, S, V);
    float h = std::fmod(std::fmod(H + hueOffset, 1.0f) + hue, 1.0f);
    return Finish(h, Clamp01(S * saturation), Clamp01(V * value), baseColour, reflection);
}

Color QuibixExtensions::HSVShift(const Color32& baseColour, float hueOffset, float hueMultiplier, float hue,
                                 float saturation, float value, float reflection) {
    float H = 0, S = 0, V = 0;
    ToHSV(baseColour, H, S, V);
    float h1 = std::fmod(H + hueOffset, 1.0f);
    float raw = h1 * hueMultiplier + hue;
    float h = Clamp01(raw - std::floor(raw));
    return Finish(h, Clamp01(S * saturation), Clamp01(V * value), baseColour, reflection);
}

void QuibixExtensions::SetSolidColor(platform::Gradient& gradient, const Color& color) {
    gradient.SetKeys({platform::GradientColorKey(color, 0)}, {platform::GradientAlphaKey(color.a, 0)});
}

platform::Gradient QuibixExtensions::SolidColorGradient(const Color& color) {
    platform::Gradient g;
    SetSolidColor(g, color);
    return g;
}

platform::Gradient QuibixExtensions::ColorGradient(float alpha, std::span<const platform::Vector4> colorTimes) {
    std::vector<platform::GradientColorKey> colors;
    colors.reserve(colorTimes.size());
    for (const auto& v : colorTimes) colors.emplace_back(Color(v.x, v.y, v.z, 1.0f), v.w);
    platform::Gradient g;
    g.SetKeys(std::move(colors), {platform::GradientAlphaKey(alpha, 0), platform::GradientAlphaKey(alpha, 1)});
    return g;
}

platform::Gradient QuibixExtensions::AlphaGradient(const Color& color, std::span<const platform::Vector2> alphaTimes) {
    std::vector<platform::GradientAlphaKey> alphas;
    alphas.reserve(alphaTimes.size());
    for (const auto& v : alphaTimes) alphas.emplace_back(v.x, v.y);
    platform::Gradient g;
    g.SetKeys({platform::GradientColorKey(color, 0), platform::GradientColorKey(color, 1)}, std::move(alphas));
    return g;
}

namespace {

template <typename F>
void RewriteVertexColors(platform::MeshFilter* filter, F&& shift) {
    if (!filter) return;
    const auto& shared = filter->sharedMesh();
    if (!shared) {
        platform::Log("QuibixExtensions.UpdateVertexColor: \"" + filter->sceneObject().name() +
                      "\" has no mesh; nothing to colour.");
        return;
    }
    std::vector<Color> colors;
    colors.reserve(shared->colors.size());
    for (const Color& c : shared->colors) colors.push_back(Color(Color32(shift(Color32(c)))));
    filter->mesh()->colors = std::move(colors);
}

}  // namespace

void QuibixExtensions::UpdateVertexColor(platform::MeshFilter* mesh, float hueOffset, float hue, float saturation,
                                         float value, float reflection) {
    RewriteVertexColors(mesh, [&](const Color32& c) { return HSVShift(c, hueOffset, hue, saturation, value, reflection); });
}

void QuibixExtensions::UpdateVertexColor(platform::MeshFilter* mesh, float hueOffset, float hueMultiplier, float hue,
                                         float saturation, float value, float reflection) {
    RewriteVertexColors(mesh, [&](const Color32& c) {
        return HSVShift(c, hueOffset, hueMultiplier, hue, saturation, value, reflection);
    });
}

void QuibixExtensions::UpdateVertexColor(platform::MeshFilter* mesh, const Color32& color) {
    RewriteVertexColors(mesh, [&](const Color32& c) {
        float k = static_cast<float>(std::max({c.r, c.g, c.b})) / 255.0f;
        auto scale = [k](std::uint8_t channel) { return static_cast<std::uint8_t>(std::trunc(k * channel)); };
        return Color(Color32(scale(color.r), scale(color.g), scale(color.b), c.a));
    });
}

// =============================================================================================
// Text

std::string QuibixExtensions::ToOrdinalString(int number, std::string_view format) {
    if (number < 0) return std::to_string(number);
    const char* suffix = "th";
    if ((number / 10) % 10 != 1) {
        switch (number % 10) {
            case 1: suffix = "st"; break;
            case 2: suffix = "nd"; break;
            case 3: suffix = "rd"; break;
            default: break;
        }
    }
    return CompositeFormat::Format(format, {FormatArg(number), FormatArg(suffix)});
}

std::string QuibixExtensions::PascalToTitleCase(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t i = 0;
    char32_t previous = 0;
    bool first = true;
    while (i < text.size()) {
        std::size_t start = i;
        char32_t c = UnicodeCase::Decode(text, i);
        if (!first && previous != U' ' && UnicodeCase::IsUpper(c)) out += ' ';
        out.append(text.substr(start, i - start));
        previous = c;
        first = false;
    }
    return out;
}

namespace {

struct SpanParts {
    std::int64_t days, hours, minutes, seconds;
};

SpanParts Parts(std::chrono::microseconds span) {
    // Each part truncated toward zero, as a time span's components are.
    std::int64_t total = std::chrono::duration_cast<std::chrono::seconds>(span).count();
    return {total / 86400, (total / 3600) % 24, (total / 60) % 60, total % 60};
}

std::string TwoDigits(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return (v < 0 ? "-" : "") + digits;
}

}  // namespace

std::string QuibixExtensions::ToSimpleString(std::chrono::microseconds timeSpan) {
    SpanParts p = Parts(timeSpan);
    using std::to_string;
    if (p.days != 0) {
        if (p.days < 7) return to_string(p.days) + "d " + to_string(p.hours) + "h";
        return to_string(p.days / 7) + "w " + to_string(p.days % 7) + "d";
    }
    if (p.hours != 0) return to_string(p.hours) + "h " + to_string(p.minutes) + "m";
    if (p.minutes != 0) return to_string(p.minutes) + "m";
    return to_string(p.seconds) + "s";
}

std::string QuibixExtensions::ToDigitalString(std::chrono::microseconds timeSpan) {
    SpanParts p = Parts(timeSpan);
    if (p.days > 0) return TwoDigits(p.days) + ":" + TwoDigits(p.hours) + ":" + TwoDigits(p.minutes) + ":" + TwoDigits(p.seconds);
    if (p.hours > 0) return TwoDigits(p.hours) + ":" + TwoDigits(p.minutes) + ":" + TwoDigits(p.seconds);
    return TwoDigits(p.minutes) + ":" + TwoDigits(p.seconds);
}
