/*
 * Bakes small hierarchies of triangles with SimpleMeshCombine and checks the combined children it
 * makes, the space their vertices are in and what becomes of the sources. The fixture supplies one
 * shared triangle, a helper that adds a part with a chosen list of materials, and a helper that
 * collects the results by object name. Combined objects can be inspected right after a bake, but
 * removed sources are checked only after a further engine step. References that turn null on
 * destruction are used where the bake may remove the thing being watched.
 */
#include "run/mesh_combiner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/quaternion.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/resources/component_registry.h"
#include "platform/testing/test_engine.h"

using platform::Material;
using platform::Mesh;
using platform::MeshFilter;
using platform::MeshRenderer;
using platform::Ref;
using platform::SceneObject;
using platform::Vector3;

namespace {

// Three vertices and one triangle, so a combined mesh's vertex count is three times the number of
// sources in it.
std::shared_ptr<Mesh> Triangle() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetTriangles({0, 1, 2});
    mesh->RecalculateBounds();
    return mesh;
}

// Each call makes a separate material, so two calls with one name test grouping by name and not by
// pointer.
std::shared_ptr<Material> NamedMaterial(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    return m;
}

class MeshCombinerTest : public ::testing::Test {
protected:
    platform::testing::TestEngine test;
    // Bound to the engine inside test, so test has to be declared first: members are initialised
    // in declaration order.
    platform::Engine& engine = test.engine();
    std::shared_ptr<Mesh> tri = Triangle();

    // The length of the materials list matters: a part with one is merged, a part with two is left
    // alone.
    SceneObject* AddPart(SceneObject* parent, const std::string& name, std::vector<std::shared_ptr<Material>> materials,
                         const Vector3& position = {0, 0, 0}) {
        SceneObject* o = engine.CreateObject(name, parent);
        o->SetLocalPosition(position);
        o->AddComponent<MeshFilter>()->SetSharedMesh(tri);
        o->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(materials));
        return o;
    }

    static std::vector<SceneObject*> Combined(const SceneObject& o) {
        std::vector<SceneObject*> out;
        for (auto* c : o.children()) {
            // Looks at direct children only, in child order, which the tests rely on when they
            // index the result.
            if (c->name() == "Combined mesh") out.push_back(c);
        }
        return out;
    }
};

TEST_F(MeshCombinerTest, GroupsByMaterialNameAndLeavesMultiMaterialFilters) {
    SceneObject* model = engine.CreateObject("Model");
    auto paint = NamedMaterial("Paint");
    auto paintTwin = NamedMaterial("Paint");  // same name: joins the first one's group
    auto glass = NamedMaterial("Glass");
    AddPart(model, "A", {paint});
    AddPart(model, "B", {paintTwin});
    AddPart(model, "C", {paint});
    SceneObject* window = AddPart(model, "Window", {glass, paint});
    auto* combiner = model->AddComponent<SimpleMeshCombine>();
    combiner->Bake();
    // Destroyed renderers go by the end of the frame, so the null checks below need this step.
    test.Step();

    // Groups open for Paint and Glass; only Paint gets entries.
    auto combined = Combined(*model);
    ASSERT_EQ(combined.size(), 2u);
    auto* paintRenderer = combined[0]->GetComponent<MeshRenderer>();
    ASSERT_NE(paintRenderer, nullptr);
    // The group keeps the material that opened it; paintTwin's pointer is dropped.
    EXPECT_EQ(paintRenderer->sharedMaterial(), paint);
    // A, B and C give 3 vertices each, 9 in all, and share one submesh because they share one
    // material.
    EXPECT_EQ(combined[0]->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 9);
    EXPECT_EQ(combined[0]->GetComponent<MeshFilter>()->sharedMesh()->subMeshCount(), 1);
    EXPECT_EQ(combined[0]->GetComponent<MeshFilter>()->sharedMesh()->triangles().size(), 9u);
    EXPECT_EQ(combined[1]->GetComponent<MeshRenderer>()->sharedMaterial(), glass);
    // The group opened by the window's first material still yields an object, with an empty mesh.
    EXPECT_EQ(combined[1]->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 0);

    // The two-material mesh keeps its renderer, enabled; the sources' renderers are gone.
    auto* windowRenderer = window->GetComponent<MeshRenderer>();
    ASSERT_NE(windowRenderer, nullptr);
    EXPECT_TRUE(windowRenderer->enabled());
    EXPECT_EQ(model->Find("A")->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(model->Find("B")->GetComponent<MeshRenderer>(), nullptr);
    // Only the renderer is taken from a source by default; its mesh filter stays.
    EXPECT_NE(model->Find("A")->GetComponent<MeshFilter>(), nullptr);
}

TEST_F(MeshCombinerTest, CombinedObjectSettings) {
    SceneObject* model = engine.CreateObject("Model");
    model->SetLayer(9);
    AddPart(model, "A", {NamedMaterial("Paint")});
    auto* combiner = model->AddComponent<SimpleMeshCombine>();
    combiner->castShadows = false;
    combiner->receiveShadows = true;
    combiner->Bake();
    // No step is needed here: the combined child exists as soon as Bake returns.
    auto combined = Combined(*model);
    ASSERT_EQ(combined.size(), 1u);
    EXPECT_EQ(combined[0]->layer(), 9);
    // An identity local transform under the combiner is what lets the vertices be stored in the
    // combiner's space.
    EXPECT_EQ(combined[0]->localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(combined[0]->localScale(), Vector3(1, 1, 1));
    auto* r = combined[0]->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->shadowCastingMode, platform::ShadowCastingMode::Off);
    EXPECT_TRUE(r->receiveShadows);
}

// Offsets and scales above the combiner, on it and below it must not be mixed up. The part's first
// vertex is its own origin: in the world it lies at (102, 10, 0), that is 100 + 2 * 1 along x, and
// seen from the combiner it is back at (1, 0, 0).
TEST_F(MeshCombinerTest, VerticesAreInTheCombinersSpace) {
    SceneObject* root = engine.CreateObject("Root");
    root->SetLocalPosition({100, 0, 0});
    SceneObject* combinerObject = engine.CreateObject("Combiner", root);
    combinerObject->SetLocalPosition({0, 10, 0});
    combinerObject->SetLocalScale({2, 2, 2});
    SceneObject* part = AddPart(combinerObject, "Part", {NamedMaterial("Paint")}, {1, 0, 0});
    part->SetLocalRotation(platform::Quaternion::Euler(0, 0, 90));
    SceneObject* nested = AddPart(part, "Nested", {NamedMaterial("Paint")}, {0, 1, 0});
    nested->SetLocalScale({3, 3, 3});

    // Each source vertex's world position, seen from the combiner.
    std::vector<Vector3> expected;
    // The part comes before its nested child because the comparison below goes index by index and
    // so also fixes the order in which sources are appended.
    for (SceneObject* o : {part, nested}) {
        for (const Vector3& v : tri->vertices) expected.push_back(combinerObject->InverseTransformPoint(o->TransformPoint(v)));
    }
    combinerObject->AddComponent<SimpleMeshCombine>()->Bake();
    auto combined = Combined(*combinerObject);
    // Two materials with the same name make one group, so both triangles land in a single mesh.
    ASSERT_EQ(combined.size(), 1u);
    const Mesh& mesh = *combined[0]->GetComponent<MeshFilter>()->sharedMesh();
    ASSERT_EQ(mesh.vertexCount(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(mesh.vertices[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(mesh.vertices[i].y, expected[i].y, 1e-4f) << i;
        EXPECT_NEAR(mesh.vertices[i].z, expected[i].z, 1e-4f) << i;
    }
    // Seen in the world, the combined mesh sits where the sources were.
    const Vector3 world = combined[0]->TransformPoint(mesh.vertices[1]);
    // Index 1 in the combined mesh is the part's own vertex 1, since the part was appended first.
    const Vector3 source = part->TransformPoint(tri->vertices[1]);
    EXPECT_NEAR(world.x, source.x, 1e-4f);
    EXPECT_NEAR(world.y, source.y, 1e-4f);
}

// Records whether it was still enabled when it went.
struct ProbeRenderer : MeshRenderer {
    // Static, so the counts survive the probes they describe; each case must zero them first.
    static inline int destroyedEnabled = 0;
    static inline int destroyedDisabled = 0;
    // The conditional selects which of the two counters is incremented.
    void OnDestroyed() override { ++(enabled() ? destroyedEnabled : destroyedDisabled); }
};

TEST_F(MeshCombinerTest, DestroyFlags) {
    struct Case {
        bool destroyRenderers, destroyObjects;
        // At most one of these is 1, as each case has a single probe; both stay 0 when the
        // renderer is kept.
        int destroyedEnabled, destroyedDisabled;  // probe renderers gone by the end of the frame
        bool objectGone;
    };
    // With destroyObjects set, destroyRenderers makes no difference: the renderer is switched off
    // and then goes along with its object, so it counts as disabled. Destroyed on its own, it is
    // still enabled when it goes.
    const Case cases[] = {
        {true, false, 1, 0, false},
        {false, false, 0, 0, false},  // disabled, kept
        {true, true, 0, 1, true},     // only disabled before the objects go
        {false, true, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "destroyRenderers " << c.destroyRenderers << " destroyObjects " << c.destroyObjects);
        // Also clears what the previous case's model added when it was destroyed at the end of the
        // loop.
        ProbeRenderer::destroyedEnabled = ProbeRenderer::destroyedDisabled = 0;
        SceneObject* model = engine.CreateObject("Model");
        SceneObject* part = engine.CreateObject("A", model);
        part->AddComponent<MeshFilter>()->SetSharedMesh(tri);
        // A Ref tests false once its target is destroyed, where a raw pointer would dangle.
        Ref<ProbeRenderer> probe = part->AddComponent<ProbeRenderer>();
        probe->SetSharedMaterial(NamedMaterial("Paint"));
        SceneObject* window = AddPart(model, "Window", {NamedMaterial("Glass"), NamedMaterial("Paint")});
        Ref<SceneObject> partRef = part;
        auto* combiner = model->AddComponent<SimpleMeshCombine>();
        combiner->destroyRenderers = c.destroyRenderers;
        combiner->destroyObjects = c.destroyObjects;
        combiner->Bake();
        test.Step();
        EXPECT_EQ(ProbeRenderer::destroyedEnabled, c.destroyedEnabled);
        EXPECT_EQ(ProbeRenderer::destroyedDisabled, c.destroyedDisabled);
        EXPECT_EQ(!partRef, c.objectGone);
        if (!c.objectGone) {
            EXPECT_EQ(part->parent(), model);
            EXPECT_NE(part->GetComponent<MeshFilter>(), nullptr);
            // The probe may be gone although its object stays, as in the first case.
            if (probe) EXPECT_FALSE(probe->enabled());
        }
        // The multi-material object and the combined meshes always stay.
        EXPECT_EQ(window->parent(), model);
        EXPECT_TRUE(window->GetComponent<MeshRenderer>()->enabled());
        // One for Paint from the part and one for Glass, opened by the window.
        EXPECT_EQ(Combined(*model).size(), 2u);
        // The step after this completes the removal, so each case starts without the last one's
        // objects.
        engine.Destroy(model);
        test.Step();
    }
}

TEST_F(MeshCombinerTest, DestroyObjectsKeepsTheCombinedMeshesWhenTheCombinerIsASource) {
    // The combiner's own object carries a mesh: destroying it as a source would take the
    // combined meshes (its children) with it.
    SceneObject* holder = engine.CreateObject("Holder");
    // Unlike in the other tests, the model gets a mesh of its own and the combiner is added to
    // that same object.
    SceneObject* model = AddPart(holder, "Model", {NamedMaterial("Paint")});
    AddPart(model, "A", {NamedMaterial("Paint")}, {0, 0, 1});
    auto* combiner = model->AddComponent<SimpleMeshCombine>();
    combiner->destroyObjects = true;
    Ref<SceneObject> modelRef = model;
    combiner->Bake();
    test.Step();
    ASSERT_TRUE(modelRef);
    EXPECT_EQ(model->parent(), holder);
    // The combiner's object survives but loses its filter and renderer, while the child source is
    // removed whole.
    EXPECT_EQ(model->GetComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(model->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(model->Find("A"), nullptr);
    auto combined = Combined(*model);
    ASSERT_EQ(combined.size(), 1u);
    // Three vertices from the model itself and three from A.
    EXPECT_EQ(combined[0]->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 6);

    // A second bake takes the first bake's output as its source and keeps the geometry.
    combiner->Bake();
    test.Step();
    ASSERT_TRUE(modelRef);
    combined = Combined(*model);
    ASSERT_EQ(combined.size(), 1u);
    // Still 6: the first combined mesh was consumed as a source and replaced, neither lost nor
    // counted twice.
    EXPECT_EQ(combined[0]->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 6);
}

TEST_F(MeshCombinerTest, OnAwakeBakesAtCreationAndTemplatesReadTheFlags) {
    RegisterMeshComponents();
    RegisterMeshComponents();  // safe twice
    EXPECT_TRUE(platform::ComponentRegistry::Contains("SimpleMeshCombine"));
    EXPECT_TRUE(platform::ComponentRegistry::Contains("DestructiblePart"));
    EXPECT_TRUE(platform::ComponentRegistry::Contains("Destructible"));

    SceneObject* model = engine.CreateObject("Model");
    AddPart(model, "A", {NamedMaterial("Paint")});
    auto* idle = engine.CreateObject("Idle")->AddComponent<SimpleMeshCombine>();
    // With onAwake left at its default, adding the component bakes nothing.
    EXPECT_TRUE(Combined(idle->sceneObject()).empty());
    // An inactive object delays OnCreate until it is first activated.
    SceneObject* holder = engine.CreateObject("Holder");
    holder->SetActive(false);
    // Under an inactive parent the component isn't created yet, which leaves time to set onAwake
    // after adding it. On an active object creation would have run before the flag was set.
    model->SetParent(holder);
    auto* combiner = model->AddComponent<SimpleMeshCombine>();
    combiner->onAwake = true;
    EXPECT_TRUE(Combined(*model).empty());
    holder->SetActive(true);
    // Activation alone runs the creation and the bake, with no step in between.
    EXPECT_EQ(Combined(*model).size(), 1u);
}

}  // namespace
