#pragma once
namespace qn {
// AudioSource, AudioListener; the asset kind AudioClip.
void register_audio_classes();
}  // namespace qn
