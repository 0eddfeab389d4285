// Components that load a packaged picture without blocking a frame and put it on their object:
// BaseAsyncResourceImageLoader onto a UI image, BaseAsyncResourceTextureLoader onto a mesh renderer
// through a material made on a named shader. The resource is named after the object (or
// OverrideImageName) through a path format a subclass supplies; the bytes stay in a per-class cache
// so that objects showing the same picture read the resource once. The loading routines run on the
// application object, so they go on while the loading object is inactive.
// Main thread only. Depends on: foundation (global, composite format), platform (resources,
// render, ui).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"

namespace platform {
class Material;
class MeshRenderer;
namespace ui {
class Image;
}
}  // namespace platform

class BaseAsyncResourceImageLoader : public platform::Component {
public:
    using Bytes = std::vector<std::uint8_t>;
    static std::map<std::string, Bytes> data;
    // Resource requests made by this class (tests count them).
    static int requests;

    platform::Ref<platform::ui::Image> image;
    std::string OverrideImageName;

    // The path format with {0} for the name; none in the base.
    virtual std::optional<std::string> GetResourceFormat() const { return std::nullopt; }

    // Loads the packaged picture at `path` into any image element.
    static void LoadImage(platform::ui::Image* element, const std::string& path);
    static platform::Routine LoadTextureAsync(std::string path, std::function<void(const Bytes&)> done);
    void OnLoaded(const Bytes& bytes);
    static void ResetForTests();

    void OnFirstFrame() override;
};

class BaseAsyncResourceTextureLoader : public platform::Component {
public:
    using Bytes = std::vector<std::uint8_t>;
    static std::map<std::string, Bytes> data;
    static std::map<std::string, std::shared_ptr<platform::Material>> templates;
    // The shaders a material can be made on (the front end's).
    static std::set<std::string> shaders;
    static int requests;

    platform::Ref<platform::MeshRenderer> meshRenderer;
    std::string OverrideImageName;

    // {0} = folder and {1} = name with folders, {0} = name without; none in the base.
    virtual std::optional<std::string> GetResourceFormat() const { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> GetFolders() const { return std::nullopt; }
    virtual std::optional<std::string> GetShaderName() const { return std::nullopt; }

    // Tries the paths in order, one frame between a missing one and the next.
    static platform::Routine LoadTextureAsync(std::vector<std::string> paths, std::function<void(const Bytes&)> done);
    void OnLoaded(const Bytes& bytes);
    static void ResetForTests();

    void OnFirstFrame() override;
};
