#pragma once
// Moves the enabled sources of active objects on in real time at the start of each frame, unless the
// listener is paused. With the "sound_device" setting on (the windowed game) it also opens the sound
// device at its first frame and lets it play what the sources play.
#include "platform/audio/AudioDevice.hpp"
#include "platform/engine/Service.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace qn {

class AudioListener;
class AudioSource;

class AudioSystem : public Service {
 public:
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void add_listener(AudioListener* l);
    void remove_listener(AudioListener* l);
    void begin_frame() override;

    // None until the first frame with the setting on (and then closed on a machine without sound).
    AudioDevice* device() { return device_.get(); }

 private:
    std::vector<AudioSource*> sources_;  // removed entries are holes until the next frame
    std::size_t holes_ = 0;
    std::vector<AudioListener*> listeners_;  // in the order they were enabled
    std::unique_ptr<AudioDevice> device_;
    bool device_tried_ = false;
};

}  // namespace qn
