#pragma once
// A sound source. Headless, a clip plays for its length ÷ |pitch| in real time (unaffected by the time
// scale), a looping one until stopped; one-shots play alongside without touching `clip`. What starts
// playing is recorded in the AudioLog. Disabling the source or deactivating its object stops it; a
// source with playOnAwake starts its clip whenever it is enabled.
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/Component.hpp"

#include <cstdint>
#include <vector>

namespace qn {

class AudioSystem;

class AudioSource : public Component {
 public:
    static void bind(Binder<AudioSource>& b);
    ~AudioSource() override;

    // Scene data.
    Ref<AudioClip> clip;
    float volume = 1;  // clamped to [0, 1] where used
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float spatialBlend = 0;
    float dopplerLevel = 1;

    // Starts `clip` from its beginning (a source without a clip does nothing). A disabled source or one
    // on an inactive object logs a warning and stays silent.
    void Play();
    // Stops the clip and the one-shots.
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(AudioClip* one_shot, float volume_scale = 1);
    // The clip or a one-shot plays (and the source is not paused).
    bool isPlaying() const;
    bool is_paused() const { return paused_; }
    // Seconds into the clip (the loop's position for a looping one); 0 when stopped.
    float time() const { return static_cast<float>(position_); }
    void set_time(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    // Moves playback on by `real_dt` seconds; the audio system calls it.
    void advance(float real_dt);

 private:
    struct Voice {
        float length = 0;
        double position = 0;
        uint64_t id = 0;  // what the sound device knows the voice by
        Ref<AudioClip> clip;
        float scale = 1;
    };
    static constexpr size_t kMaxOneShots = 32;

    bool can_play(const char* call) const;
    float effective_pitch();

    friend class AudioSystem;
    friend class AudioDevice;
    static uint64_t next_voice_id();
    Ref<AudioClip> playing_clip_;
    uint64_t voice_id_ = 0;
    AudioSystem* system_ = nullptr;
    int system_slot_ = -1;
    bool playing_ = false;
    bool paused_ = false;
    float playing_length_ = 0;
    double position_ = 0;
    std::vector<Voice> one_shots_;
    bool bad_pitch_logged_ = false;
};

}  // namespace qn
