/*
 * Reads packaged pictures in the background, decodes them into shared textures and hands them to
 * UI images. Load starts one LoadTextureAsync for the colour picture and, if wanted, a second for
 * its mask; LoadImage starts a single one for an image without a loader. Each routine looks in the
 * cache first and reports a texture through its callback, which checks that the image still
 * exists. Both entry points call InitialiseCache before loading, because it empties the cache and
 * picks the colour format.
 */
#include "screens/comic_image_loader.h"

#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/resources/async_operation.h"
#include "platform/resources/resources.h"
#include "platform/ui/image.h"

std::map<RocketAsyncImageResourceLoader::CacheKey, RocketAsyncImageResourceLoader::TexturePtr>
    RocketAsyncImageResourceLoader::data;
bool RocketAsyncImageResourceLoader::dictionaryInitialised = false;
platform::TextureFormat RocketAsyncImageResourceLoader::textureFormat = platform::TextureFormat::ARGB32;
int RocketAsyncImageResourceLoader::resourceReads = 0;

namespace {

// ResourcePath replaces exactly 3 characters, the length of this text; the two must change
// together.
constexpr const char* kPlaceholder = "{0}";
constexpr const char* kMaskShader = "UI/LogoMask";

std::shared_ptr<platform::Sprite> WholeSprite(const RocketAsyncImageResourceLoader::TexturePtr& texture) {
    return platform::Sprite::Create(
        texture, platform::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}, {0, 0});
}

}  // namespace

// The limit itself counts as low memory: 1024 MB gives ARGB4444, 1025 MB gives ARGB32. The flag
// also keeps repeated loads from adding the low-memory listener again.
void RocketAsyncImageResourceLoader::InitialiseCache() {
    if (dictionaryInitialised) return;
    dictionaryInitialised = true;
    data.clear();
    textureFormat = platform::SystemInfo::systemMemorySize() <= kLowMemoryDeviceMb ? platform::TextureFormat::ARGB4444
                                                                                   : platform::TextureFormat::ARGB32;
    platform::Application::lowMemory().Add([] { LowMemory(); });
}

void RocketAsyncImageResourceLoader::ResetForTests() {
    data.clear();
    dictionaryInitialised = false;
    resourceReads = 0;
}

// Gives up the cache's own shares only; a texture still held elsewhere lives on, and the next load
// of its path reads the resource again.
void RocketAsyncImageResourceLoader::LowMemory() { data.clear(); }

std::string RocketAsyncImageResourceLoader::GetResourceFormat() const {
    return Global::ResourceRoot().value_or("") + "/Cutscene/" + kPlaceholder;
}

// With the root "Res" and an object named "Page1" the result is "Res/Cutscene/Page1". A format
// from an override that lacks the placeholder is used as it stands.
std::string RocketAsyncImageResourceLoader::ResourcePath() const {
    std::string path = GetResourceFormat();
    const std::string name = OverrideImageName.empty() ? sceneObject().name() : OverrideImageName;
    if (auto at = path.find(kPlaceholder); at != std::string::npos) path.replace(at, 3, name);
    return path;
}

void RocketAsyncImageResourceLoader::Run(platform::Component& fallback, platform::Routine routine) {
    Global* app = Global::instance.get();
    platform::StartRoutine(app ? static_cast<platform::Component&>(*app) : fallback, std::move(routine));
}

void RocketAsyncImageResourceLoader::Load() {
    if (loadStarted) return;
    InitialiseCache();
    image = sceneObject().GetComponent<platform::ui::Image>();
    // Hidden until OnLoadedSprite has a picture to show; if the load fails, the image stays
    // hidden.
    if (auto* i = image.get()) i->SetEnabled(false);
    const std::string path = ResourcePath();
    // The callbacks hold a reference that turns null with the loader, as the routine may outlive
    // it.
    platform::Ref<RocketAsyncImageResourceLoader> self(this);
    Run(*this, LoadTextureAsync(path, textureFormat, false, [self](const TexturePtr& t) {
            if (auto* loader = self.get()) loader->OnLoadedSprite(t);
        }));
    if (mergeAlphaChannel) {
        Run(*this, LoadTextureAsync(path + "_alpha", platform::TextureFormat::Alpha8, false, [self](const TexturePtr& t) {
                if (auto* loader = self.get()) loader->OnLoadedMask(t);
            }));
    }
    loadStarted = true;
}

void RocketAsyncImageResourceLoader::OnFirstFrame() { Load(); }

// Path and callback are taken by value because the routine goes on after its caller has returned.
// On failure the callback is not called, so the loader's `loaded` stays false.
platform::Routine RocketAsyncImageResourceLoader::LoadTextureAsync(std::string path, platform::TextureFormat format,
                                                                   bool mipChain,
                                                                   std::function<void(const TexturePtr&)> onLoaded) {
    // The mip setting is not part of the key. The calls here keep it tied to the format: RGBA32
    // comes with mips, the colour and mask formats without. A new call that breaks this pairing
    // could receive a texture of the other kind.
    const CacheKey key{path, format};
    if (auto hit = data.find(key); hit != data.end()) {
        onLoaded(hit->second);
        co_return;
    }
    ++resourceReads;
    auto request = platform::Resources::LoadBytesAsync(path);
    co_await platform::WaitForOperation{request};
    if (!request || !request->found()) co_return;
    TexturePtr texture;
    // Looked up again after the wait, since another load of the same key may have finished
    // meanwhile; its texture is then shared instead of decoding a second one.
    if (auto hit = data.find(key); hit != data.end()) {
        texture = hit->second;
    } else {
        texture = std::make_shared<platform::Texture2D>(2, 2, format, mipChain);
        texture->wrapMode = platform::TextureWrapMode::Clamp;
        // Bytes that are no picture leave the image as it was, as a missing resource does.
        if (!texture->LoadImage(request->bytes())) co_return;
        texture->name = path;
        // Stored only after decoding succeeded, so a failed picture is read anew by the next load.
        data[key] = texture;
    }
    onLoaded(texture);
}

void RocketAsyncImageResourceLoader::OnLoadedSprite(const TexturePtr& texture) {
    platform::ui::Image* target = image.get();
    if (!target) return;
    target->SetSprite(WholeSprite(texture));
    target->SetEnabled(true);
    spriteLoaded = true;
    // Colour and mask may arrive in either order. If the mask is first, OnLoadedMask leaves
    // `loaded` false because spriteLoaded is false, and this line then sets it.
    loaded = !mergeAlphaChannel || maskLoaded;
}

void RocketAsyncImageResourceLoader::OnLoadedMask(const TexturePtr& texture) {
    platform::ui::Image* target = image.get();
    if (!target) return;
    // Works on a copy of the material, so the mask does not show up on other images that use the
    // same one.
    auto material = target->material() ? std::make_shared<platform::Material>(*target->material())
                                       : std::make_shared<platform::Material>(kMaskShader);
    material->SetTexture("_MaskTex", texture);
    target->SetMaterial(material);
    maskLoaded = true;
    loaded = spriteLoaded;
}

void RocketAsyncImageResourceLoader::LoadImage(platform::ui::Image* image, const std::string& filepath) {
    if (!image) return;
    InitialiseCache();
    image->SetEnabled(false);
    platform::Ref<platform::ui::Image> target(image);
    Run(*image, LoadTextureAsync(filepath, platform::TextureFormat::RGBA32, true, [target](const TexturePtr& t) {
            platform::ui::Image* i = target.get();
            if (!i) return;
            i->SetSprite(WholeSprite(t));
            i->SetEnabled(true);
        }));
}
