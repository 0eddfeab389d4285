// PrimitiveMesh: gives its object's mesh filter a simple shape (a unit cube or a unit
// octahedron standing in for a sphere) and its renderer a material of one colour. Used by the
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
    void OnCreate() override;
};
