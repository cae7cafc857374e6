#pragma once
// Moves the enabled sources of active objects on in real time at the start of each frame, unless the
// listener is paused.
#include "platform/engine/Service.hpp"

#include <cstddef>
#include <vector>

namespace qn {

class AudioSource;

class AudioSystem : public Service {
 public:
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void begin_frame() override;

 private:
    std::vector<AudioSource*> sources_;  // removed entries are holes until the next frame
    std::size_t holes_ = 0;
};

}  // namespace qn
