/*
 * Lends out pooled preview objects and turns what the capture camera sees into a sprite or PNG
 * bytes. The calls by item type run Setup, clear the spawn point, take a dressed object and pass
 * it to the calls by object, which meet in RenderPicture. The object stays at the spawn point
 * afterwards and is released by the next capture. That is why releasing comes before taking: the
 * pool then finds the earlier copy inactive and need not make another.
 */
#include "screens/item_preview.h"

#include <algorithm>
#include <cmath>

#include "foundation/quibix_extensions.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/render/offscreen_renderer.h"
#include "platform/resources/component_registry.h"
#include "run/costume_database.h"

using platform::SceneObject;

platform::Ref<ItemPreviewSystem> ItemPreviewSystem::instance;

void ItemPreviewSystem::OnDestroyed() {
    // A duplicate that is destroyed must not clear the reference to the system in use.
    if (instance.get() == this) instance = nullptr;
}

// Runs once, from OnCreate or from the first request by item type, whichever comes first.
void ItemPreviewSystem::Setup() {
    if (setup) return;
    setup = true;
    SceneObject& self = sceneObject();
    if (!instance) {
        instance = this;
        engine().KeepAcrossLoads(&self);
    } else if (instance.get() != this) {
        // The earlier system stays the instance, and the duplicate's object is destroyed.
        engine().Destroy(&self);
    }
    lights = self.Find("Camera/Lights");
    for (auto* c : self.GetComponentsInChildren<platform::Camera>(true)) {
        // A camera on the system's own object is passed over; the capture camera is the first one
        // below it. It stays disabled between captures.
        if (c->owner() == &self) continue;
        camera = c;
        c->SetEnabled(false);
        break;
    }
    spawnPoint = self.Find("RenderPosition");
    SceneObject* pools = self.Find("Pool");
    const auto templates = self.GetComponentsInChildren<ItemPreviewObject>(true);
    // The smaller of the two counts, so each pool made has both a child under "Pool" and a
    // template. The k-th template found serves item type k.
    const std::size_t count = pools ? std::min(pools->childCount(), templates.size()) : 0;
    for (std::size_t k = 0; k < count; ++k) {
        ItemPool& pool = itemPreviewPool[static_cast<ItemType>(k)];
        pool.itemTemplate = templates[k];
        // The template is not put in the pool's list, so Get copies it but never hands it out.
        templates[k]->sceneObject().SetActive(false);
    }
}

// Being inactive is what marks a copy as free. References whose object is gone are skipped, and
// the pool grows without a limit when no copy is free. Null only when a copy is needed and the
// template is gone.
ItemPreviewObject* ItemPreviewSystem::ItemPool::Get() {
    ItemPreviewObject* found = nullptr;
    for (auto& copy : pool) {
        if (copy && !copy->sceneObject().activeSelf()) {
            found = copy.get();
            break;
        }
    }
    if (!found) {
        ItemPreviewObject* source = itemTemplate.get();
        if (!source) return nullptr;
        const SceneObject& from = source->sceneObject();
        // Only the name, parent, layer and local transform are carried over, not the template's
        // children; Skin supplies the model.
        SceneObject* object = from.engine().CreateObject(from.name(), from.parent());
        object->SetLayer(from.layer());
        object->SetLocalPosition(from.localPosition());
        object->SetLocalRotation(from.localRotation());
        object->SetLocalScale(from.localScale());
        found = source->CopyOnto(*object);
        // ItemPreviewObject::Release finds its way back through this pointer. It stays valid as
        // pools are added, because std::map does not move its entries.
        found->pool = this;
        found->Initialize();
        pool.emplace_back(found);
    }
    found->SetActive(true);
    return found;
}

void ItemPreviewSystem::ItemPool::Release(ItemPreviewObject* object) {
    if (!object) return;
    // Moving it out from under the spawn point keeps it out of later captures.
    if (ItemPreviewObject* source = itemTemplate.get()) object->sceneObject().SetParent(source->sceneObject().parent());
    object->SetActive(false);
}

// An object that came from no pool is neither moved nor deactivated, but OnReleased still runs.
void ItemPreviewObject::Release() {
    if (pool) pool->Release(this);
    OnReleased();
}

void ItemPreviewObject::SetActive(bool on) { sceneObject().SetActive(on); }

ItemPreviewObject* ItemPreviewSystem::GetPreviewObject(ItemType type, int skinIndex, int characterIndex) {
    Setup();
    auto it = itemPreviewPool.find(type);
    if (it == itemPreviewPool.end()) {
        platform::Log("ItemPreviewSystem: no pool of item type " + std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    ItemPreviewObject* object = it->second.Get();
    if (!object) return nullptr;
    object->SetActive(true);
    // With a negative index a reused copy keeps the look of its last use.
    if (skinIndex >= 0) object->Skin(skinIndex, characterIndex);
    return object;
}

std::shared_ptr<platform::RenderTexture> ItemPreviewSystem::GetTemporaryRenderTexture(int sizeX, int sizeY) {
    return std::make_shared<platform::RenderTexture>(sizeX, sizeY, 16, platform::RenderTextureFormat::ARGB32);
}

// A null keep releases every preview object found there.
void ItemPreviewSystem::ReleaseAtSpawnPoint(const SceneObject* keep) {
    SceneObject* spawn = spawnPoint.get();
    if (!spawn) return;
    for (auto* preview : spawn->GetComponentsInChildren<ItemPreviewObject>()) {
        if (&preview->sceneObject() != keep) preview->Release();
    }
}

void ItemPreviewSystem::ConfigureCaptureRig(SceneObject* object, float, float) {
    // The object may already be at the spawn point, so it is passed as the one to keep.
    ReleaseAtSpawnPoint(object);
    SceneObject* spawn = spawnPoint.get();
    // With no object the camera's framing stays as the last capture left it.
    if (!object) return;
    if (spawn) object->SetParent(spawn, true);
    const platform::Bounds bounds = QuibixExtensions::GetRendererBounds(object);
    // Extents are half sizes, so this is the longer side of the object's width and height.
    const float size = std::max(bounds.extents.x * 2, bounds.extents.y * 2);
    if (platform::Camera* c = camera.get()) {
        // Half the side plus the edge, seen from cameraZ away, gives half the angle. A size of 4
        // with edge 0.2 and cameraZ 8 gives 2 * atan(2.2 / 8), about 30.8 degrees.
        c->fieldOfView = 2 * std::atan((size * 0.5f + renderEdgeWidth) / cameraZ) * platform::Mathf::Rad2Deg;
        c->SetEnabled(true);
    }
}

std::shared_ptr<platform::Texture2D> ItemPreviewSystem::RenderPicture(SceneObject* object, int sizeX, int sizeY) {
    ConfigureCaptureRig(object, 0, 0);
    auto picture = std::make_shared<platform::Texture2D>(sizeX, sizeY, platform::TextureFormat::RGBA32, true);
    platform::Camera* c = camera.get();
    std::shared_ptr<platform::Texture2D> drawn;
    // A width or height of zero skips the rendering.
    if (c && picture->width() > 0 && picture->height() > 0) {
        auto target = GetTemporaryRenderTexture(sizeX, sizeY);
        target->antiAliasing = 4;
        target->Create();
        c->targetTexture = target;
        // The lights are on only around this one render, so they do not light anything else.
        if (auto* l = lights.get()) l->SetActive(true);
        if (auto* offscreen = engine().FindService<platform::OffscreenRenderer>()) drawn = offscreen->Render(*c);
        c->SetEnabled(false);
        if (auto* l = lights.get()) l->SetActive(false);
        // Detached before the release, so the camera does not keep a released target.
        c->targetTexture = nullptr;
        target->Release();
    }
    // The pixels are copied one for one, so a result of another size is not used.
    if (drawn && drawn->width() == picture->width() && drawn->height() == picture->height()) {
        picture->SetPixels32(drawn->GetPixels32());
    } else {
        platform::Log("ItemPreviewSystem: no front end draws previews; the " + std::to_string(sizeX) + " x " +
                      std::to_string(sizeY) + " picture is transparent");
    }
    picture->Apply();
    return picture;
}

std::shared_ptr<platform::Sprite> ItemPreviewSystem::CreateItemSprite(SceneObject* object, float, float,
                                                                      int renderSizeX, int renderSizeY) {
    auto picture = RenderPicture(object, renderSizeX, renderSizeY);
    const platform::Rect whole(0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height()));
    return platform::Sprite::Create(picture, whole, {0.5f, 0.5f});
}

std::vector<std::uint8_t> ItemPreviewSystem::CreateItemTextureBytes(SceneObject* object, float, float,
                                                                    int renderSizeX, int renderSizeY) {
    return RenderPicture(object, renderSizeX, renderSizeY)->EncodeToPNG();
}

std::shared_ptr<platform::Sprite> ItemPreviewSystem::CreateItemSprite(ItemType type, int index, int renderSizeX,
                                                                      int renderSizeY) {
    Setup();
    ReleaseAtSpawnPoint(nullptr);
    ItemPreviewObject* object = GetPreviewObject(type, index, -1);
    // If the pool gives no object, a picture of the asked size is still made, from an empty spawn
    // point.
    return CreateItemSprite(object ? &object->sceneObject() : nullptr, 0, 0, renderSizeX, renderSizeY);
}

std::vector<std::uint8_t> ItemPreviewSystem::CreateItemTextureBytes(ItemType type, int costumeIndex,
                                                                    int characterIndex, int renderSizeX,
                                                                    int renderSizeY) {
    Setup();
    ReleaseAtSpawnPoint(nullptr);
    ItemPreviewObject* object = GetPreviewObject(type, costumeIndex, characterIndex);
    return CreateItemTextureBytes(object ? &object->sceneObject() : nullptr, 0, 0, renderSizeX, renderSizeY);
}

void RocketPreviewObject::Skin(int index, int) {
    OnReleased();
    SceneObject& self = sceneObject();
    // Copied first, because destroying a child changes the list being walked.
    const std::vector<SceneObject*> children(self.children().begin(), self.children().end());
    // Destroyed at once and not at a later point, so the old model is not counted in the bounds or
    // drawn in the capture that follows.
    for (SceneObject* child : children) engine().DestroyImmediate(child);
    auto tmpl = GetTemplate(index);
    // Without a template the object is left with no model.
    if (!tmpl) return;
    SceneObject* model = platform::Instantiate(engine(), *tmpl, &self);
    if (!model) return;
    model->SetLocalPosition({0, 30, -7});
    model->SetLocalRotation(platform::Quaternion::identity() * platform::Quaternion::Euler(0, 1, 0));
}

// The pool pointer is not copied; ItemPool::Get sets it on the new copy.
ItemPreviewObject* RocketPreviewObject::CopyOnto(SceneObject& object) const {
    auto* copy = object.AddComponent<RocketPreviewObject>();
    copy->offset = offset;
    copy->displayRotation = displayRotation;
    copy->parent = parent;
    return copy;
}

std::shared_ptr<const platform::Template> RocketPreviewObject::GetTemplate(int index) {
    const CostumeData* costume = CostumeDatabase::GetData(index);
    // A costume that names no template also gives null.
    if (!costume || !costume->templateName) return nullptr;
    return CostumeDatabase::GetRocketTemplate(*costume->templateName);
}

// Sets the layer on the object itself and on its whole subtree.
void RocketPreviewObject::SetLayerOnChildren(SceneObject* object, int layer) {
    if (!object) return;
    object->SetLayer(layer);
    for (SceneObject* child : object->children()) SetLayerOnChildren(child, layer);
}

void RegisterItemPreviewComponents() {
    platform::ComponentRegistry::Register<ItemPreviewSystem>(
        "ItemPreviewSystem", [](ItemPreviewSystem& s, platform::TemplateContext& f) {
            // These two values set the margin and distance that ConfigureCaptureRig frames with.
            f.Read("renderEdgeWidth", s.renderEdgeWidth);
            f.Read("cameraZ", s.cameraZ);
        });
    platform::ComponentRegistry::Register<RocketPreviewObject>("RocketPreviewObject");
}
