// PrimitiveMesh: gives its object's mesh filter a simple shape (a unit cube, a unit octahedron
// standing in for a sphere, or a unit quad of four vertices) and its renderer a material of one colour. Used by the
// packaged templates in place of modelled meshes.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/math/color.h"

class PrimitiveMesh : public platform::Component {
public:
    std::string shape = "Cube";
    platform::Color color = platform::Color::white();
    std::string shader = "Standard";
    // Gives the mesh and material once; the template loader calls it as soon as the fields are
    // read, so a parent's creation hook (the rocket's mesh combiner) already finds the mesh.
    void Apply();
    void OnCreate() override { Apply(); }

private:
    bool applied_ = false;
};
