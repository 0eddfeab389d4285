#!/usr/bin/env python3
"""Fits the rocket templates (assets/TumboRocket/Rockets/*.json) to the rocket's set-up.

    python3 tools/fit_rocket_templates.py        (from the checkout's root)

- The model's parts sit below "Mesh/MeshCombiner", which carries the mesh combiner, and each
  part is a destructible part that bursts into rocket debris at the crash.
- "Shield" grows in and shrinks away by a scale tween.
- "BoostSphere" starts switched off: the rocket shows it in boost zones only.
- "ThrusterFX" points down and its particles are drawn as the engine's flame, left behind in the
  world.
- Every gun of a laser pod ("Laserguns", "ManualGuns") unfolds by a scale tween and has its beam
  line at "Slider/Line"; both pods carry the laser component.

Running it again changes nothing; it rewrites the files in the layout they are kept in.
"""
import glob
import json
import os

ROCKETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "TumboRocket", "Rockets")


def has(components, kind):
    return any(c["type"] == kind for c in components)


def fit(rocket):
    children = {c["name"]: c for c in rocket["children"]}
    mesh = children["Mesh"]
    combiner = next(c for c in mesh["children"] if c["name"] == "MeshCombiner")
    parts = [c for c in mesh["children"] if c["name"] != "MeshCombiner"]
    for part in parts:
        components = part.setdefault("components", [])
        if not has(components, "DestructiblePart"):
            shape = next((c.get("shape") for c in components if c["type"] == "PrimitiveMesh"), "Cube")
            components.append({"type": "DestructiblePart", "emissionCount": 10,
                               "burst": "TumboRocket/Bursts/RocketParts", "shape": 1 if shape == "Sphere" else 0})
    combiner_components = combiner.setdefault("components", [])
    if not has(combiner_components, "SimpleMeshCombine"):
        combiner_components.append({"type": "SimpleMeshCombine"})
    combiner["children"] = combiner.get("children", []) + parts
    mesh["children"] = [combiner]

    shield = children["Shield"]
    components = shield.setdefault("components", [])
    if not has(components, "TweenScale"):
        components.append({"type": "TweenScale", "from": [0, 0, 0], "to": shield.get("scale", [1, 1, 1]),
                           "duration": 0.25, "playOnAwake": False, "resetOnDisable": False})

    if "BoostSphere" in children:
        children["BoostSphere"]["active"] = False

    thruster = children["ThrusterFX"]
    thruster["rotation"] = [90, 0, 0]
    for system in thruster.get("children", []):
        components = system.setdefault("components", [])
        for c in components:
            if c["type"] == "ParticleSystem":
                c.update({"startLifetime": [0.2, 0.35], "startSpeed": [6, 9], "startSize": [0.9, 1.5],
                          "startColor": [1, 0.62, 0.18, 0.85], "rateOverTime": 150, "shapeRadius": 0.25,
                          "shapeAngle": 8, "simulationSpace": "World"})
        if not has(components, "ParticleSystemRenderer"):
            components.append({"type": "ParticleSystemRenderer"})

    for pod in rocket["children"]:
        if pod["name"] not in ("Laserguns", "ManualGuns"):
            continue
        components = pod.setdefault("components", [])
        if not has(components, "Laserguns"):
            components.append({"type": "Laserguns"})
        for gun in pod.get("children", []):
            gun_components = gun.setdefault("components", [])
            if not has(gun_components, "TweenScale"):
                gun_components.append({"type": "TweenScale", "from": [0, 0, 0], "to": gun.get("scale", [1, 1, 1]),
                                       "duration": 0.3, "playOnAwake": False, "resetOnDisable": False})
            kids = gun.setdefault("children", [])
            if not any(k["name"] == "Slider" for k in kids):
                kids.append({"name": "Slider", "children": [{"name": "Line", "components": [{"type": "LineRenderer"}]}]})


def main():
    for path in sorted(glob.glob(os.path.join(ROCKETS, "*.json"))):
        with open(path, encoding="utf-8") as f:
            rocket = json.load(f)
        fit(rocket)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            json.dump(rocket, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
