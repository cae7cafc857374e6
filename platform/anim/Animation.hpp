#pragma once
// The legacy clip player: named clips, one playing at a time, advanced in game time in the animation
// phase. A clip that plays once stops at its end; Loop and PingPong go on; ClampForever holds its end.
// A disabled component pauses.
#include "platform/anim/AnimationClip.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace qn {

class AnimationSystem;

class Animation : public Component {
 public:
    static void bind(Binder<Animation>& b);
    ~Animation() override;

    // Scene data. `clip` is the default clip and counts as one of the clips.
    AnimationClipEntry clip;
    std::vector<AnimationClipEntry> clips;
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;  // for clips whose own mode is Default (then: once)

    // Plays from the start, stopping whatever played; false (and a log line) for an unknown clip.
    bool Play();
    bool Play(std::string_view clip_name);
    void Stop();
    void Stop(std::string_view clip_name);
    bool isPlaying() const { return playing_; }
    bool IsPlaying(std::string_view clip_name) const { return playing_ && playing_name_ == clip_name; }
    int GetClipCount() const;
    bool has_clip(std::string_view clip_name) const { return find(clip_name) != nullptr; }
    // Seconds; 0 (and a log line) for an unknown clip.
    float clip_length(std::string_view clip_name) const;
    // The clip playing (or last played) and the seconds played of it; normalised time grows past 1 for
    // clips that go on.
    const std::string& current_clip() const { return playing_name_; }
    float time() const { return static_cast<float>(time_); }
    float normalized_time() const { return length_ > 0 ? static_cast<float>(time_ / length_) : 0; }

    void OnEnable() override;
    void OnDisable() override;
    void advance(float dt);

 private:
    const AnimationClipEntry* find(std::string_view clip_name) const;
    void op_play(std::string clip_name) { Play(clip_name); }
    void op_stop() { Stop(); }

    friend class AnimationSystem;
    AnimationSystem* system_ = nullptr;
    int system_slot_ = -1;
    bool auto_played_ = false;
    bool playing_ = false;
    std::string playing_name_;
    float length_ = 0;
    WrapMode playing_wrap_ = WrapMode::Once;
    double time_ = 0;
};

}  // namespace qn
