#pragma once
// The ears of the scene (the last one enabled hears). Its volume and pause are shared by every source:
// while paused, no source advances (what plays resumes where it was).
#include "platform/engine/Component.hpp"

namespace qn {

class AudioListener : public Component {
 public:
    static void bind(Binder<AudioListener>& b);
    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;

    static inline float volume = 1;  // clamped to [0, 1] where used
    static inline bool pause = false;

    static void reset_shared() {
        volume = 1;
        pause = false;
    }

 private:
    bool listed_ = false;
};

}  // namespace qn
