#pragma once
// The sound card, through OpenAL: every playing voice of every enabled source (its clip, or a one-shot)
// sounds with the source's volume, pitch and loop, placed in 3D against the listener when the source is
// spatial (spatialBlend 0.5 or more). The listener's volume and pause and the options' sound switch
// ("option_sound" 0) apply to all. Without a device (a machine without sound) it says so in one line and
// stays closed; the sources still play into the AudioLog as they do headless.
#include "platform/math/Types.hpp"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qn {

class AudioSource;
class Transform;
struct Pcm;

class AudioDevice {
 public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool is_open() const { return context_ != nullptr; }
    // Mirrors what the sources play now; `listener` is the ears' transform (none: at the origin).
    void update(const std::vector<AudioSource*>& sources, const Transform* listener);
    // Voices sounding on the device.
    size_t voice_count() const { return voices_.size(); }
    // The options' switch: off only once the game has written "option_sound" as 0.
    static bool muted_by_options();

 private:
    struct Voice {
        unsigned source = 0;
        bool paused = false;
        uint64_t seen = 0;
    };
    struct VoiceState {
        const Pcm* pcm;
        bool loop;
        float gain;
        float pitch;
        double offset;
        bool paused;
        bool spatial;
        Vec3 position;
    };
    unsigned buffer_for(const std::shared_ptr<const Pcm>& pcm);
    void sync_voice(uint64_t id, const std::shared_ptr<const Pcm>& pcm, const VoiceState& st);

    void* device_ = nullptr;
    void* context_ = nullptr;
    uint64_t frame_ = 0;
    std::unordered_map<uint64_t, Voice> voices_;
    std::unordered_map<const Pcm*, std::pair<std::shared_ptr<const Pcm>, unsigned>> buffers_;
};

}  // namespace qn
