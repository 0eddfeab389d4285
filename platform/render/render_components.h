// Registers the render component types with the template registry ("Camera", "MeshFilter",
// "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "LineRenderer", "ParticleSystem",
// "ParticleSystemRenderer", "Animator") and the audio ones ("AudioSource", "AudioListener").
// Meshes, materials and clips are not template fields: code sets them. Safe to call again.
#pragma once

namespace platform {

void RegisterRenderComponents();
void RegisterAudioComponents();

}  // namespace platform
