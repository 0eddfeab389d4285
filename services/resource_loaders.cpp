/*
 * Loads packaged images as bytes and shows them on a UI image or a mesh renderer. On its first
 * frame a loader hides its target, builds the resource path and starts a routine on the Global
 * object. That routine takes the bytes from its class's cache or requests them, then calls back to
 * decode them and show the target. When nothing is found the callback does not run and the target
 * stays hidden. The two classes keep separate static caches and request counts.
 */
#include "services/resource_loaders.h"

#include "foundation/composite_format.h"
#include "foundation/global.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/async_operation.h"
#include "platform/resources/resources.h"
#include "platform/ui/image.h"

std::map<std::string, BaseAsyncResourceImageLoader::Bytes> BaseAsyncResourceImageLoader::data;
int BaseAsyncResourceImageLoader::requests = 0;
std::map<std::string, BaseAsyncResourceTextureLoader::Bytes> BaseAsyncResourceTextureLoader::data;
std::map<std::string, std::shared_ptr<platform::Material>> BaseAsyncResourceTextureLoader::templates;
// OnLoaded accepts only these shader names; with another one the renderer stays hidden.
std::set<std::string> BaseAsyncResourceTextureLoader::shaders = {"Standard", "Unlit/Texture", "Unlit/Transparent",
                                                                 "Sprites/Default"};
int BaseAsyncResourceTextureLoader::requests = 0;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::shared_ptr<platform::Texture2D> Decode(const Bytes& bytes) {
    auto texture = std::make_shared<platform::Texture2D>(2, 2);
    texture->LoadImage(bytes);  // bytes that do not decode leave the 2 x 2 texture
    return texture;
}

std::shared_ptr<platform::Sprite> WholeSprite(std::shared_ptr<platform::Texture2D> texture) {
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return platform::Sprite::Create(texture, platform::Rect(0, 0, w, h), platform::Vector2(0, 0));
}

std::string NameOf(const platform::Component& c, const std::string& overrideName) {
    return overrideName.empty() ? c.owner()->name() : overrideName;
}

// One packaged resource through a class's byte cache: the cached bytes at once, else a request;
// false when the resource does not exist.
platform::Routine Read(std::map<std::string, Bytes>& cache, int& requests, std::string path,
                       std::shared_ptr<std::optional<Bytes>> out) {
    if (auto it = cache.find(path); it != cache.end()) {
        *out = it->second;
        co_return;
    }
    // Counted before the outcome is known, so missing resources count too, while cache hits do
    // not.
    ++requests;
    auto request = platform::Resources::LoadBytesAsync(path);
    co_await platform::WaitForOperation{request};
    // A miss is not cached: `out` stays empty and a later load of the same path asks again.
    if (!request->found()) co_return;
    // Another load of the same path may have finished during the wait; emplace then keeps the
    // entry already there.
    cache.emplace(path, request->bytes());
    *out = request->bytes();
}

void StartOnGlobal(platform::Routine routine) {
    // Without a Global object nothing is started and the load's callback never runs.
    if (Global* g = Global::instance.get()) platform::StartRoutine(*g, std::move(routine));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Image loader

platform::Routine BaseAsyncResourceImageLoader::LoadTextureAsync(std::string path, std::function<void(const Bytes&)> done) {
    // Shared with the nested Read, which fills it. An empty optional means not found, which
    // differs from a resource found with zero bytes.
    auto out = std::make_shared<std::optional<Bytes>>();
    if (auto it = data.find(path); it != data.end()) {
        done(it->second);
        co_return;
    }
    co_await platform::WaitForRoutine(StartRoutine(*Global::instance.get(), Read(data, requests, path, out)));
    if (*out) done(**out);
}

void BaseAsyncResourceImageLoader::OnFirstFrame() {
    image = owner()->GetComponent<platform::ui::Image>();
    if (image) image->SetEnabled(false);
    const std::string name = NameOf(*this, OverrideImageName);
    auto format = GetResourceFormat();
    const std::string path = format ? CompositeFormat::Format(*format, {name}) : name;
    // The routine runs on Global, not on this component, so the callback goes through a Ref and
    // does nothing once the loader is gone.
    platform::Ref<BaseAsyncResourceImageLoader> self(this);
    StartOnGlobal(LoadTextureAsync(path, [self](const Bytes& bytes) {
        if (auto* loader = self.get()) loader->OnLoaded(bytes);
    }));
}

void BaseAsyncResourceImageLoader::OnLoaded(const Bytes& bytes) {
    // Without an image component the bytes are still read and cached, but nothing is decoded.
    if (!image) return;
    auto texture = Decode(bytes);
    texture->wrapMode = platform::TextureWrapMode::Clamp;
    image->SetSprite(WholeSprite(texture));
    image->SetEnabled(true);
}

// Uses the path as given, without a format. The element is hidden at once and reappears only if
// the load succeeds.
void BaseAsyncResourceImageLoader::LoadImage(platform::ui::Image* element, const std::string& path) {
    if (!element) return;
    element->SetEnabled(false);
    platform::Ref<platform::ui::Image> target(element);
    StartOnGlobal(LoadTextureAsync(path, [target](const Bytes& bytes) {
        platform::ui::Image* e = target.get();
        if (!e) return;
        e->SetSprite(WholeSprite(Decode(bytes)));
        e->SetEnabled(true);
    }));
}

void BaseAsyncResourceImageLoader::ResetForTests() {
    data.clear();
    requests = 0;
}

// ---------------------------------------------------------------------------------------------
// Texture loader

platform::Routine BaseAsyncResourceTextureLoader::LoadTextureAsync(std::vector<std::string> paths,
                                                                   std::function<void(const Bytes&)> done) {
    // Candidates are tried in order and the first one found ends the search, so earlier folders
    // win.
    for (const std::string& path : paths) {
        if (auto it = data.find(path); it != data.end()) {
            done(it->second);
            co_return;
        }
        auto out = std::make_shared<std::optional<Bytes>>();
        co_await platform::WaitForRoutine(StartRoutine(*Global::instance.get(), Read(data, requests, path, out)));
        if (*out) {
            done(**out);
            co_return;
        }
        // Lets a frame pass after each miss before the next candidate is tried.
        co_await platform::NextFrame{};
    }
}

void BaseAsyncResourceTextureLoader::OnFirstFrame() {
    meshRenderer = owner()->GetComponent<platform::MeshRenderer>();
    if (meshRenderer) meshRenderer->SetEnabled(false);
    const std::string name = NameOf(*this, OverrideImageName);
    auto format = GetResourceFormat();
    if (!format) return;  // nothing to load without a path format
    std::vector<std::string> paths;
    if (auto folders = GetFolders()) {
        // The folder is argument 0 and the name argument 1: "{0}/{1}" with folders A and B and
        // name "cat" gives "A/cat", then "B/cat". Without folders the name itself is argument 0,
        // so the format must match what GetFolders returns.
        for (const auto& folder : *folders) paths.push_back(CompositeFormat::Format(*format, {folder, name}));
    } else {
        paths.push_back(CompositeFormat::Format(*format, {name}));
    }
    platform::Ref<BaseAsyncResourceTextureLoader> self(this);
    StartOnGlobal(LoadTextureAsync(std::move(paths), [self](const Bytes& bytes) {
        if (auto* loader = self.get()) loader->OnLoaded(bytes);
    }));
}

void BaseAsyncResourceTextureLoader::OnLoaded(const Bytes& bytes) {
    auto shader = GetShaderName();
    // Checked before decoding, so a rejected shader costs no texture and adds no template.
    if (!meshRenderer || !shader || !shaders.count(*shader)) return;
    auto texture = Decode(bytes);
    // Indexing adds a null entry for a new shader, filled just below; later loads with that shader
    // reuse it.
    auto& material = templates[*shader];
    if (!material) material = std::make_shared<platform::Material>(*shader);
    // The texture goes on a copy, because setting it on the shared template would carry it over to
    // later loads with the same shader.
    auto copy = platform::Material::Copy(*material);
    copy->SetTexture("_MainTex", texture);
    meshRenderer->SetMaterial(copy);
    meshRenderer->SetEnabled(true);
}

// The shader set stays, since loading never changes it.
void BaseAsyncResourceTextureLoader::ResetForTests() {
    data.clear();
    templates.clear();
    requests = 0;
}
