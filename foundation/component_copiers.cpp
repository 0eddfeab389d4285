// Copiers of the engine's component types and the framework's small components: the fields a template sets (and the assets code
// assigns: sprites, textures, materials, meshes, clips), as the engine's copy of an object keeps
// them. Listeners added in code, play state and cached meshes are not copied; references into
// the copied tree point at the copies.
#include "foundation/component_copiers.h"

#include "foundation/object_copier.h"
#include "foundation/small_components.h"
#include "foundation/trigger_zone.h"

#include "platform/audio/audio_source.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/layout.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/shadow.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace {

using Context = ObjectCopier::CopyContext;
using namespace platform;
using namespace platform::ui;

// The part that buttons, toggles and sliders have in common. Each reference to another component
// goes through Map, so that a copied menu moves between its own buttons and not those of the
// source.
void CopySelectable(const Selectable& from, Selectable& to, const Context& c) {
    to.SetInteractable(from.interactable());
    // Copies the whole struct first, with links that still point into the source. The four lines
    // below then replace those links, so this assignment has to stay ahead of them.
    to.navigation = from.navigation;
    to.navigation.selectOnUp = c.Map(from.navigation.selectOnUp);
    to.navigation.selectOnDown = c.Map(from.navigation.selectOnDown);
    to.navigation.selectOnLeft = c.Map(from.navigation.selectOnLeft);
    to.navigation.selectOnRight = c.Map(from.navigation.selectOnRight);
    to.transition = from.transition;
    to.colors = from.colors;
    to.targetGraphic = c.Map(from.targetGraphic);
}

// Base step for all three layout groups: CopyHV and CopyGridLayoutGroup call it first and then add
// their own fields.
void CopyLayoutGroup(const LayoutGroup& from, LayoutGroup& to) {
    to.padding = from.padding;
    to.childAlignment = from.childAlignment;
    // Padding and alignment are plain fields that announce nothing when written, so the group is
    // told explicitly that its layout has changed.
    to.SetDirty();
}

// Takes the common base class, so the horizontal and the vertical group share one field list and a
// field added here reaches both.
void CopyHV(const HorizontalOrVerticalLayoutGroup& from, HorizontalOrVerticalLayoutGroup& to) {
    CopyLayoutGroup(from, to);
    to.spacing = from.spacing;
    to.childForceExpandWidth = from.childForceExpandWidth;
    to.childForceExpandHeight = from.childForceExpandHeight;
    to.childControlWidth = from.childControlWidth;
    to.childControlHeight = from.childControlHeight;
    to.childScaleWidth = from.childScaleWidth;
    to.childScaleHeight = from.childScaleHeight;
    to.reverseArrangement = from.reverseArrangement;
}

// Base step for the mesh, skinned mesh, sprite, line and particle renderers; each registration
// adds what is particular to its type.
void CopyRenderer(const Renderer& from, Renderer& to) {
    // A renderer's own material copies stay its own: the copy shares the materials it shows.
    to.SetSharedMaterials(from.sharedMaterials());
    to.sortingOrder = from.sortingOrder;
    to.sortingLayerName = from.sortingLayerName;
    to.shadowCastingMode = from.shadowCastingMode;
    to.receiveShadows = from.receiveShadows;
}

// Covers only what colliders have in common. The shape itself is set by the box, sphere and
// capsule registrations.
void CopyCollider(const Collider& from, Collider& to) { to.SetIsTrigger(from.isTrigger()); }

// Registers one function per concrete type. A function with two parameters copies plain values;
// one that also takes the Context can translate references, which any pointer to a component of
// the copied tree needs. A field that is not listed keeps the value the new component was created
// with, so a new template field has to be added here too.
void RegisterUICopiers() {
    // Size delta and anchored position are offsets measured against the anchors and the pivot, so
    // those come first. The 3D form of the position keeps the depth as well. Rotation and scale
    // are not handled here.
    ObjectCopier::Register<RectTransform>([](const RectTransform& from, RectTransform& to) {
        to.SetAnchors(from.anchorMin(), from.anchorMax());
        to.SetPivot(from.pivot());
        to.SetSizeDelta(from.sizeDelta());
        to.SetAnchoredPosition3D(from.anchoredPosition3D());
    });
    ObjectCopier::Register<Canvas>([](const Canvas& from, Canvas& to, const Context& c) {
        to.renderMode = from.renderMode;
        to.sortingOrder = from.sortingOrder;
        to.overrideSorting = from.overrideSorting;
        to.sortingLayerName = from.sortingLayerName;
        to.pixelPerfect = from.pixelPerfect;
        to.planeDistance = from.planeDistance;
        to.referencePixelsPerUnit = from.referencePixelsPerUnit;
        // The camera may belong to the copied tree, in which case the new canvas has to use the
        // new camera.
        to.worldCamera = c.Map(from.worldCamera);
        to.SetScaleFactor(from.scaleFactor());
    });
    ObjectCopier::Register<CanvasScaler>([](const CanvasScaler& from, CanvasScaler& to) {
        to.uiScaleMode = from.uiScaleMode;
        to.scaleFactor = from.scaleFactor;
        to.referenceResolution = from.referenceResolution;
        to.screenMatchMode = from.screenMatchMode;
        to.matchWidthOrHeight = from.matchWidthOrHeight;
        to.referencePixelsPerUnit = from.referencePixelsPerUnit;
        to.fallbackScreenDPI = from.fallbackScreenDPI;
        to.defaultSpriteDPI = from.defaultSpriteDPI;
    });
    ObjectCopier::Register<CanvasGroup>([](const CanvasGroup& from, CanvasGroup& to) {
        to.alpha = from.alpha;
        to.interactable = from.interactable;
        to.blocksRaycasts = from.blocksRaycasts;
        to.ignoreParentGroups = from.ignoreParentGroups;
    });
    // CopyImage, like CopyScrollRect below, can be registered directly because its parameters are
    // exactly the types a copier receives. Both have external linkage, so copiers in other files
    // can build on them.
    ObjectCopier::Register<Image>(CopyImage);
    ObjectCopier::Register<RawImage>([](const RawImage& from, RawImage& to) {
        CopyGraphicBasics(from, to);
        to.SetTexture(from.texture());
        to.SetUVRect(from.uvRect());
    });
    // The graphic part comes from CopyGraphicBasics, as for the image types. Text, size and
    // alignment go through setters, while the remaining options are plain fields.
    ObjectCopier::Register<Text>([](const Text& from, Text& to) {
        CopyGraphicBasics(from, to);
        to.SetText(from.text());
        to.SetFontSize(from.fontSize());
        to.SetAlignment(from.alignment());
        to.font = from.font;
        to.fontStyle = from.fontStyle;
        to.lineSpacing = from.lineSpacing;
        to.supportRichText = from.supportRichText;
        to.alignByGeometry = from.alignByGeometry;
        to.horizontalOverflow = from.horizontalOverflow;
        to.verticalOverflow = from.verticalOverflow;
        to.resizeTextForBestFit = from.resizeTextForBestFit;
        to.resizeTextMinSize = from.resizeTextMinSize;
        to.resizeTextMaxSize = from.resizeTextMaxSize;
    });
    // A button brings no settings of its own, so the shared selectable part is all there is to
    // copy.
    ObjectCopier::Register<Button>([](const Button& from, Button& to, const Context& c) { CopySelectable(from, to, c); });
    ObjectCopier::Register<ToggleGroup>([](const ToggleGroup& from, ToggleGroup& to) { to.allowSwitchOff = from.allowSwitchOff; });
    ObjectCopier::Register<Toggle>([](const Toggle& from, Toggle& to, const Context& c) {
        CopySelectable(from, to, c);
        to.toggleTransition = from.toggleTransition;
        to.graphic = c.Map(from.graphic);
        // Copying a state is not a user's click, so it is set without raising the change event.
        to.SetIsOnWithoutNotify(from.isOn());
        // The group is passed to Map as a Component and cast back, which relies on Map answering
        // an object of the same type. A toggle without a group skips the call. The state is
        // already set at this point, so joining the group comes last.
        if (ToggleGroup* group = from.group()) to.SetGroup(static_cast<ToggleGroup*>(c.Map(static_cast<Component*>(group))));
    });
    ObjectCopier::Register<Slider>([](const Slider& from, Slider& to, const Context& c) {
        CopySelectable(from, to, c);
        // The fill and the handle are usually children of the slider, so they are mapped to the
        // copied children; otherwise the new slider would move the old one's parts.
        to.fillRect = c.Map(from.fillRect);
        to.handleRect = c.Map(from.handleRect);
        to.SetDirection(from.direction());
        // The range and the whole-number rule are set before the value, because a value is only
        // meaningful within its range: 7 on a slider from 0 to 10 does not fit a target whose
        // range is still 0 to 1.
        to.SetMinValue(from.minValue());
        to.SetMaxValue(from.maxValue());
        to.SetWholeNumbers(from.wholeNumbers());
        // Set last and without the change event, for the same reason as the toggle's state.
        to.SetValueWithoutNotify(from.value());
    });
    ObjectCopier::Register<ScrollRect>(CopyScrollRect);
    ObjectCopier::Register<Mask>([](const Mask& from, Mask& to) { to.showMaskGraphic = from.showMaskGraphic; });
    ObjectCopier::Register<RectMask2D>([](const RectMask2D& from, RectMask2D& to) {
        to.padding = from.padding;
        to.softness = from.softness;
    });
    ObjectCopier::Register<LayoutElement>([](const LayoutElement& from, LayoutElement& to) {
        // The stored numbers are taken over exactly as they are, with no check or conversion, so
        // whatever they mean on the source they mean on the copy.
        to.ignoreLayout = from.ignoreLayout;
        to.minWidthValue = from.minWidthValue;
        to.minHeightValue = from.minHeightValue;
        to.preferredWidthValue = from.preferredWidthValue;
        to.preferredHeightValue = from.preferredHeightValue;
        to.flexibleWidthValue = from.flexibleWidthValue;
        to.flexibleHeightValue = from.flexibleHeightValue;
        to.priority = from.priority;
    });
    // CopyHV works on the base class; the lambda names the concrete type, which gives each group
    // its own registration.
    ObjectCopier::Register<HorizontalLayoutGroup>(
        [](const HorizontalLayoutGroup& from, HorizontalLayoutGroup& to) { CopyHV(from, to); });
    ObjectCopier::Register<VerticalLayoutGroup>([](const VerticalLayoutGroup& from, VerticalLayoutGroup& to) { CopyHV(from, to); });
    ObjectCopier::Register<GridLayoutGroup>([](const GridLayoutGroup& from, GridLayoutGroup& to) { CopyGridLayoutGroup(from, to); });
    ObjectCopier::Register<Shadow>([](const Shadow& from, Shadow& to) {
        to.SetEffectColor(from.effectColor());
        to.SetEffectDistance(from.effectDistance());
        to.useGraphicAlpha = from.useGraphicAlpha;
    });
    ObjectCopier::Register<ContentSizeFitter>([](const ContentSizeFitter& from, ContentSizeFitter& to) {
        to.horizontalFit = from.horizontalFit;
        to.verticalFit = from.verticalFit;
    });
}

// Besides cameras and renderers, this group holds the particle system, the animator and the two
// audio components.
void RegisterRenderCopiers() {
    ObjectCopier::Register<Camera>([](const Camera& from, Camera& to) {
        to.fieldOfView = from.fieldOfView;
        to.orthographic = from.orthographic;
        to.orthographicSize = from.orthographicSize;
        to.nearClipPlane = from.nearClipPlane;
        to.farClipPlane = from.farClipPlane;
        to.depth = from.depth;
        to.clearFlags = from.clearFlags;
        to.backgroundColor = from.backgroundColor;
        to.cullingMask = from.cullingMask;
        // The target is handed over as it is: a copied camera that draws into a texture draws into
        // the same one as its source.
        to.targetTexture = from.targetTexture;
    });
    // Passes on the shared mesh, so both objects draw the same mesh data and the copy costs no
    // second mesh.
    ObjectCopier::Register<MeshFilter>([](const MeshFilter& from, MeshFilter& to) { to.SetSharedMesh(from.sharedMesh()); });
    ObjectCopier::Register<MeshRenderer>([](const MeshRenderer& from, MeshRenderer& to) { CopyRenderer(from, to); });
    ObjectCopier::Register<SkinnedMeshRenderer>([](const SkinnedMeshRenderer& from, SkinnedMeshRenderer& to) {
        CopyRenderer(from, to);
        to.sharedMesh = from.sharedMesh;
        to.updateWhenOffscreen = from.updateWhenOffscreen;
        // Without a mesh there are no shapes and the loop does not run. With a mesh of three
        // shapes, weights 0, 1 and 2 are copied. The mesh is assigned above first, because the
        // indexes refer to its shapes.
        const int shapes = from.sharedMesh ? from.sharedMesh->blendShapeCount() : 0;
        for (int i = 0; i < shapes; ++i) to.SetBlendShapeWeight(i, from.GetBlendShapeWeight(i));
    });
    ObjectCopier::Register<SpriteRenderer>([](const SpriteRenderer& from, SpriteRenderer& to) {
        CopyRenderer(from, to);
        to.sprite = from.sprite;
        to.color = from.color;
        to.flipX = from.flipX;
        to.flipY = from.flipY;
    });
    ObjectCopier::Register<LineRenderer>([](const LineRenderer& from, LineRenderer& to) {
        CopyRenderer(from, to);
        // The points are copied unchanged. With useWorldSpace set they are world positions, so the
        // copied line appears where the source's line is, even if the new object stands elsewhere.
        to.SetPositions(from.positions());
        to.useWorldSpace = from.useWorldSpace;
        to.loop = from.loop;
        to.startWidth = from.startWidth;
        to.endWidth = from.endWidth;
        to.widthMultiplier = from.widthMultiplier;
        to.startColor = from.startColor;
        to.endColor = from.endColor;
        to.numCornerVertices = from.numCornerVertices;
        to.numCapVertices = from.numCapVertices;
    });
    ObjectCopier::Register<ParticleSystem>([](const ParticleSystem& from, ParticleSystem& to) {
        // Each module is assigned as a whole, so its settings need no list here. Live particles
        // are not part of what is copied.
        to.main = from.main;
        to.emission = from.emission;
        to.shape = from.shape;
        to.velocityOverLifetime = from.velocityOverLifetime;
        to.colorOverLifetime = from.colorOverLifetime;
        to.sizeOverLifetime = from.sizeOverLifetime;
        to.randomSeed = from.randomSeed;
        // Goes together with the seed above: both are needed for the copy to choose its seed in
        // the same way as the source.
        to.useAutoRandomSeed = from.useAutoRandomSeed;
    });
    // The renderer is a component separate from the particle system, so it has a registration of
    // its own and starts with the common renderer part.
    ObjectCopier::Register<ParticleSystemRenderer>([](const ParticleSystemRenderer& from, ParticleSystemRenderer& to) {
        CopyRenderer(from, to);
        to.minParticleSize = from.minParticleSize;
        to.maxParticleSize = from.maxParticleSize;
        to.mesh = from.mesh;
    });
    ObjectCopier::Register<Animator>([](const Animator& from, Animator& to) {
        to.speed = from.speed;
        // The controller is assigned as it stands, so source and copy run from the same one; the
        // state the source is currently in is not passed on.
        to.runtimeAnimatorController = from.runtimeAnimatorController;
        to.applyRootMotion = from.applyRootMotion;
    });
    // Registered without a function: there are no fields to carry over, and only the type is made
    // known to the copier.
    ObjectCopier::Register<AudioListener>();
    ObjectCopier::Register<AudioSource>([](const AudioSource& from, AudioSource& to) {
        to.clip = from.clip;
        to.volume = from.volume;
        to.pitch = from.pitch;
        to.loop = from.loop;
        to.mute = from.mute;
        to.priority = from.priority;
        // Copied as a setting only. The source's playback position is not among the fields, so a
        // copy does not continue a clip halfway through.
        to.playOnAwake = from.playOnAwake;
        to.ignoreListenerPause = from.ignoreListenerPause;
        to.ignoreListenerVolume = from.ignoreListenerVolume;
        to.bypassEffects = from.bypassEffects;
        to.panStereo = from.panStereo;
        to.spatialBlend = from.spatialBlend;
        to.minDistance = from.minDistance;
        to.maxDistance = from.maxDistance;
        to.dopplerLevel = from.dopplerLevel;
        to.spread = from.spread;
        to.rolloffMode = from.rolloffMode;
    });
}

void RegisterPhysicsCopiers() {
    // Carries the body's settings but not its motion: velocities are not in the list, so a copy of
    // a moving body does not take over its speed.
    ObjectCopier::Register<PhysicsBody>([](const PhysicsBody& from, PhysicsBody& to) {
        to.SetMass(from.mass());
        to.SetDrag(from.drag());
        to.SetAngularDrag(from.angularDrag());
        to.SetIsKinematic(from.isKinematic());
        to.SetUseGravity(from.useGravity());
        to.SetDetectCollisions(from.detectCollisions());
        to.SetInterpolation(from.interpolation());
    });
    // The three collider types follow one pattern: the common trigger flag first, then center and
    // dimensions in the collider's own terms.
    ObjectCopier::Register<BoxCollider>([](const BoxCollider& from, BoxCollider& to) {
        CopyCollider(from, to);
        to.SetCenter(from.center());
        to.SetSize(from.size());
    });
    ObjectCopier::Register<SphereCollider>([](const SphereCollider& from, SphereCollider& to) {
        CopyCollider(from, to);
        to.SetCenter(from.center());
        to.SetRadius(from.radius());
    });
    ObjectCopier::Register<CapsuleCollider>([](const CapsuleCollider& from, CapsuleCollider& to) {
        CopyCollider(from, to);
        to.SetCenter(from.center());
        to.SetRadius(from.radius());
        to.SetHeight(from.height());
        // The direction is the axis along which the height is measured, so without it a lying
        // capsule would be copied as a standing one.
        to.SetDirection(from.direction());
    });
}

// The framework's own small components.
void RegisterFrameworkCopiers() {
    // Like AudioListener, this type and the next have nothing to copy and are registered by type
    // alone.
    ObjectCopier::Register<DontUnload>();
    ObjectCopier::Register<GizmoDrawer>();
    ObjectCopier::Register<CopyTransform>([](const CopyTransform& from, CopyTransform& to, const Context& c) {
        // If the followed object is part of the copied tree, the copy follows the new one. The
        // name below is plain text and is taken over without translation.
        to.target = c.Map(from.target);
        to.targetName = from.targetName;
        to.offset = from.offset;
        to.copyRotation = from.copyRotation;
        to.copyPosition = from.copyPosition;
    });
    // Takes over the layer, the timing options and the four message lists. No record of what the
    // source has already detected is passed on.
    ObjectCopier::Register<TriggerZone>([](const TriggerZone& from, TriggerZone& to) {
        to.detectionLayer = from.detectionLayer;
        to.detectOnlyOnce = from.detectOnlyOnce;
        to.delay = from.delay;
        to.onEnterMessages = from.onEnterMessages;
        to.onExitMessages = from.onExitMessages;
        to.onOccupiedMessages = from.onOccupiedMessages;
        to.onVacantMessages = from.onVacantMessages;
    });
}

}  // namespace

// Shared by the image, raw image and text copiers, which call it before setting their own content.
void CopyGraphicBasics(const Graphic& from, Graphic& to) {
    to.SetColor(from.color());
    to.raycastTarget = from.raycastTarget;
    to.maskable = from.maskable;
    // A graphic without a material passes none on, so the target keeps whatever it started with
    // and is not set to null.
    if (from.material()) to.SetMaterial(from.material());
}

// Adds the grid's own cell size, spacing and constraint to the common layout part. The constraint
// count is read together with the constraint, so the two have to stay a pair.
void CopyGridLayoutGroup(const GridLayoutGroup& from, GridLayoutGroup& to) {
    CopyLayoutGroup(from, to);
    to.startCorner = from.startCorner;
    to.startAxis = from.startAxis;
    to.cellSize = from.cellSize;
    to.spacing = from.spacing;
    to.constraint = from.constraint;
    to.constraintCount = from.constraintCount;
}

// The scroll position has no field here: it lies in the content's anchored position, which the
// RectTransform copier carries over. Content and viewport are mapped so that the copy scrolls its
// own children.
void CopyScrollRect(const ScrollRect& from, ScrollRect& to, const Context& c) {
    to.content = c.Map(from.content);
    to.viewport = c.Map(from.viewport);
    to.horizontal = from.horizontal;
    to.vertical = from.vertical;
    to.movementType = from.movementType;
    to.elasticity = from.elasticity;
    to.inertia = from.inertia;
    to.decelerationRate = from.decelerationRate;
    to.scrollSensitivity = from.scrollSensitivity;
}

void CopyImage(const Image& from, Image& to) {
    CopyGraphicBasics(from, to);
    to.SetSprite(from.sprite());
    to.SetOverrideSprite(from.overrideSprite());
    to.SetType(from.type());
    // The method goes before the origin, because the origin only has a meaning for a given method:
    // the same number names a different edge or corner under another one.
    to.SetFillMethod(from.fillMethod());
    to.SetFillAmount(from.fillAmount());
    to.SetFillOrigin(from.fillOrigin());
    to.SetFillClockwise(from.fillClockwise());
    to.SetFillCenter(from.fillCenter());
    to.SetPreserveAspect(from.preserveAspect());
    to.pixelsPerUnitMultiplier = from.pixelsPerUnitMultiplier;
    to.alphaHitTestMinimumThreshold = from.alphaHitTestMinimumThreshold;
}

// The entry point of these copiers, to be called before the first object with such components is
// copied. The four groups register different types, so their order among themselves does not
// matter.
void RegisterEngineComponentCopiers() {
    RegisterUICopiers();
    RegisterRenderCopiers();
    RegisterPhysicsCopiers();
    RegisterFrameworkCopiers();
}
