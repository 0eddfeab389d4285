// RagdollController: the pilot, seated on the rocket (`posed`) or thrown as a ragdoll at the
// crash. Chooses the character's head and voice from the preference "costume_zelka", screams at
// the launch, groans on impacts at most once per `maxHurtRate` seconds, rolls, finds its rest and
// shows the dizzy stars, and stays in the plane of play high up. HeadStars holds the stars
// upright above the head.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"

class RagdollController : public platform::Component {
public:
    static constexpr const char* KEY_ZELKA = "costume_zelka";
    static platform::Ref<RagdollController> instance;
    static const std::array<const char*, 34> boneNames;

    bool posed = false;
    platform::Ref<platform::Rigidbody> pelvis;
    platform::Ref<platform::Rigidbody> spine;
    std::vector<platform::Ref<platform::Rigidbody>> bones;
    platform::Ref<platform::AudioSource> voice;
    bool isZelka = true;
    platform::Ref<platform::SceneObject> head;
    platform::Ref<platform::SceneObject> dizzyStars;
    std::map<std::string, platform::Ref<platform::SceneObject>> boneDict;
    bool initialised = false;
    float maxHurtRate = 1;
    float nextHurtTime = 0;
    float maxRollDuration = 1.5f;
    float minRollDuration = 0.5f;
    float nextRollChange = 0;
    platform::Vector3 rollVector{0, 1, 0};
    bool resting = false;
    float restTime = 0;
    // Groans played (for the record).
    int groans = 0;

    void Initialize();
    void RefreshCostumeState();
    void Scream();
    void ImpactHurt();
    // The objects below (itself included) named in the bone table, first of a name winning.
    std::vector<platform::SceneObject*> RetrieveBoneHierarchy();
    platform::SceneObject* ProcessBone(const platform::SceneObject& bone) const;
    // One skinned mesh of `meshes` in order: vertices, normals, colours, first UVs and bone
    // weights appended (each mesh's bone indices raised by the bind poses before it), all
    // sub-meshes in one triangle list, bind poses concatenated, bounds recomputed. `flags` is
    // not used. Null meshes are skipped.
    static std::shared_ptr<platform::Mesh> CombineSkinnedMeshes(const std::vector<std::shared_ptr<const platform::Mesh>>& meshes,
                                                                int flags = 0);

    void OnCreate() override { Initialize(); }
    void OnLateFrame() override;

private:
    void ShowHead();
    // The height the rest and the stars go by: the current rocket's (the ragdoll's after the
    // crash), else the pelvis's.
    float CurrentHeight() const;
};

class HeadStars : public platform::Component {
public:
    float localYOffset = 0.188f;
    platform::Ref<platform::AudioSource> sound;
    platform::Ref<RagdollController> ragdoll;

    void OnCreate() override;
    void OnLateFrame() override;
};
