/*
 * Runs the crashed character's ragdoll: shows the right head, plays its voice and hurt sounds,
 * tumbles the body and brings up the dizzy stars once it is low or at rest. Initialize splits
 * ragdolls into posed ones, which are disabled, and live ones, which become `instance` and collect
 * their bodies; the late-frame work waits for it. Separate helpers index bones by name and merge
 * skinned meshes into one. HeadStars hangs its object on the ragdoll's head and keeps it upright.
 */
#include "run/ragdoll_controller.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/math/random.h"
#include "platform/prefs/player_prefs.h"
#include "run/audio_manager.h"
#include "run/game_manager.h"
#include "run/rocket_controller.h"

platform::Ref<RagdollController> RagdollController::instance;

// RetrieveBoneHierarchy records only objects whose names match an entry exactly, so a renamed bone
// must be renamed here too.
const std::array<const char*, 34> RagdollController::boneNames = {
    "Root",           "Pelvis",           "Spine_B",          "Spine_M",          "Spine_T",          "Head",
    "Neck",           "Clavicle_L",       "Shoulder_Pivot_L", "UpperArmTwistT_L", "UpperArmTwistB_L", "LowerArm_L",
    "Hand_L",         "Clavicle_R",       "Shoulder_Pivot_R", "UpperArmTwistT_R", "UpperArmTwistB_R", "LowerArm_R",
    "Hand_R",         "UpperLeg_L",       "LowerLeg_L",       "Foot_L",           "UpperLeg_R",       "LowerLeg_R",
    "Foot_R",         "Face_Crash",       "Face_Drive",       "Face_Ragdoll",     "LegWingA",         "LegWingB",
    "ArmWingBot_L",   "ArmWingTop_L",     "ArmWingBot_R",     "ArmWingTop_R",
};

namespace {

// The voice under the head of each character.
const char* VoicePath(bool zelka) {
    return zelka ? "Pelvis/MiddleSpine/Head/Zelka/Voice" : "Pelvis/MiddleSpine/Head/Tavik/Voice";
}

}  // namespace

// Switches both heads on each call so that one shows and the other hides; a head that is absent is
// skipped.
void RagdollController::ShowHead() {
    platform::SceneObject* h = head.get();
    if (!h) return;
    if (auto* tavik = h->Find("Tavik")) tavik->SetActive(!isZelka);
    if (auto* zelka = h->Find("Zelka")) zelka->SetActive(isZelka);
}

// Runs once. `posed` and `isZelka` must be set before the call, since they decide the mode, the
// head and the voice; later costume changes go through RefreshCostumeState.
void RagdollController::Initialize() {
    if (initialised) return;
    platform::SceneObject& self = sceneObject();
    if (!head) head = self.Find("Pelvis/MiddleSpine/Head");
    ShowHead();
    dizzyStars = self.Find("DizzyStars");
    if (posed) {
        SetEnabled(false);
    } else {
        // The live ragdoll initialised last is the one others reach through `instance`; a posed
        // one leaves it untouched.
        instance = this;
        voice = nullptr;
        if (auto* v = self.Find(VoicePath(isZelka))) {
            voice = v->GetComponent<platform::AudioSource>();
        }
        bones.clear();
        for (auto* body : self.GetComponentsInChildren<platform::Rigidbody>(true)) {
            // The body on the ragdoll's own object is left out, so `bones` holds just those below
            // it.
            if (body->owner() != &self) bones.emplace_back(body);
        }
        if (auto* p = self.Find("Pelvis")) pelvis = p->GetComponent<platform::Rigidbody>();
        if (auto* s = self.Find("Pelvis/MiddleSpine")) spine = s->GetComponent<platform::Rigidbody>();
    }
    initialised = true;
}

void RagdollController::RefreshCostumeState() {
    // The key's presence decides, not its stored value.
    isZelka = platform::PlayerPrefs::HasKey(KEY_ZELKA);
    if (posed) return;
    ShowHead();
    voice = nullptr;
    if (auto* v = sceneObject().Find(VoicePath(isZelka))) {
        voice = v->GetComponent<platform::AudioSource>();
    }
}

// Starts a fresh fall: the rest timer restarts and the stars are hidden until OnLateFrame finds
// the body low or at rest again.
void RagdollController::Scream() {
    resting = false;
    restTime = 0;
    if (auto* stars = dizzyStars.get()) stars->SetActive(false);
    if (auto* v = voice.get()) v->Play();
}

void RagdollController::ImpactHurt() {
    const float now = static_cast<float>(platform::Time::time());
    // maxHurtRate is used as a gap in seconds, not a frequency: with 0.5, a sound at 10.0 blocks
    // others up to and including 10.5. Blocked hits do not count in `groans` either.
    if (!(now > nextHurtTime)) return;
    platform::Vector3 at = voice ? voice->sceneObject().position() : sceneObject().position();
    AudioManager::PlaySoundEffectAt(isZelka ? AudioManager::SoundType::HurtFemale : AudioManager::SoundType::HurtMale, at);
    groans++;
    nextHurtTime = now + maxHurtRate;
}

// The rocket's height takes precedence over the pelvis while the game manager has a rocket; with
// neither the result is 0, which OnLateFrame treats as low.
float RagdollController::CurrentHeight() const {
    if (GameManager* manager = GameManager::instance.get()) {
        if (RocketController* rocket = manager->currentRocket.get()) return rocket->height.y;
    }
    platform::Rigidbody* p = pelvis.get();
    return p ? p->position().y : 0.0f;
}

void RagdollController::OnLateFrame() {
    if (posed || !initialised) return;
    platform::Rigidbody* p = pelvis.get();
    if (!p) return;
    const float dt = static_cast<float>(platform::Time::deltaTime());
    if (p->velocity().magnitude() < 3.0f) {
        // Rest needs more than one unbroken second below speed 3. With 0.25 s frames the fourth
        // reaches exactly 1.0 and the fifth sets `resting`; one faster frame starts the count
        // again.
        restTime += dt;
        if (restTime > 1.0f) resting = true;
    } else {
        restTime = 0;
        resting = false;
    }
    const float height = CurrentHeight();
    platform::Vector3 at = p->position();
    // Above 75 the pelvis is held in the z = 0 plane; lower down it may drift in depth.
    if (at.z != 0 && height > 75.0f) p->SetPosition({at.x, at.y, 0});
    // This only switches the stars on. They stay on if the body moves off again, until Scream
    // hides them.
    if (platform::SceneObject* stars = dizzyStars.get(); stars && !stars->activeSelf() && (height < 10.0f || resting)) {
        stars->SetActive(true);
    }
    const float now = static_cast<float>(platform::Time::time());
    auto& random = platform::Random::Shared();
    if (now > nextRollChange) {
        // An even draw between the two directions about the y axis. The same one can come up twice
        // running, so a roll can outlast maxRollDuration.
        rollVector = random.value() < 0.5f ? platform::Vector3(0, 1, 0) : platform::Vector3(0, -1, 0);
        nextRollChange = now + random.Range(minRollDuration, maxRollDuration);
    }
    p->AddRelativeTorque(rollVector * 200.0f);
    if (platform::Rigidbody* s = spine.get()) s->AddRelativeTorque(rollVector * 200.0f);
}

// Walks the tree depth first, this object included, and returns the bones newly entered in
// boneDict. The first object with a name wins. Entries persist between calls, so a repeat call on
// an unchanged tree returns nothing.
std::vector<platform::SceneObject*> RagdollController::RetrieveBoneHierarchy() {
    std::vector<platform::SceneObject*> entered;
    std::vector<platform::SceneObject*> stack{&sceneObject()};
    while (!stack.empty()) {
        platform::SceneObject* o = stack.back();
        stack.pop_back();
        for (const char* name : boneNames) {
            if (o->name() == name && !boneDict.count(name)) {
                boneDict[name] = o;
                entered.push_back(o);
                break;
            }
        }
        const auto& children = o->children();
        // Pushed in reverse so the first child is popped first: children A, B are visited as A,
        // A's subtree, then B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return entered;
}

// Maps a bone of another skeleton to this one's bone of the same name. Null unless
// RetrieveBoneHierarchy has recorded that name.
platform::SceneObject* RagdollController::ProcessBone(const platform::SceneObject& bone) const {
    auto it = boneDict.find(bone.name());
    return it == boneDict.end() ? nullptr : it->second.get();
}

// Merges all submeshes into one triangle list and skips null meshes. Bind poses are appended mesh
// by mesh without merging shared bones, so the renderer's bone list must be joined in the same
// order.
std::shared_ptr<platform::Mesh> RagdollController::CombineSkinnedMeshes(
    const std::vector<std::shared_ptr<const platform::Mesh>>& meshes, int /*flags*/) {
    auto combined = std::make_shared<platform::Mesh>();
    bool anyNormals = false, anyColors = false, anyUV = false, anyWeights = false;
    std::size_t vertexTotal = 0;
    for (const auto& m : meshes) {
        if (!m) continue;
        vertexTotal += m->vertices.size();
        anyNormals |= !m->normals.empty();
        anyColors |= !m->colors.empty();
        anyUV |= !m->uv.empty();
        anyWeights |= !m->boneWeights.empty();
    }
    platform::Mesh& out = *combined;
    out.vertices.reserve(vertexTotal);
    std::vector<int> triangles;
    // A mesh without one of the arrays the others have gets defaults, so vertices stay aligned.
    auto append = [](auto& to, const auto& from, std::size_t count, auto fill) {
        // An array of the wrong length counts as absent and is replaced by defaults as a whole.
        if (from.size() == count) {
            to.insert(to.end(), from.begin(), from.end());
        } else {
            to.resize(to.size() + count, fill);
        }
    };
    for (const auto& m : meshes) {
        if (!m) continue;
        // Both offsets must be read before this mesh is appended. After a first mesh of 100
        // vertices and 20 bind poses, the second mesh's vertex 5 becomes 105 and its bone 3
        // becomes 23.
        const int vertexBase = static_cast<int>(out.vertices.size());
        const int boneOffset = static_cast<int>(out.bindposes.size());
        const std::size_t count = m->vertices.size();
        out.vertices.insert(out.vertices.end(), m->vertices.begin(), m->vertices.end());
        if (anyNormals) append(out.normals, m->normals, count, platform::Vector3{});
        if (anyColors) append(out.colors, m->colors, count, platform::Color::white());
        if (anyUV) append(out.uv, m->uv, count, platform::Vector2{});
        if (anyWeights) {
            // A copy, because the source mesh is const and shared.
            std::vector<platform::BoneWeight> weights = m->boneWeights;
            for (auto& w : weights) {
                w.boneIndex0 += boneOffset;
                w.boneIndex1 += boneOffset;
                w.boneIndex2 += boneOffset;
                w.boneIndex3 += boneOffset;
            }
            append(out.boneWeights, weights, count, platform::BoneWeight{});
        }
        out.bindposes.insert(out.bindposes.end(), m->bindposes.begin(), m->bindposes.end());
        for (int sub = 0; sub < m->subMeshCount(); ++sub)
            for (int index : m->GetTriangles(sub)) triangles.push_back(index + vertexBase);
    }
    out.SetTriangles(triangles);
    out.RecalculateBounds();
    return combined;
}

void HeadStars::OnCreate() {
    ragdoll = sceneObject().GetComponentInParent<RagdollController>();
    sound = sceneObject().GetComponent<platform::AudioSource>();
    RagdollController* r = ragdoll.get();
    // The head must already be known when this runs. Otherwise the stars stay under their present
    // parent, as the move is not tried again.
    if (r && r->head) {
        platform::SceneObject* h = r->head.get();
        sceneObject().SetParent(h, false);
        sceneObject().SetLocalPosition({0, localYOffset, 0});
    }
    if (auto* s = sound.get()) s->Play();
}

// Repeated each late frame because the head they hang on keeps turning with the tumbling body.
void HeadStars::OnLateFrame() { sceneObject().SetRotation(platform::Quaternion::identity()); }
