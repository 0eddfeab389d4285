// ItemPreviewSystem: pictures of game items drawn off screen. An item's preview object (taken from
// its type's pool and dressed by Skin) is parented to "RenderPosition", the system's own camera
// is framed so the object's renderers fill the picture, and the camera renders once into a
// temporary target with the "Camera/Lights" on; the pixels come back as a sprite or PNG bytes.
// The one item type is the rocket, whose preview object shows the rocket model of a costume of
// the catalogue. Without a front end (headless runs) a picture is transparent, of the asked size,
// and one line is logged.
// Scene layout below the system: "Camera" (the first camera below the system) with "Lights",
// "RenderPosition", and "Pool" whose k-th child is (or holds) the template of item type k.
// Main thread only. Depends on: core, render (camera, offscreen renderer, sprite, texture),
// resources (templates), foundation (global, extensions), run (costume database).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/template.h"

class ItemPreviewObject;

class ItemPreviewSystem : public platform::Component {
public:
    enum class ItemType : std::int32_t { Rocket = 0 };

    // The copies of one item type's preview object.
    struct ItemPool {
        std::vector<platform::Ref<ItemPreviewObject>> pool;
        // The object the copies are made from; deactivated when the pool is built.
        platform::Ref<ItemPreviewObject> itemTemplate;
        // The first inactive copy, or a new one under the template's parent; activated.
        ItemPreviewObject* Get();
        // Back under the template's parent, deactivated.
        void Release(ItemPreviewObject* object);
    };

    static constexpr int ITEM_TEX_SIZE = 256;
    static constexpr int ITEM_TEX_SIZE_LOW_MEM = 64;

    static platform::Ref<ItemPreviewSystem> instance;

    std::map<ItemType, ItemPool> itemPreviewPool;
    platform::Ref<platform::SceneObject> lights;
    platform::Ref<platform::SceneObject> spawnPoint;
    float renderEdgeWidth = 0.2f;
    float cameraZ = 8;
    platform::Ref<platform::Camera> camera;
    bool setup = false;

    void OnCreate() override { Setup(); }
    void OnDestroyed() override;

    std::shared_ptr<platform::Sprite> CreateItemSprite(ItemType type, int index, int renderSizeX, int renderSizeY);
    std::vector<std::uint8_t> CreateItemTextureBytes(ItemType type, int costumeIndex, int characterIndex,
                                                     int renderSizeX, int renderSizeY);
    // Any object's picture; the offsets have no effect.
    std::shared_ptr<platform::Sprite> CreateItemSprite(platform::SceneObject* object, float xOffset, float yOffset,
                                                       int renderSizeX, int renderSizeY);
    std::vector<std::uint8_t> CreateItemTextureBytes(platform::SceneObject* object, float xOffset, float yOffset,
                                                     int renderSizeX, int renderSizeY);
    // By item: the objects at the spawn point go back to their pools first, so a second picture
    // reuses the copy of the first.
    // A dressed preview object of the type's pool (Skin only when skinIndex >= 0); null, with a
    // line logged, for a type without a pool.
    ItemPreviewObject* GetPreviewObject(ItemType type, int skinIndex, int characterIndex);
    // 32-bit colour with a 16-bit depth buffer.
    static std::shared_ptr<platform::RenderTexture> GetTemporaryRenderTexture(int sizeX, int sizeY);
    // Releases the preview objects at the spawn point, parents `object` there and widens the
    // camera's field of view to the object's renderers plus the edge (offsets have no effect).
    void ConfigureCaptureRig(platform::SceneObject* object, float xOffset, float yOffset);

    static void ResetForTests() { instance = nullptr; }

private:
    void Setup();
    // Sends the preview objects at the spawn point (other than `keep`) back to their pools.
    void ReleaseAtSpawnPoint(const platform::SceneObject* keep);
    // The picture of `object` as a texture of the asked size (transparent without a front end).
    std::shared_ptr<platform::Texture2D> RenderPicture(platform::SceneObject* object, int sizeX, int sizeY);
};

class ItemPreviewObject : public platform::Component {
public:
    platform::Vector2 offset;
    ItemPreviewSystem::ItemPool* pool = nullptr;

    virtual void Initialize() {}
    // Dresses the object as the item with that index.
    virtual void Skin(int index, int indexTwo) = 0;
    virtual void OnReleased() {}
    // A component of the same kind and fields on `object` (how a pool makes its copies).
    virtual ItemPreviewObject* CopyOnto(platform::SceneObject& object) const = 0;

    void Release();
    void SetActive(bool on);
};

class RocketPreviewObject : public ItemPreviewObject {
public:
    enum class Status : std::int32_t { None = 0, Locked = 1 };

    std::vector<float> displayRotation;
    platform::Ref<platform::SceneObject> parent;

    void Initialize() override {}
    // Replaces the children with the rocket model of the costume at `index` of the catalogue.
    void Skin(int index, int indexTwo) override;
    ItemPreviewObject* CopyOnto(platform::SceneObject& object) const override;

    // The rocket template of the costume at `index`; null outside the catalogue.
    static std::shared_ptr<const platform::Template> GetTemplate(int index);
    static void SetLayerOnChildren(platform::SceneObject* object, int layer);
};

// Registers "ItemPreviewSystem" ("renderEdgeWidth", "cameraZ") and "RocketPreviewObject".
void RegisterItemPreviewComponents();
