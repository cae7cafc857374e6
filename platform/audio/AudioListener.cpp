#include "platform/audio/AudioListener.hpp"

namespace qn {

void AudioListener::bind(Binder<AudioListener>& b) { b.static_reset(&AudioListener::reset_shared); }

}  // namespace qn
