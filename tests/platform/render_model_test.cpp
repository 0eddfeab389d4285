/*
 * Tests the data that drawing is built from: materials, meshes and their bounds, blend shapes,
 * lines and animator parameters. Nothing is drawn; a test sets values through a component or asset
 * and reads the result back. Two themes recur: shared assets must survive edits made through one
 * renderer or filter, and bad input must be refused without changing what was there. Mesh tests
 * start from the same small cube, whose corner order the expected numbers rely on.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/animator.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_engine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// The three low bits of i choose the sign of x, y and z, so vertex 0 is the lowest corner, vertex
// 1 differs from it in x alone and vertex 7 is the highest corner. The two triangles cover just
// the face at z = -0.5, yet the bounds span the whole cube because they come from the vertices.
std::shared_ptr<Mesh> UnitCube() {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 8; ++i) {
        mesh->vertices.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    }
    mesh->SetTriangles({0, 1, 2, 1, 3, 2});
    mesh->RecalculateBounds();
    return mesh;
}

TEST(Material, CopiesAreIndependent) {
    Material a("Custom/Glow");
    a.SetFloat("_Glow", 2);
    a.SetColor(Color::red());
    Material b(a);
    b.SetFloat("_Glow", 5);
    EXPECT_EQ(a.GetFloat("_Glow"), 2);
    EXPECT_EQ(b.GetFloat("_Glow"), 5);
    EXPECT_EQ(b.shader(), "Custom/Glow");
    EXPECT_EQ(b.color(), Color::red());
    EXPECT_EQ(Material().color(), Color::white());
    EXPECT_EQ(a.GetFloat("_Missing"), 0);
    EXPECT_FALSE(a.HasProperty("_Missing"));
}

TEST(Mesh, BoundsAndTriangleChecks) {
    LogCapture log;
    auto mesh = UnitCube();
    EXPECT_EQ(mesh->bounds().size(), Vector3(1, 1, 1));
    // Two indices make no whole triangle, and index 8 is one past the last of the eight vertices.
    // Both calls must leave the six earlier indices in place.
    EXPECT_FALSE(mesh->SetTriangles({0, 1}));
    EXPECT_FALSE(mesh->SetTriangles({0, 1, 8}));
    EXPECT_EQ(mesh->triangles().size(), 6u);
    Mesh combined;
    combined.Combine(*mesh, Matrix4x4::Translate({10, 0, 0}));
    // Passing false puts these triangles in a submesh of their own. Their indices are shifted by
    // the 8 vertices already present, so the first one, 0, becomes 8. The moved copy spans x from
    // 9.5 to 10.5, which stretches the joint bounds from -0.5 to 10.5.
    combined.Combine(*mesh, Matrix4x4::identity(), false);
    EXPECT_EQ(combined.vertexCount(), 16);
    EXPECT_EQ(combined.subMeshCount(), 2);
    EXPECT_EQ(combined.GetTriangles(1)[0], 8);
    EXPECT_EQ(combined.bounds().min(), Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(combined.bounds().max(), Vector3(10.5f, 0.5f, 0.5f));
}

TEST(Renderer, WorldBoundsFollowTheMeshAndTheTransform) {
    TestEngine t;
    SceneObject* o = t->CreateObject("Box");
    o->AddComponent<MeshFilter>()->SetSharedMesh(UnitCube());
    auto* r = o->AddComponent<MeshRenderer>();
    o->SetPosition({0, 5, 0});
    o->SetLocalScale({2, 4, 2});
    EXPECT_EQ(r->bounds().center, Vector3(0, 5, 0));
    EXPECT_EQ(r->bounds().size(), Vector3(2, 4, 2));
    o->SetRotation(Quaternion::Euler(0, 0, 90));
    // A quarter turn about z lays the 4 unit height along x. The rotation goes through floats,
    // hence the tolerance.
    EXPECT_NEAR(r->bounds().size().x, 4, 1e-4f);
}

TEST(Renderer, OwnMaterialsAreCopiesOfTheShared) {
    TestEngine t;
    auto* r = t->CreateObject("Box")->AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>();
    r->SetSharedMaterial(shared);
    r->material()->SetColor(Color::blue());
    EXPECT_EQ(shared->color(), Color::white());
    // Asking for the renderer's own material puts a copy in its slot, so the shared getter now
    // returns that copy and the original stays white. The mesh filter behaves alike: clearing its
    // own mesh leaves the source with 8 vertices.
    EXPECT_NE(r->sharedMaterial(), shared);
    EXPECT_EQ(r->sharedMaterial()->color(), Color::blue());
    auto mf = t->CreateObject("F")->AddComponent<MeshFilter>();
    auto mesh = UnitCube();
    mf->SetSharedMesh(mesh);
    mf->mesh()->vertices.clear();
    EXPECT_EQ(mesh->vertexCount(), 8);
}

TEST(SkinnedMeshRenderer, BlendShapeWeightsMixTheShapesOffsetsIn) {
    TestEngine t;
    auto* r = t->CreateObject("Skinned")->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = UnitCube();
    std::vector<Vector3> up(8, Vector3(0, 0, 0));
    up[1] = {0, 2, 0};  // one corner rises by 2 at full weight
    EXPECT_TRUE(r->sharedMesh->AddBlendShape("Lift", up));
    {
        LogCapture log;
        EXPECT_FALSE(r->sharedMesh->AddBlendShape("Short", {{0, 1, 0}}));  // one offset for eight vertices
        EXPECT_TRUE(log.Contains("Short"));
    }
    ASSERT_EQ(r->sharedMesh->blendShapeCount(), 1);
    EXPECT_EQ(r->sharedMesh->GetBlendShapeIndex("Lift"), 0);
    EXPECT_EQ(r->sharedMesh->GetBlendShapeIndex("Nope"), -1);

    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 0);
    r->SetBlendShapeWeight(0, 50);
    r->SetBlendShapeWeight(1, 80);   // no such shape: not written
    r->SetBlendShapeWeight(-1, 80);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 50);
    EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(1), 0);
    Mesh baked = r->BakeMesh();
    // Half of the offset 2 is added to the corner's resting height: -0.5 + 0.5 * 2 = 0.5. Vertex 0
    // has a zero offset and must not move.
    EXPECT_FLOAT_EQ(baked.vertices[1].y, -0.5f + 1.0f);
    EXPECT_EQ(baked.vertices[0], r->sharedMesh->vertices[0]);
    EXPECT_FLOAT_EQ(baked.bounds().max().y, 0.5f);
    EXPECT_EQ(baked.blendShapeCount(), 0);
    r->SetBlendShapeWeight(0, 150);  // beyond 100 the offset extrapolates
    // At 150 the offset is 1.5 * 2 = 3, giving -0.5 + 3 = 2.5.
    EXPECT_FLOAT_EQ(r->BakeMesh().vertices[1].y, 2.5f);
}

TEST(LineRenderer, PositionsWidthsAndColours) {
    TestEngine t;
    auto* line = t->CreateObject("Line")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(1, {10, 0, 0});
    line->SetPosition(5, {1, 1, 1});  // out of range: ignored
    line->startWidth = 1;
    line->endWidth = 3;
    line->startColor = Color::black();
    EXPECT_EQ(line->GetPosition(1), Vector3(10, 0, 0));
    // Halfway between widths 1 and 3.
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 2);
    EXPECT_EQ(line->ColorAt(1), Color::white());
    line->sceneObject().SetPosition({100, 0, 0});
    EXPECT_NEAR(line->bounds().center.x, 5, 1e-4f);  // world-space points ignore the transform
}

TEST(Animator, KeepsParametersAndRecordsChanges) {
    TestEngine t;
    auto* a = t->CreateObject("Pilot")->AddComponent<Animator>();
    a->SetBool("Flying", true);
    a->SetFloat("Speed", 2.5f);
    a->SetInteger("Costume", 3);
    a->SetTrigger("Crash");
    EXPECT_TRUE(a->GetBool("Flying"));
    EXPECT_EQ(a->GetFloat("Speed"), 2.5f);
    EXPECT_EQ(a->GetInteger("Costume"), 3);
    EXPECT_TRUE(a->IsTriggerSet("Crash"));
    EXPECT_FALSE(a->GetBool("Unknown"));
    EXPECT_TRUE(a->ConsumeTrigger("Crash"));
    EXPECT_FALSE(a->ConsumeTrigger("Crash"));
    a->SetTrigger("Crash");
    a->ResetTrigger("Crash");
    EXPECT_FALSE(a->IsTriggerSet("Crash"));
    using T = AnimatorControllerParameterType;
    // The list holds writes in call order, with a bool stored as 1. Reading an unknown name and
    // consuming a trigger add no entry, so the two 1s for "Crash" are its two SetTrigger calls and
    // the closing 0 is ResetTrigger.
    const std::vector<Animator::Change> expected = {{"Flying", T::Bool, 1},   {"Speed", T::Float, 2.5f},
                                                    {"Costume", T::Int, 3},   {"Crash", T::Trigger, 1},
                                                    {"Crash", T::Trigger, 1}, {"Crash", T::Trigger, 0}};
    EXPECT_EQ(a->changes(), expected);
}

}  // namespace
