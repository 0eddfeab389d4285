/*
 * Loads the colour and mask files one after the other in a routine, decodes each into a texture
 * and puts both on the image component. The image stays disabled until everything is in place, and
 * a failure at any stage switches the whole object off.
 */
#include "run/logo_loader.h"

#include "foundation/global.h"
#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/async_operation.h"
#include "platform/resources/resources.h"
#include "platform/ui/image.h"

void LogoLoader::OnCreate() {
    image = sceneObject().GetComponent<platform::ui::Image>();
    if (image) image->SetEnabled(false);
    platform::StartRoutine(*this, Load());
}

platform::Routine LogoLoader::Load() {
    auto root = Global::ResourceRoot().value_or("");
    auto colour = platform::Resources::LoadBytesAsync(root + "/Logo");
    co_await platform::WaitForOperation{colour};
    auto mask = platform::Resources::LoadBytesAsync(root + "/Logo_alpha");
    co_await platform::WaitForOperation{mask};
    // Also covers an object without an image component, which OnCreate lets through to this point.
    if (!colour || !colour->found() || !mask || !mask->found() || !image) {
        sceneObject().SetActive(false);
        co_return;
    }
    rgb = std::make_shared<platform::Texture2D>(0, 0, platform::TextureFormat::RGB24, false);
    rgb->wrapMode = platform::TextureWrapMode::Clamp;
    if (!rgb->LoadImage(colour->bytes())) {
        sceneObject().SetActive(false);
        co_return;
    }
    // Yielding here and after the mask puts the two decodes and the final assembly in separate
    // frames.
    co_await platform::NextFrame{};
    alpha = std::make_shared<platform::Texture2D>(0, 0, platform::TextureFormat::Alpha8, false);
    alpha->wrapMode = platform::TextureWrapMode::Clamp;
    if (!alpha->LoadImage(mask->bytes())) {
        sceneObject().SetActive(false);
        co_return;
    }
    co_await platform::NextFrame{};
    // An existing material is copied so that the mask is not set on an instance other images may
    // use.
    auto material = image->material() ? std::make_shared<platform::Material>(*image->material())
                                      : std::make_shared<platform::Material>("UI/LogoMask");
    material->SetTexture("_MaskTex", alpha);
    image->SetMaterial(material);
    // The sprite's size comes from the texture, which was created as 0 by 0, so this has to follow
    // LoadImage.
    image->SetSprite(platform::Sprite::Create(
        rgb, platform::Rect{0, 0, static_cast<float>(rgb->width()), static_cast<float>(rgb->height())}, {0, 0}));
    image->SetEnabled(true);
}
