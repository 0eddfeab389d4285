#include "run/primitive_mesh.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace {

std::shared_ptr<platform::Mesh> MakeCube() {
    auto mesh = std::make_shared<platform::Mesh>();
    for (int i = 0; i < 8; ++i) {
        mesh->vertices.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    }
    mesh->SetTriangles({0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                        2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<platform::Mesh> MakeOctahedron() {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->vertices = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}};
    mesh->SetTriangles({2, 4, 0, 2, 1, 4, 2, 5, 1, 2, 0, 5, 3, 0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0});
    mesh->RecalculateBounds();
    return mesh;
}

// A unit quad facing -z, vertices in the order bottom-left, top-left, bottom-right, top-right.
// Each quad gets its own mesh: its owner may colour the vertices (the sky does).
std::shared_ptr<platform::Mesh> MakeQuad() {
    auto mesh = std::make_shared<platform::Mesh>();
    mesh->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}};
    mesh->uv = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    mesh->colors.assign(4, platform::Color::white());
    mesh->SetTriangles({0, 1, 2, 2, 1, 3});
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

void PrimitiveMesh::Apply() {
    if (applied_) return;
    applied_ = true;
    platform::SceneObject& self = sceneObject();
    auto* filter = self.GetComponent<platform::MeshFilter>();
    if (!filter) filter = self.AddComponent<platform::MeshFilter>();
    static const std::shared_ptr<platform::Mesh> cube = MakeCube();
    static const std::shared_ptr<platform::Mesh> sphere = MakeOctahedron();
    if (shape == "Quad") filter->SetSharedMesh(MakeQuad());
    else filter->SetSharedMesh(shape == "Sphere" ? sphere : cube);
    // A skinned renderer gets its own copy: its blend shapes belong to that mesh alone.
    if (auto* skinned = self.GetComponent<platform::SkinnedMeshRenderer>()) {
        skinned->sharedMesh = std::make_shared<platform::Mesh>(*filter->sharedMesh());
    }
    if (auto* renderer = self.GetComponent<platform::Renderer>()) {
        auto material = std::make_shared<platform::Material>(shader);
        material->SetColor(color);
        // Named by shader and colour: a mesh combiner groups parts by material name, so parts of
        // one colour merge and parts of another keep theirs.
        char name[64];
        std::snprintf(name, sizeof name, " %.3f %.3f %.3f %.3f", color.r, color.g, color.b, color.a);
        material->name = shader + name;
        renderer->SetSharedMaterial(material);
    }
}
