/*
 * Covers the copying of scene objects and the two pools built on it. ObjectCopier duplicates an
 * object with its children and carries over the component types it has a copier for. DynamicPool
 * hands out a copy whose object is inactive and makes a new one when there is none, so the active
 * flag is what marks a copy as in use. DynamicIndexedPool ignores that flag and keeps its items by
 * position, growing up to the index asked for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dynamic_pool.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using platform::SceneObject;
using platform::testing::TestEngine;

namespace {

class Row : public platform::Component {
public:
    std::string label;
    // Counts the OnCreate runs of this instance. The copier below leaves it out, so on a copy it
    // tells how often that copy was created.
    int created = 0;
    void OnCreate() override { created++; }
};

// Has no copier on purpose: Duplicate is expected to leave it out and log the fact.
class Unregistered : public platform::Component {};

struct PoolFixture {
    PoolFixture() {
        // Says what a copied Row takes from its source. Duplicate makes the new component; this
        // function only fills in the label.
        ObjectCopier::Register<Row>([](const Row& from, Row& to) { to.label = from.label; });
        list = t->CreateObject("List");
        shelf = t->CreateObject("Shelf");
        SceneObject* object = t->CreateObject("Row", list);
        object->SetLocalPosition({1, 2, 3});
        t->CreateObject("Icon", object);
        row = object->AddComponent<Row>();
        row->label = "template";
    }
    TestEngine t;
    // The template sits under List while the pools are mostly given Shelf, so a copy's parent
    // tells which of the two was used.
    SceneObject* list;
    SceneObject* shelf;
    Row* row;
};

}  // namespace

TEST(ObjectCopier, CopiesTheTreeAndTheRegisteredComponents) {
    PoolFixture f;
    f.row->sceneObject().AddComponent<Unregistered>();
    platform::LogCapture log;
    SceneObject* copy = ObjectCopier::Duplicate(f.row->sceneObject(), f.shelf);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), f.shelf);
    EXPECT_EQ(copy->name(), "Row");
    EXPECT_EQ(copy->localPosition().y, 2);
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->GetChild(0)->name(), "Icon");
    Row* row = copy->GetComponent<Row>();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row, f.row);
    EXPECT_EQ(row->label, "template");
    EXPECT_EQ(row->created, 1);
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_TRUE(log.Contains("no copier registered"));
}

TEST(DynamicPool, AnInactiveCopyIsAnsweredAgain) {
    PoolFixture f;
    // Copies inherit the template's active flag. With the template inactive, a new copy starts out
    // free and the caller decides when to activate it.
    f.row->sceneObject().SetActive(false);
    DynamicPool<Row> pool(f.row, f.shelf);
    EXPECT_FALSE(f.row->sceneObject().activeSelf());  // unchanged by the pool
    int initialised = 0;
    auto init = [&](Row* r) {
        initialised++;
        r->label = "row " + std::to_string(initialised);
    };
    Row* first = pool.Get(init);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->sceneObject().activeSelf());  // the template's active flag
    EXPECT_EQ(first->sceneObject().parent(), f.shelf);
    EXPECT_EQ(pool.Get(init), first);  // never activated: answered again
    EXPECT_EQ(pool.pool.size(), 1u);
    // The initialiser runs when a copy is made, not each time it is handed out: the second Get
    // leaves the label at "row 1".
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(first->label, "row 1");
}

TEST(DynamicPool, ReleaseReturnsACopyForReuse) {
    PoolFixture f;
    f.row->sceneObject().SetActive(false);
    DynamicPool<Row> pool(f.row, f.shelf);
    int initialised = 0;
    auto init = [&](Row*) { initialised++; };
    Row* first = pool.Get(init);
    // Activating the copy is what takes it out of circulation; without this line the next Get
    // would answer the same one.
    first->sceneObject().SetActive(true);
    // Moved away from the shelf, so that Release can be seen to bring it back.
    first->sceneObject().SetParent(f.list);
    Row* second = pool.Get(init);
    EXPECT_NE(second, first);
    second->sceneObject().SetActive(true);
    EXPECT_EQ(initialised, 2);

    first->sceneObject().SetPosition({5, 6, 7});
    pool.Release(first);
    EXPECT_FALSE(first->sceneObject().activeSelf());
    EXPECT_EQ(first->sceneObject().parent(), f.shelf);
    EXPECT_EQ(first->sceneObject().position().x, 5);  // world placement kept
    // The second copy is still active and the first is free again, so no third is made: both the
    // initialiser count and the pool size stay at 2.
    EXPECT_EQ(pool.Get(init), first);
    EXPECT_FALSE(first->sceneObject().activeSelf());
    EXPECT_EQ(initialised, 2);
    EXPECT_EQ(pool.pool.size(), 2u);
}

TEST(DynamicPool, ADestroyedCopyIsPassedOver) {
    PoolFixture f;
    f.row->sceneObject().SetActive(false);
    DynamicPool<Row> pool(f.row, f.shelf);
    Row* first = pool.Get();
    f.t->Destroy(&first->sceneObject());
    // The step completes the destruction before the pool is asked again.
    f.t.Step();
    Row* next = pool.Get();
    ASSERT_NE(next, nullptr);
    // The destroyed copy's entry stays in the list, so the size is one dead entry plus one new
    // copy.
    EXPECT_EQ(pool.pool.size(), 2u);
}

TEST(DynamicIndexedPool, FromATemplateHidesItAndMakesActiveCopies) {
    PoolFixture f;
    // Unlike DynamicPool, this constructor deactivates the template itself and then hands out
    // active copies, placed beside the template when no parent is given.
    DynamicIndexedPool<Row> pool(f.row);
    EXPECT_FALSE(f.row->sceneObject().activeSelf());
    EXPECT_EQ(pool.Count(), 0);
    Row* item0 = pool.Get(0);
    ASSERT_NE(item0, nullptr);
    EXPECT_NE(item0, f.row);
    EXPECT_TRUE(item0->sceneObject().activeSelf());
    EXPECT_EQ(item0->sceneObject().parent(), f.list);  // the template's parent
    EXPECT_EQ(pool.Count(), 1);

    // Asking for index 5 fills the gap as well: items 1 to 5 are made and the count goes from 1 to
    // 6.
    Row* item5 = pool[5];
    EXPECT_EQ(pool.Count(), 6);
    for (const auto& item : pool) EXPECT_TRUE(item->sceneObject().activeSelf());
    item0->sceneObject().SetActive(false);
    // An inactive item is neither replaced nor activated again, since its index alone decides what
    // is answered.
    EXPECT_EQ(pool.Get(0), item0);  // answered unchanged
    EXPECT_FALSE(item0->sceneObject().activeSelf());
    EXPECT_EQ(pool.Get(5), item5);
}

TEST(DynamicIndexedPool, FromAnArrayStartsWithItsItems) {
    PoolFixture f;
    Row* b = f.t->CreateObject("B", f.list)->AddComponent<Row>();
    Row* c = f.t->CreateObject("C", f.list)->AddComponent<Row>();
    // The given items are used as they are and stay active. The first also serves as the template
    // for later copies: the item made at index 3 has the label "template", which only f.row
    // carries.
    DynamicIndexedPool<Row> pool(std::vector<Row*>{f.row, b, c}, f.shelf);
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_TRUE(f.row->sceneObject().activeSelf());
    EXPECT_EQ(pool.Get(0), f.row);
    Row* made = pool.Get(3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->label, "template");
    EXPECT_EQ(made->sceneObject().parent(), f.shelf);
    EXPECT_EQ(pool.Count(), 4);

    pool.Set(1, c);  // the indexer's write changes nothing
    EXPECT_EQ(pool[1], b);
}

TEST(DynamicIndexedPool, ANegativeIndexAnswersNone) {
    PoolFixture f;
    DynamicIndexedPool<Row> pool(f.row);
    platform::LogCapture log;
    // Must return before any growing takes place: the count stays 0 and the refusal is logged.
    EXPECT_EQ(pool.Get(-1), nullptr);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_TRUE(log.Contains("negative index"));
}

TEST(ObjectCopier, PooledUIRowKeepsItsTextImagesButtonsAndRenderers) {
    TestEngine t;
    SceneObject* list = t->CreateObject("List");
    SceneObject* row = t->CreateObject("Row", list);
    auto* rect = row->AddComponent<platform::ui::RectTransform>();
    rect->SetSizeDelta({320, 48});
    auto* background = row->AddComponent<platform::ui::Image>();
    auto sprite = std::make_shared<platform::Sprite>();
    background->SetSprite(sprite);
    background->SetColor({0.2f, 0.4f, 0.6f, 1});
    auto* button = row->AddComponent<platform::ui::Button>();
    button->targetGraphic = background;
    button->SetInteractable(false);
    SceneObject* labelObject = t->CreateObject("Label", row);
    auto* label = labelObject->AddComponent<platform::ui::Text>();
    label->SetText("Rank 3");
    label->SetFontSize(22);
    SceneObject* badge = t->CreateObject("Badge", row);
    badge->AddComponent<platform::MeshFilter>()->SetSharedMesh(std::make_shared<platform::Mesh>());
    auto material = std::make_shared<platform::Material>();
    badge->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(material);

    // The test registers no copiers, so the UI and renderer types must already be known to
    // ObjectCopier. The template is active here, and Get still makes a copy instead of handing out
    // the template.
    DynamicPool<platform::ui::Button> pool(button, list);
    platform::ui::Button* copyButton = pool.Get();
    ASSERT_NE(copyButton, button);
    SceneObject& copy = copyButton->sceneObject();
    auto* copyImage = copy.GetComponent<platform::ui::Image>();
    ASSERT_NE(copyImage, nullptr);
    // Sprite and material are compared as pointers: a copy shares these assets with its template
    // and doesn't clone them.
    EXPECT_EQ(copyImage->sprite(), sprite);
    EXPECT_EQ(copyImage->color().b, 0.6f);
    // The copy's button tints the copy's own background, not the template's.
    EXPECT_EQ(copyButton->targetGraphic.get(), copyImage);
    EXPECT_FALSE(copyButton->interactable());
    EXPECT_EQ(copy.GetComponent<platform::ui::RectTransform>()->sizeDelta().x, 320);
    // Children keep their order in the copy, so index 0 is the label and index 1 the badge.
    auto* copyLabel = copy.GetChild(0)->GetComponent<platform::ui::Text>();
    ASSERT_NE(copyLabel, nullptr);
    EXPECT_EQ(copyLabel->text(), "Rank 3");
    EXPECT_EQ(copyLabel->fontSize(), 22);
    SceneObject* copyBadge = copy.GetChild(1);
    ASSERT_NE(copyBadge->GetComponent<platform::MeshFilter>(), nullptr);
    EXPECT_NE(copyBadge->GetComponent<platform::MeshFilter>()->sharedMesh(), nullptr);
    ASSERT_NE(copyBadge->GetComponent<platform::MeshRenderer>(), nullptr);
    EXPECT_EQ(copyBadge->GetComponent<platform::MeshRenderer>()->sharedMaterial(), material);
}

TEST(ObjectCopier, ASkinnedRendererCopyKeepsItsMeshAndBlendShapeWeights) {
    TestEngine t;
    SceneObject* wing = t->CreateObject("Wing");
    auto* skinned = wing->AddComponent<platform::SkinnedMeshRenderer>();
    skinned->sharedMesh = std::make_shared<platform::Mesh>();
    skinned->sharedMesh->vertices = {{0, 0, 0}};
    skinned->sharedMesh->AddBlendShape("Flap", {{0, 1, 0}});
    // The weight belongs to the renderer and not to the mesh, so sharing the mesh wouldn't carry
    // it over; it has to be copied separately.
    skinned->SetBlendShapeWeight(0, 40);
    SceneObject* copy = ObjectCopier::Duplicate(*wing, nullptr);
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<platform::SkinnedMeshRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->sharedMesh, skinned->sharedMesh);
    EXPECT_FLOAT_EQ(copied->GetBlendShapeWeight(0), 40);
}
