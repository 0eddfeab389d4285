// LogoLoader: builds a logo image with a separate alpha mask from two packaged image files
// (resource root + "/Logo" and "/Logo_alpha"): the colour goes to the sprite, the mask to the
// material's texture "_MaskTex". A missing file deactivates the logo object.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace platform {
class Texture2D;
namespace ui {
class Image;
}
}  // namespace platform

class LogoLoader : public platform::Component {
public:
    platform::ui::Image* image = nullptr;
    std::shared_ptr<platform::Texture2D> rgb;
    std::shared_ptr<platform::Texture2D> alpha;

    void OnCreate() override;

private:
    platform::Routine Load();
};
