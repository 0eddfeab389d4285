// The item preview system headless: pictures are transparent of the asked size with one line
// logged, preview objects are pooled and reused, and framing widens the camera to the object.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "run/run_loop_support.h"
#include "screens/item_preview.h"

namespace {

using Type = ItemPreviewSystem::ItemType;

struct ItemPreviewTest : run_test::RunLoopFixture {
    ItemPreviewSystem* system = nullptr;
    // The static instance is cleared first, so that the system created from the template becomes
    // the instance. A system left from another test would otherwise keep that place, as the first
    // test below shows.
    void SetUp() override {
        RunLoopFixture::SetUp();
        ItemPreviewSystem::ResetForTests();
        ASSERT_TRUE(platform::Instantiate(t.engine(), *platform::Resources::LoadTemplate("TumboRocket/ItemPreview")));
        system = ItemPreviewSystem::instance.get();
        ASSERT_TRUE(system);
    }
    void TearDown() override {
        ItemPreviewSystem::ResetForTests();
        RunLoopFixture::TearDown();
    }
    platform::SceneObject* Spawn() { return system->spawnPoint.get(); }
};

TEST_F(ItemPreviewTest, SetUpFindsTheRigAndLeavesTheCameraLightsAndTemplateOff) {
    ASSERT_TRUE(system->camera && system->lights && system->spawnPoint);
    EXPECT_FALSE(system->camera->enabled());
    EXPECT_FALSE(system->lights->activeSelf());
    ASSERT_EQ(system->itemPreviewPool.size(), 1u);
    EXPECT_FALSE(system->itemPreviewPool[Type::Rocket].itemTemplate->sceneObject().activeSelf());

    // A second system gives way to the first.
    auto* second = platform::Instantiate(t.engine(), *platform::Resources::LoadTemplate("TumboRocket/ItemPreview"));
    ASSERT_TRUE(second);
    // The surplus system is gone from the scene after one step. Until then the count below could
    // still include it.
    t.Step(1);
    EXPECT_EQ(ItemPreviewSystem::instance.get(), system);
    EXPECT_EQ(t.engine().FindComponents<ItemPreviewSystem>(true).size(), 1u);
}

TEST_F(ItemPreviewTest, WithoutAFrontEndPicturesAreTransparentOfTheAskedSizeWithOneLineLogged) {
    platform::LogCapture log;
    // The bytes are an encoded picture and not raw pixels, so they are decoded again below to
    // check size and alpha. Width and height differ so that swapping them would show.
    const auto bytes = system->CreateItemTextureBytes(Type::Rocket, 0, -1, 64, 32);
    platform::Texture2D picture;
    ASSERT_TRUE(picture.LoadImage(bytes));
    EXPECT_EQ(picture.width(), 64);
    EXPECT_EQ(picture.height(), 32);
    for (const auto& c : picture.GetPixels32()) ASSERT_EQ(c.a, 0);
    int lines = 0;
    // Each matching line adds one, however often it contains the name, so the sum is a number of
    // lines.
    for (const auto& line : log.lines()) lines += line.find("ItemPreviewSystem") != std::string::npos;
    EXPECT_EQ(lines, 1);

    const auto sprite = system->CreateItemSprite(Type::Rocket, 0, ItemPreviewSystem::ITEM_TEX_SIZE,
                                                 ItemPreviewSystem::ITEM_TEX_SIZE);
    ASSERT_TRUE(sprite && sprite->texture());
    EXPECT_EQ(sprite->rect().width, 256);
    EXPECT_EQ(sprite->normalizedPivot().x, 0.5f);
    EXPECT_EQ(sprite->texture()->width(), 256);
    // The capture has to leave the rig as it found it: camera and lights off, and no target
    // texture still attached.
    EXPECT_FALSE(system->camera->enabled());
    EXPECT_FALSE(system->camera->targetTexture);
    EXPECT_FALSE(system->lights->activeSelf());
}

TEST_F(ItemPreviewTest, TwoPicturesInARowReuseOneCopyThatHoldsOneRocketModel) {
    system->CreateItemSprite(Type::Rocket, 0, 16, 16);
    auto& pool = system->itemPreviewPool[Type::Rocket];
    ASSERT_EQ(pool.pool.size(), 1u);
    ItemPreviewObject* first = pool.pool[0].get();
    EXPECT_EQ(first->sceneObject().parent(), Spawn());
    EXPECT_TRUE(first->sceneObject().activeSelf());

    // The second picture takes the same preview object from the pool. The single child checked
    // below shows that the model of the first picture was replaced and not joined by another.
    system->CreateItemSprite(Type::Rocket, 1, 16, 16);
    ASSERT_EQ(pool.pool.size(), 1u);
    EXPECT_EQ(pool.pool[0].get(), first);
    EXPECT_EQ(first->sceneObject().parent(), Spawn());
    ASSERT_EQ(first->sceneObject().childCount(), 1u);
    const auto* model = first->sceneObject().GetChild(0);
    EXPECT_EQ(model->localPosition(), platform::Vector3(0, 30, -7));
    // The angle comes back through a rotation, so it is compared with a small tolerance.
    EXPECT_NEAR(model->localEulerAngles().y, 1.0f, 1e-3f);

    // Framing another object sends the preview back to its pool.
    auto* other = t.engine().CreateObject("Other");
    // Any object can be framed, not only a pooled one. The preview that stood at the spawn point
    // is switched off and goes back under the parent of its template, ready for the next use.
    system->CreateItemSprite(other, 0, 0, 16, 16);
    EXPECT_FALSE(first->sceneObject().activeSelf());
    EXPECT_EQ(first->sceneObject().parent(), pool.itemTemplate->sceneObject().parent());
}

TEST_F(ItemPreviewTest, FramingFitsTheLargerOfWidthAndHeightPlusTheEdge) {
    auto* object = t.engine().CreateObject("Model");
    auto mesh = std::make_shared<platform::Mesh>();
    // The mesh is 3 wide and 5 high, so the height is the side that has to fit.
    // RecalculateBounds() is needed because setting the vertices alone does not update the bounds.
    mesh->vertices = {{-1.5f, -2.5f, 0}, {1.5f, 2.5f, 0.5f}};
    mesh->RecalculateBounds();
    object->AddComponent<platform::MeshFilter>()->SetSharedMesh(mesh);
    object->AddComponent<platform::MeshRenderer>();
    system->ConfigureCaptureRig(object, 3, 4);
    EXPECT_NEAR(system->camera->fieldOfView, 37.3f, 0.05f);
    // Called by itself, ConfigureCaptureRig leaves the camera on and the object under the spawn
    // point. In the picture tests above, the camera is off again once the picture is made.
    EXPECT_TRUE(system->camera->enabled());
    EXPECT_EQ(object->parent(), Spawn());
}

TEST_F(ItemPreviewTest, ATypeWithoutAPoolAnswersNothing) {
    platform::LogCapture log;
    // The value 3 has no entry in the pools. The answer is a null pointer and a line in the log,
    // so a caller has to check the result.
    EXPECT_EQ(system->GetPreviewObject(static_cast<Type>(3), 0, -1), nullptr);
    EXPECT_TRUE(log.Contains("no pool"));
}

}  // namespace
