// The data-set model and the skinned-mesh combiner, which nothing in the game calls: a data set
// of ships with a lookup by id, each ship's template loaded through its item, and the ships'
// meshes, skinned to bones of their own, combined into one skinned mesh. Exits non-zero on a
// fault.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "example_check.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "run/game_components.h"
#include "run/instanced_data_set.h"
#include "run/ragdoll_controller.h"

using example::Check;

namespace {

// The host's item type: a loadable item with a field of its own.
struct Ship : GameItemLoadable {
    int hull = 1;
    void Read(const Json& item) override {
        GameItemLoadable::Read(item);
        if (auto it = item.find("hull"); it != item.end() && it->is_number_integer()) hull = it->get<int>();
    }
};

// A copy of `mesh` skinned to `bones` bones: vertex i follows bone i % bones with full weight.
std::shared_ptr<platform::Mesh> Skinned(const platform::Mesh& mesh, int bones) {
    auto skinned = std::make_shared<platform::Mesh>(mesh);
    skinned->bindposes.assign(static_cast<std::size_t>(bones), platform::Matrix4x4::identity());
    skinned->boneWeights.resize(skinned->vertices.size());
    for (std::size_t i = 0; i < skinned->boneWeights.size(); ++i) {
        skinned->boneWeights[i].boneIndex0 = static_cast<int>(i) % bones;
        skinned->boneWeights[i].weight0 = 1;
    }
    return skinned;
}

}  // namespace

int main() {
    example::Start();
    platform::Resources::SetRoot(TR_EXAMPLE_ASSETS);
    platform::Engine engine;
    RegisterGameComponents();

    auto ships = InstancedDataSet<Ship>::LoadInstance("Ships");
    Check(ships != nullptr, "the data set \"Base/Datasets/Ships\" loads");
    if (!ships) return EXIT_FAILURE;
    Check(ships->Length() == 3 && ships->GetIndex("blue") == 1 && ships->GetData("blue")->index == 1,
          "items are numbered and found by id");
    Check(ships->GetData(-1) == nullptr && ships->GetData(3) == nullptr && ships->GetIndex("green") == -1,
          "outside the set there is nothing");
    Check(ships->GetData("red")->hull == 3 && ships->GetData("blue")->hull == 1, "the item type reads its own keys");
    Check(ships->GetIDs(true) == std::vector<std::string>{"red", "blue"}, "inactive items are left out on request");

    std::vector<std::shared_ptr<const platform::Mesh>> meshes;
    int bones = 3;
    for (Ship& ship : ships->GetValues(true)) {
        platform::SceneObject* object = ship.LoadObject("Ships");
        Check(object != nullptr, ("the template of \"" + ship.ID + "\" loads").c_str());
        auto* filter = object ? object->GetComponent<platform::MeshFilter>() : nullptr;
        if (!filter || !filter->sharedMesh()) continue;
        meshes.push_back(Skinned(*filter->sharedMesh(), bones));
        bones += 2;  // 3 bones for the first ship, 5 for the second
    }
    Check(meshes.size() == 2, "both active ships give a mesh");
    if (meshes.size() != 2) return EXIT_FAILURE;

    auto combined = RagdollController::CombineSkinnedMeshes(meshes, 0);
    const std::size_t first = meshes[0]->vertices.size();
    Check(combined->vertices.size() == first + meshes[1]->vertices.size(), "every vertex is kept");
    Check(combined->bindposes.size() == 8, "the bind poses of both meshes, in order");
    Check(combined->boneWeights[first].boneIndex0 == 3, "the second mesh's bones are raised by the first's 3");
    Check(combined->triangles().size() == meshes[0]->triangles().size() + meshes[1]->triangles().size() &&
              combined->triangles()[meshes[0]->triangles().size()] == meshes[1]->triangles()[0] + static_cast<int>(first),
          "one triangle list, the second mesh's indices raised by the first's vertices");
    Check(combined->bounds().size().x > 0, "the bounds are recomputed");
    return example::Result();
}
