/*
 * Looks up a material's properties in one map per kind, with a default when the name is absent,
 * and copies them between materials.
 */
#include "platform/render/material.h"

namespace platform {

Material::Material(std::string shaderName) : shader_(std::move(shaderName)) {}

// An unset scale reads (1, 1), where GetVector would answer zero and collapse the texture
// coordinates.
Vector2 Material::mainTextureScale() const {
    auto it = vectors_.find("_MainTex_ST_Scale");
    return it == vectors_.end() ? Vector2(1, 1) : Vector2(it->second);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    if (it != colors_.end()) return it->second;
    // The main colour of a fresh material is white, as shaders default it.
    return property == "_Color" ? Color::white() : Color::clear();
}

Vector4 Material::GetVector(std::string_view property) const {
    auto it = vectors_.find(property);
    return it == vectors_.end() ? Vector4() : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

// Tests stored entries, not defaults: "_Color" is absent until set although GetColor answers
// white. A texture set to null counts as present, and keywords are not looked at.
bool Material::HasProperty(std::string_view property) const {
    return floats_.count(property) || colors_.count(property) || vectors_.count(property) ||
           textures_.count(property);
}

// Replaces whole maps, so properties missing in the source disappear here. The name and
// renderQueue stay, like the shader.
void Material::CopyPropertiesFromMaterial(const Material& source) {
    floats_ = source.floats_;
    colors_ = source.colors_;
    vectors_ = source.vectors_;
    textures_ = source.textures_;
    keywords_ = source.keywords_;
}

}  // namespace platform
