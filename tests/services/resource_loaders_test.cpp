/*
 * Checks the loaders that fill an image or a renderer's material from packaged resources, found by
 * the name of the object they sit on. A loader disables its element, requests the resource over
 * several frames and enables the element once the picture is there. Bytes, shader templates and
 * request counters are static and shared by the loaders of a kind, so the fixture resets them
 * before each test.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "services/online_test_support.h"
#include "services/resource_loaders.h"

namespace {

// The packaged default loading picture, 540 x 960, named after the object in "Common/".
struct CommonImageLoader : BaseAsyncResourceImageLoader {
    std::optional<std::string> GetResourceFormat() const override { return "Common/{0}"; }
};

struct FolderTextureLoader : BaseAsyncResourceTextureLoader {
    // "Missing" comes first on purpose, so the loader has to fail once before it finds the picture
    // in "Common".
    std::vector<std::string> folders = {"Missing", "Common"};
    std::optional<std::string> shader = "Unlit/Texture";
    std::optional<std::string> GetResourceFormat() const override { return "{0}/{1}"; }
    std::optional<std::vector<std::string>> GetFolders() const override { return folders; }
    std::optional<std::string> GetShaderName() const override { return shader; }
};

struct ResourceLoadersTest : OnlineTest {
    void SetUp() override {
        OnlineTest::SetUp();
        BaseAsyncResourceImageLoader::ResetForTests();
        BaseAsyncResourceTextureLoader::ResetForTests();
    }
    platform::ui::Image* ImageObject(const std::string& name, const std::string& overrideName = {}) {
        auto* object = t->CreateObject(name);
        auto* image = object->AddComponent<platform::ui::Image>();
        // The override is set before the first frame runs, so the loader already sees it when its
        // routine picks the path.
        object->AddComponent<CommonImageLoader>()->OverrideImageName = overrideName;
        return image;
    }
    static int Width(platform::ui::Image* image) {
        // -1 stands for no sprite, which keeps an empty element apart from a picture of any size.
        return image->sprite() ? image->sprite()->texture()->width() : -1;
    }
};

}  // namespace

TEST_F(ResourceLoadersTest, ImagesOfTheSameNameReadTheResourceOnce) {
    auto* a = ImageObject("DefaultLoadingScreen.jpg");
    auto* b = ImageObject("DefaultLoadingScreen.jpg");
    auto* c = ImageObject("Anything", "DefaultLoadingScreen.jpg");
    auto* missing = ImageObject("NoSuchPicture.jpg");
    t.Step();
    EXPECT_FALSE(a->enabled()) << "disabled until loaded";
    EXPECT_TRUE(PumpUntil([&] { return a->enabled() && b->enabled() && c->enabled(); }));
    for (auto* image : {a, b, c}) EXPECT_EQ(Width(image), 540);
    EXPECT_EQ(a->sprite()->pivot(), platform::Vector2(0, 0));
    EXPECT_EQ(a->sprite()->texture()->wrapMode, platform::TextureWrapMode::Clamp);
    // The first object requests it; the later ones wait for the same path or take the cached bytes.
    EXPECT_LE(BaseAsyncResourceImageLoader::requests, 4);
    EXPECT_EQ(BaseAsyncResourceImageLoader::data.size(), 1u);
    EXPECT_FALSE(missing->enabled()) << "a missing resource leaves the element disabled";

    const int before = BaseAsyncResourceImageLoader::requests;
    auto* later = ImageObject("DefaultLoadingScreen.jpg");
    t.Step();
    EXPECT_TRUE(later->enabled()) << "cached bytes arrive in the routine's first step";
    EXPECT_EQ(BaseAsyncResourceImageLoader::requests, before);

    auto* any = t->CreateObject("Other")->AddComponent<platform::ui::Image>();
    // The static form needs no loader component and, with the bytes cached, finishes within the
    // call.
    BaseAsyncResourceImageLoader::LoadImage(any, "Common/DefaultLoadingScreen.jpg");
    EXPECT_TRUE(any->enabled());
    EXPECT_EQ(Width(any), 540);
}

TEST_F(ResourceLoadersTest, ATextureLoaderTriesItsFoldersInOrder) {
    auto* object = t->CreateObject("DefaultLoadingScreen.jpg");
    auto* renderer = object->AddComponent<platform::MeshRenderer>();
    object->AddComponent<FolderTextureLoader>();
    t.Step();
    EXPECT_FALSE(renderer->enabled());
    ASSERT_TRUE(PumpUntil([&] { return renderer->enabled(); }));
    EXPECT_EQ(BaseAsyncResourceTextureLoader::requests, 2) << "the missing folder first, then Common";
    auto material = renderer->sharedMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->shader(), "Unlit/Texture");
    ASSERT_NE(material->mainTexture(), nullptr);
    EXPECT_EQ(material->mainTexture()->width(), 540);
    // Objects get their own material, so changing the texture of one leaves the shared template
    // and other objects alone.
    EXPECT_NE(material, BaseAsyncResourceTextureLoader::templates["Unlit/Texture"]) << "a copy of the template";

    auto* unknown = t->CreateObject("DefaultLoadingScreen.jpg");
    auto* hidden = unknown->AddComponent<platform::MeshRenderer>();
    unknown->AddComponent<FolderTextureLoader>()->shader = "No/Such/Shader";
    // The picture itself exists, so a few frames are given for a wrong enable to show.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(hidden->enabled()) << "no shader of that name: nothing shown";
}
