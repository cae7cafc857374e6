/*
 * Registers the two audio component classes under their names, and the loader that serves the
 * asset kind AudioClip.
 */
#include "platform/audio/register.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioSource.hpp"

namespace qn {

void register_audio_classes() {
    ClassRegistry& r = ClassRegistry::instance();
    r.add<AudioSource>("AudioSource");
    r.add<AudioListener>("AudioListener");
    AssetKinds::add("AudioClip", &AudioClip::load);
}

}  // namespace qn
