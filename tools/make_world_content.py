#!/usr/bin/env python3
"""Writes the world's packaged templates: the level sections, the obstacles and their debris.

    python3 tools/make_world_content.py        (from the checkout's root)

Output (committed): assets/TumboRocket/Sections/*.json, assets/TumboRocket/Obstacles/*.json,
assets/TumboRocket/Bursts/*.json and assets/FX/Debris.json. The section names are the terminals
of assets/rules.txt, the obstacle names those of assets/TumboRocket/prop_rules.txt.

Positions are metres at a spacing of 1: x across (the world repeats every 200 sideways), y up
from the section's start. A spawner's velocity is in metres per 5 seconds.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
OBSTACLE_LAYER = 8

# Sound types of the audio manager.
IMPACT, HIT_METAL, HIT_WOOD = 64, 80, 81


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8", newline="\n") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- Debris: one particle layer, bursts that colour it per material ----------------------

def debris_layer():
    return {
        "name": "Debris",
        "components": [
            {"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 1, "maxParticles": 400,
             "startLifetime": [0.8, 1.6], "startSpeed": [2, 6], "startSize": [0.2, 0.5], "rateOverTime": 0,
             "simulationSpace": "World"},
            {"type": "ParticleSystemRenderer"},
        ],
    }


def burst(rgb, size, speed, shape, inherit=0.5):
    r, g, b = rgb
    return {"layer": "FX/Debris", "inheritForceScale": inherit,
            "overrideColor": True, "color": [[r, g, b, 1, 0], [r * 0.6, g * 0.6, b * 0.6, 1, 1]],
            "overrideSize": True, "minSize": size[0], "maxSize": size[1],
            "overrideStartSpeed": True, "minStartSpeed": speed[0], "maxStartSpeed": speed[1],
            "overrideShape": True, "shape": shape}


BURSTS = {
    "Feathers": burst((0.55, 0.4, 0.3), (0.15, 0.35), (2, 5), 1),
    "Metal": burst((0.7, 0.72, 0.78), (0.2, 0.6), (4, 9), 0),
    "Fabric": burst((0.9, 0.3, 0.35), (0.3, 0.7), (1, 4), 1),
    "Panels": burst((0.2, 0.35, 0.8), (0.2, 0.5), (3, 7), 0),
    "RocketParts": burst((0.85, 0.85, 0.9), (0.3, 0.8), (5, 12), 0, 0.8),
}


# ---- Obstacles ---------------------------------------------------------------------------

def part(name, position, scale, shape, color, debris=None, count=12):
    components = [
        {"type": "MeshFilter"},
        {"type": "MeshRenderer"},
        {"type": "PrimitiveMesh", "shape": shape, "color": color},
    ]
    if debris:
        components.append({"type": "DestructiblePart", "emissionCount": count,
                           "burst": "TumboRocket/Bursts/" + debris, "shape": 1 if shape == "Sphere" else 0})
    return {"name": name, "position": position, "scale": scale, "components": components}


# Wings that flap: an octahedron whose two tips (+x and -x) rise with the blend shape "Flap",
# driven back and forth by a blend-shape tween.
def flapping_wings(name, position, scale, color, debris, count):
    tips_up = [[0, 4, 0], [0, 4, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]]
    return {"name": name, "position": position, "scale": scale, "components": [
        {"type": "MeshFilter"},
        {"type": "PrimitiveMesh", "shape": "Sphere", "color": color},
        {"type": "SkinnedMeshRenderer", "blendShapes": [{"name": "Flap", "deltaVertices": tips_up}]},
        {"type": "TweenBlendShape", "blendShape": "Model/" + name, "blendShapeIndex": 0, "from": 0, "to": 10,
         "mode": 3, "duration": 0.35},
        {"type": "DestructiblePart", "emissionCount": count, "burst": "TumboRocket/Bursts/" + debris, "shape": 1},
    ]}


def obstacle(name, collider, parts, sound, extra=None):
    fields = {"type": "Obstacle", "destructSound": sound}
    fields.update(extra or {})
    return {
        "name": name,
        "layer": OBSTACLE_LAYER,
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            collider,
            fields,
        ],
        "children": [{"name": "Model", "children": parts}],
    }


def box(size):
    return {"type": "BoxCollider", "isTrigger": True, "size": size}


OBSTACLES = {
    "Bird": obstacle("Bird", box([3, 2, 2]), [
        part("Body", [0, 0, 0], [1.6, 1, 1], "Sphere", [0.45, 0.3, 0.2], "Feathers", 10),
        flapping_wings("Wings", [0, 0.3, 0], [3.2, 0.15, 0.8], [0.4, 0.28, 0.2], "Feathers", 16),
        part("Beak", [0.9, 0.1, 0], [0.4, 0.2, 0.2], "Cube", [0.95, 0.7, 0.1]),
    ], IMPACT),
    "Plane": obstacle("Plane", box([8, 2.5, 3]), [
        part("Fuselage", [0, 0, 0], [7, 1.2, 1.2], "Cube", [0.85, 0.85, 0.88], "Metal", 16),
        part("Wings", [0.5, 0, 0], [1.6, 0.2, 7], "Cube", [0.75, 0.75, 0.8], "Metal", 14),
        part("Tail", [-3.2, 1, 0], [0.8, 1.6, 0.2], "Cube", [0.8, 0.15, 0.15], "Metal", 6),
    ], HIT_METAL),
    "Balloon": obstacle("Balloon", {"type": "SphereCollider", "isTrigger": True, "radius": 2.5, "center": [0, 1, 0]}, [
        part("Envelope", [0, 1.5, 0], [4, 4.6, 4], "Sphere", [0.9, 0.25, 0.3], "Fabric", 20),
        part("Basket", [0, -1.6, 0], [1.2, 0.9, 1.2], "Cube", [0.55, 0.4, 0.2], "Feathers", 8),
    ], HIT_WOOD),
    "Satellite": obstacle("Satellite", box([7, 2.5, 2]), [
        part("Core", [0, 0, 0], [1.6, 2, 1.6], "Cube", [0.8, 0.75, 0.3], "Metal", 12),
        part("PanelLeft", [-2.4, 0, 0], [3, 1.2, 0.1], "Cube", [0.15, 0.25, 0.7], "Panels", 10),
        part("PanelRight", [2.4, 0, 0], [3, 1.2, 0.1], "Cube", [0.15, 0.25, 0.7], "Panels", 10),
    ], HIT_METAL, {"counterCameraRotation": True}),
    "PickupSlot": {
        "name": "PickupSlot",
        "layer": OBSTACLE_LAYER,
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "SphereCollider", "isTrigger": True, "radius": 1.5},
            {"type": "PickupObject", "isPickup": True},
        ],
    },
    "BoostZone": {
        "name": "BoostZone",
        "layer": OBSTACLE_LAYER,
        "components": [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            box([8, 8, 2]),
            {"type": "BoostZone", "boostDuration": 4, "ignoreRemoteTriggers": True},
        ],
        "children": [part("Ring", [0, 0, 0], [8, 8, 0.2], "Quad", [0.3, 0.9, 1.0])],
    },
}


# ---- Sections ----------------------------------------------------------------------------

def spawner(i, axiom, x, y, vx=0, vy=0):
    fields = {"type": "PropSpawner", "axiom": axiom}
    if vx or vy:
        fields["velocity"] = [vx, vy]
    return {"name": "%s%02d" % (axiom, i), "position": [x, y, 0], "components": [fields]}


def section(name, height, props):
    children = [{"name": "End", "position": [0, height, 0]}]
    children += [spawner(i, *p) for i, p in enumerate(props)]
    return {"name": name, "components": [{"type": "WorldSection"}], "children": children}


# (axiom, x, y[, vx, vy]) per spawner.
SECTIONS = {
    # The launch: a line of pickups straight up, a first boost and two easy obstacles.
    "SectionStart": section("SectionStart", 100, [
        ("Pickup", 0, 20), ("Pickup", 0, 30), ("Pickup", 2, 40), ("Pickup", -2, 50),
        ("Obstacle", -14, 55), ("Boost", 7, 68), ("Pickup", 0, 78), ("Obstacle", 12, 86, -10, 0),
        ("Pickup", -3, 94),
    ]),
    "SectionEasy": section("SectionEasy", 60, [
        ("Obstacle", -18, 8), ("Pickup", 4, 14), ("AnyProp", 22, 22), ("Obstacle", 6, 30, 10, 0),
        ("Pickup", -6, 38), ("Obstacle", -28, 44, 15, 0), ("AnyProp", 14, 52),
    ]),
    "SectionMixed": section("SectionMixed", 80, [
        ("Obstacle", 0, 6, 20, 0), ("Pickup", -10, 12), ("Obstacle", 18, 18), ("Boost", -4, 28),
        ("Obstacle", -24, 34, -10, 0), ("Pickup", 8, 40), ("SpaceObstacle", 30, 46, -15, 0),
        ("AnyProp", -12, 54), ("Obstacle", 10, 62, -20, 0), ("Pickup", 0, 70), ("AnyProp", 26, 76),
    ]),
    "SectionOpen": section("SectionOpen", 50, [
        ("Pickup", -6, 10), ("Pickup", 6, 16), ("Boost", 0, 26), ("Pickup", -4, 36), ("Pickup", 4, 42),
    ]),
    "SectionBirds": section("SectionBirds", 70, [
        ("Obstacle", -30, 8, 25, 0), ("Obstacle", 30, 16, -25, 0), ("Obstacle", -10, 24, 20, 0),
        ("Pickup", 0, 32), ("Obstacle", 20, 40, -20, 0), ("Obstacle", -25, 48, 30, 0),
        ("Obstacle", 5, 56, -15, 0), ("AnyProp", -5, 64),
    ]),
    # Reached only under a state that sets "space": satellites drifting across.
    "SectionMeteors": section("SectionMeteors", 80, [
        ("SpaceObstacle", -24, 10, 15, 0), ("SpaceObstacle", 16, 26, -15, 0), ("Pickup", 0, 36),
        ("SpaceObstacle", -8, 46, 10, 0), ("Boost", 10, 58), ("SpaceObstacle", 26, 70, -20, 0),
    ]),
}


def main():
    write("FX/Debris.json", debris_layer())
    for name, data in BURSTS.items():
        write("TumboRocket/Bursts/%s.json" % name, data)
    for name, data in OBSTACLES.items():
        write("TumboRocket/Obstacles/%s.json" % name, data)
    for name, data in SECTIONS.items():
        write("TumboRocket/Sections/%s.json" % name, data)


if __name__ == "__main__":
    main()
