// RocketAsyncImageResourceLoader: fills the UI image on its object with a packaged picture that is
// read only when asked for (Load), in the background. A picture can come with an alpha twin (the
// same name followed by "_alpha") that the image's material combines through "_MaskTex". Decoded
// textures are shared process-wide in a cache keyed by resource path and pixel format, so a
// colour load and an alpha or default-format load of one path never hand each other a texture of
// the wrong format; the system's low-memory notification drops the cache.
// Loads run on the application object (when one exists), so they finish even when the loader's
// object is deactivated meanwhile; a loader destroyed meanwhile ignores the result.
// Main thread only. Depends on: platform/resources, platform/render, platform/ui, foundation.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/render/texture.h"

namespace platform::ui {
class Image;
}

class RocketAsyncImageResourceLoader : public platform::Component {
public:
    using TexturePtr = std::shared_ptr<platform::Texture2D>;
    using CacheKey = std::pair<std::string, platform::TextureFormat>;

    // The format of colour textures: 16-bit at this much system memory (MB) or less, else 32-bit.
    static constexpr int kLowMemoryDeviceMb = 1024;
    static std::map<CacheKey, TexturePtr> data;
    static bool dictionaryInitialised;
    static platform::TextureFormat textureFormat;
    // How many resource reads the loaders started (each path and format is decoded at most once
    // while it stays cached).
    static int resourceReads;

    platform::Ref<platform::ui::Image> image;
    std::string OverrideImageName;
    bool mergeAlphaChannel = true;
    bool loadStarted = false;
    bool spriteLoaded = false;
    bool maskLoaded = false;
    bool loaded = false;

    // The resource path of a picture, with {0} for its name: resource root + "/Cutscene/{0}".
    virtual std::string GetResourceFormat() const;
    // Starts loading once; later calls do nothing.
    virtual void Load();
    // The resource path this loader reads its colour image from.
    std::string ResourcePath() const;

    // Loads the picture at `filepath` into any image, without alpha, in the default format.
    static void LoadImage(platform::ui::Image* image, const std::string& filepath);
    static void LowMemory();
    static void ResetForTests();

    void OnFirstFrame() override;

private:
    static void InitialiseCache();
    static platform::Routine LoadTextureAsync(std::string path, platform::TextureFormat format, bool mipChain,
                                              std::function<void(const TexturePtr&)> onLoaded);
    static void Run(platform::Component& fallback, platform::Routine routine);
    void OnLoadedSprite(const TexturePtr& texture);
    void OnLoadedMask(const TexturePtr& texture);
};
