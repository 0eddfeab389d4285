// The world in the window: a run in flight against its reference screenshot, and the cameras,
// materials and kinds of renderer in small scenes of their own.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/scene_object.h"
#include "platform/frontend/window.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/testing/test_engine.h"
#include "reference_image.h"
#include "run/generation_rules.h"
#include "run/run_loop_support.h"
#include "services/ad_configuration.h"
#include "xvfb_display.h"

using platform::Color;
using platform::Color32;
using platform::Vector3;
using platform::frontend::Window;

namespace {

// ---- Small scenes: a camera at the origin looking down +z at things 5 units ahead.

struct WorldTest : ::testing::Test {
    std::unique_ptr<platform::testing::TestEngine> t;
    std::unique_ptr<Window> window;

    void SetUp() override {
        TR_REQUIRE_DISPLAY();
        t = std::make_unique<platform::testing::TestEngine>();
        window = std::make_unique<Window>(t->engine(), tests::HiddenWindow(64, 64));
        ASSERT_TRUE(window->ok()) << window->error();
    }
    void TearDown() override {
        window.reset();
        t.reset();
    }
    platform::Camera* AddCamera(const Color& background, float depth = 0, platform::Rect rect = {0, 0, 1, 1}) {
        auto* object = t->engine().CreateObject("Camera");
        auto* camera = object->AddComponent<platform::Camera>();
        camera->clearFlags = platform::CameraClearFlags::SolidColor;
        camera->backgroundColor = background;
        camera->depth = depth;
        camera->rect = rect;
        return camera;
    }
    // A 2 x 2 quad facing the camera at (x, y, z), drawn with a material of `shader` and `color`.
    platform::SceneObject* AddQuad(const Vector3& at, const Color& color, const std::string& shader = "Unlit/Color") {
        auto* object = t->engine().CreateObject("Quad");
        object->SetPosition(at);
        auto mesh = std::make_shared<platform::Mesh>();
        mesh->vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
        mesh->SetTriangles({0, 1, 2, 2, 1, 3});
        mesh->RecalculateBounds();
        object->AddComponent<platform::MeshFilter>()->SetSharedMesh(mesh);
        auto material = std::make_shared<platform::Material>(shader);
        material->SetColor(color);
        object->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(material);
        return object;
    }
    Color32 Pixel(int x, int y) {
        t->Step(1);
        auto shot = window->Screenshot();
        return shot ? shot->GetPixel32(x, y) : Color32();
    }
};

void ExpectNear(Color32 got, Color32 want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 3) << where;
    EXPECT_NEAR(got.g, want.g, 3) << where;
    EXPECT_NEAR(got.b, want.b, 3) << where;
}

TEST_F(WorldTest, CamerasDrawByDepthIntoTheirViewportsWithTheirClearColours) {
    struct Case {
        float rightDepth;
        Color32 left, right;
    };
    const Case cases[] = {
        {1, {255, 0, 0, 255}, {0, 0, 255, 255}},   // the right-half camera draws last, over the full one
        {-1, {255, 0, 0, 255}, {255, 0, 0, 255}},  // it draws first and the full one clears it away
    };
    platform::Camera* full = AddCamera(Color(1, 0, 0));
    platform::Camera* right = AddCamera(Color(0, 0, 1), 0, {0.5f, 0, 0.5f, 1});
    ASSERT_TRUE(full && right);
    for (const Case& c : cases) {
        right->depth = c.rightDepth;
        ExpectNear(Pixel(10, 32), c.left, "left half");
        ExpectNear(Pixel(54, 32), c.right, "right half");
    }
}

TEST_F(WorldTest, MaterialsColourTintAndLightMeshesOnTheCamerasLayers) {
    AddCamera(Color(0, 0, 0));
    auto* quad = AddQuad({0, 0, 5}, Color(1, 0.5f, 0.25f));
    auto& material = *quad->GetComponent<platform::MeshRenderer>()->sharedMaterial();
    ExpectNear(Pixel(32, 32), {255, 128, 64, 255}, "colour");
    material.SetColor("_TintColor", Color(0.5f, 1, 1));
    ExpectNear(Pixel(32, 32), {128, 128, 64, 255}, "colour times tint");

    // Lit, a face turned away from the light is darker than the same face unlit.
    material.SetShader("Standard");
    const Color32 lit = Pixel(32, 32);
    EXPECT_LT(lit.r, 128);
    EXPECT_GT(lit.r, 20);

    // A layer the camera does not see is not drawn.
    quad->SetLayer(5);
    platform::Camera::allCameras()[0]->cullingMask = ~(1 << 5);
    ExpectNear(Pixel(32, 32), {0, 0, 0, 255}, "culled");
}

TEST_F(WorldTest, NearerOpaqueMeshesHideFartherOnesAndTransparentOnesBlendOverThem) {
    AddCamera(Color(0, 0, 0));
    AddQuad({0, 0, 8}, Color(0, 0, 1));
    AddQuad({0, 0, 5}, Color(1, 0, 0));  // made after, but nearer
    ExpectNear(Pixel(32, 32), {255, 0, 0, 255}, "nearer opaque");
    AddQuad({0, 0, 3}, Color(0, 1, 0, 0.5f));
    ExpectNear(Pixel(32, 32), {128, 128, 0, 255}, "half-transparent over it");

    // A mesh whose vertices were cut below its triangles' indices is left out, not read past.
    auto* cut = AddQuad({0, 0, 2}, Color(1, 1, 1));
    cut->GetComponent<platform::MeshFilter>()->sharedMesh()->vertices.resize(2);
    ExpectNear(Pixel(32, 32), {128, 128, 0, 255}, "cut mesh");
}

TEST_F(WorldTest, LinesParticlesSpritesAndBlendShapesShowWhereTheyAre) {
    AddCamera(Color(0, 0, 0));
    // A vertical line on the left.
    auto* lineObject = t->engine().CreateObject("Line");
    auto* line = lineObject->AddComponent<platform::LineRenderer>();
    line->SetPositions({{-2, -2, 5}, {-2, 2, 5}});
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = line->endColor = Color(0, 1, 0);
    // A particle on the right.
    auto* particlesObject = t->engine().CreateObject("Particles");
    particlesObject->SetPosition({2, 0, 5});
    auto* particles = particlesObject->AddComponent<platform::ParticleSystem>();
    particlesObject->AddComponent<platform::ParticleSystemRenderer>();
    platform::Particle p;
    p.startSize = 1;
    p.startLifetime = 100;
    p.startColor = Color(1, 1, 0);
    particles->SetParticles({p}, 1);
    // A sprite at the top.
    auto* spriteObject = t->engine().CreateObject("Sprite");
    spriteObject->SetPosition({0, 2, 5});
    auto texture = std::make_shared<platform::Texture2D>(4, 4);
    std::vector<Color32> magenta(16, Color32(255, 0, 255, 255));
    texture->SetPixels32(magenta);
    texture->Apply();
    spriteObject->AddComponent<platform::SpriteRenderer>()->sprite = platform::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
    // A skinned quad at the bottom whose blend shape moves it 2 units right.
    auto* skinnedObject = t->engine().CreateObject("Skinned");
    skinnedObject->SetPosition({-1, -2, 5});
    auto* skinned = skinnedObject->AddComponent<platform::SkinnedMeshRenderer>();
    skinned->sharedMesh = std::make_shared<platform::Mesh>();
    skinned->sharedMesh->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}};
    skinned->sharedMesh->SetTriangles({0, 1, 2, 2, 1, 3});
    skinned->sharedMesh->AddBlendShape("Aside", std::vector<Vector3>(4, Vector3(2, 0, 0)));
    auto white = std::make_shared<platform::Material>("Unlit/Color");
    skinned->SetSharedMaterial(white);

    // 64 pixels span 2 * 5 * tan(30 degrees) = 5.77 units: one unit is about 11 pixels.
    const auto shot = [&] {
        t->Step(1);
        return window->Screenshot();
    };
    auto frame = shot();
    ExpectNear(frame->GetPixel32(32 - 22, 32), {0, 255, 0, 255}, "line");
    EXPECT_GT(frame->GetPixel32(32 + 22, 32).r, 100) << "particle";
    EXPECT_LT(frame->GetPixel32(32 + 22, 32).b, 60) << "particle";
    ExpectNear(frame->GetPixel32(32, 32 + 22), {255, 0, 255, 255}, "sprite");
    ExpectNear(frame->GetPixel32(32 - 11, 32 - 22), {255, 255, 255, 255}, "skinned, shapes at rest");
    skinned->SetBlendShapeWeight(0, 100);
    frame = shot();
    ExpectNear(frame->GetPixel32(32 - 11, 32 - 22), {0, 0, 0, 255}, "skinned, moved away");
    ExpectNear(frame->GetPixel32(32 + 11, 32 - 22), {255, 255, 255, 255}, "skinned, moved here");
}

// ---- The game: a run in flight.

struct RunInWindowTest : run_test::MainSceneFixture {
    std::unique_ptr<Window> window;
    void SetUp() override {
        TR_REQUIRE_DISPLAY();
        AdConfiguration::ResetForTests();
        GrammarRandom::SetClockSeedSource([n = 7u]() mutable { return n++; });
        platform::Random::Shared().InitState(7);
        run_test::MainSceneFixture::SetUp();
        window = std::make_unique<Window>(t.engine(), tests::HiddenWindow());
        ASSERT_TRUE(window->ok()) << window->error();
    }
    void TearDown() override {
        window.reset();
        run_test::MainSceneFixture::TearDown();
        GrammarRandom::SetClockSeedSource({});
        AdConfiguration::ResetForTests();
    }
};

TEST_F(RunInWindowTest, ARunInFlight) {
    manager->OpenMainMenu();
    t.Step(60);
    Launch();
    t.Step(225);
    ASSERT_EQ(rocket()->activeState, RocketState::Flying);
    EXPECT_GT(window->world()->drawCalls(), 20);
    auto shot = window->Screenshot();
    ASSERT_TRUE(shot);
    tests::ExpectLikeReferenceImage(*shot, "run-in-flight");
}

}  // namespace
