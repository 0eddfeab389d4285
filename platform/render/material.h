// Material: a shader name and named properties (floats, colours, vectors, textures). Copies are
// independent: a renderer's own material is a copy of its shared one. The front end reads the
// properties when it draws.
// Depends on: math, render (texture).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/math/color.h"
#include "platform/math/vector.h"
#include "platform/render/texture.h"

namespace platform {

class Material {
public:
    explicit Material(std::string shaderName = "Standard");
    // Copies every property of `source` (the textures themselves are shared).
    Material(const Material& source) = default;
    Material& operator=(const Material& source) = default;
    static std::shared_ptr<Material> Copy(const Material& source) { return std::make_shared<Material>(source); }

    std::string name;
    const std::string& shader() const { return shader_; }
    void SetShader(std::string shaderName) { shader_ = std::move(shaderName); }
    int renderQueue = -1;  // -1: the shader's own queue

    // The main colour and texture are the properties "_Color" and "_MainTex".
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureOffset() const { return Vector2(GetVector("_MainTex_ST_Offset")); }
    void SetMainTextureOffset(const Vector2& v) { SetVector("_MainTex_ST_Offset", Vector4(v)); }
    Vector2 mainTextureScale() const;
    void SetMainTextureScale(const Vector2& v) { SetVector("_MainTex_ST_Scale", Vector4(v)); }

    // Missing properties read 0, clear, zero or null.
    void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
    float GetFloat(std::string_view property) const;
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
    void SetColor(std::string_view property, const Color& value) { colors_[std::string(property)] = value; }
    Color GetColor(std::string_view property) const;
    void SetVector(std::string_view property, const Vector4& value) { vectors_[std::string(property)] = value; }
    Vector4 GetVector(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<Texture> value) {
        textures_[std::string(property)] = std::move(value);
    }
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    // Whether any kind of property of that name is set.
    bool HasProperty(std::string_view property) const;

    void EnableKeyword(std::string_view keyword) { keywords_.insert(std::string(keyword)); }
    void DisableKeyword(std::string_view keyword) { keywords_.erase(std::string(keyword)); }
    bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.count(std::string(keyword)) > 0; }

    // Copies the properties of `source` into this material, keeping the shader.
    void CopyPropertiesFromMaterial(const Material& source);

private:
    std::string shader_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace platform
