/*
 * Runs the clock of one named clip at a time; no pose is computed here. OnEnable registers the
 * component with the AnimationSystem, whose steps call advance, and OnDisable takes it off again,
 * which leaves the clock where it stands. Play copies the clip's name, length and wrap mode, so a
 * step does not look the clip up again.
 */
#include "platform/anim/Animation.hpp"

#include "platform/anim/AnimationSystem.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"

#include <cmath>

namespace qn {

void Animation::bind(Binder<Animation>& b) {
    b.field("clip", &Animation::clip);
    b.field("clips", &Animation::clips);
    b.field("playAutomatically", &Animation::playAutomatically);
    b.field("wrapMode", &Animation::wrapMode);
    b.op("Play", &Animation::op_play);
    b.op("Stop", &Animation::op_stop);
}

Animation::~Animation() {
    if (system_) system_->remove(this);
}

void Animation::OnEnable() {
    system_ = &game_object()->app().service<AnimationSystem>();
    system_->add(this);
    // auto_played_ lets this happen only once; a component enabled again goes on from where it
    // was.
    if (playAutomatically && !auto_played_ && !playing_ && !clip.empty()) {
        auto_played_ = true;
        Play();
    }
}

void Animation::OnDisable() {
    if (system_) system_->remove(this);
}

// The list is searched before the default clip, so a listed entry with the default's name wins,
// also for Play() without a name.
const AnimationClipEntry* Animation::find(std::string_view clip_name) const {
    if (clip_name.empty()) return nullptr;
    for (const AnimationClipEntry& e : clips)
        if (!e.empty() && e.clip_name() == clip_name) return &e;
    if (!clip.empty() && clip.clip_name() == clip_name) return &clip;
    return nullptr;
}

int Animation::GetClipCount() const {
    int n = 0;
    bool default_listed = false;
    for (const AnimationClipEntry& e : clips) {
        if (e.empty()) continue;
        ++n;
        // The default clip adds one only when no listed entry has its name: Walk and Run with
        // default Walk count 2, with default Idle 3.
        default_listed = default_listed || (!clip.empty() && e.clip_name() == clip.clip_name());
    }
    return n + (!clip.empty() && !default_listed ? 1 : 0);
}

bool Animation::Play() {
    if (clip.empty()) {
        log_error("Animation on '{}' has no default clip to play", object_name());
        return false;
    }
    return Play(clip.clip_name());
}

bool Animation::Play(std::string_view clip_name) {
    const AnimationClipEntry* e = find(clip_name);
    if (!e) {
        log_error("Animation on '{}': no clip '{}'", object_name(), clip_name);
        return false;
    }
    playing_ = true;
    playing_name_ = e->clip_name();
    length_ = e->clip_length();
    WrapMode w = e->clip_wrap_mode();
    // The clip's own mode goes first, then the component's, then Once.
    if (w == WrapMode::Default) w = wrapMode;
    playing_wrap_ = w == WrapMode::Default ? WrapMode::Once : w;
    time_ = 0;
    return true;
}

void Animation::Stop() {
    playing_ = false;
    time_ = 0;
}

void Animation::Stop(std::string_view clip_name) {
    if (playing_name_ == clip_name) Stop();
}

float Animation::clip_length(std::string_view clip_name) const {
    const AnimationClipEntry* e = find(clip_name);
    if (!e) {
        log_error("Animation on '{}': no clip '{}'", object_name(), clip_name);
        return 0;
    }
    return e->clip_length();
}

void Animation::advance(float dt) {
    if (!playing_ || !std::isfinite(dt) || dt <= 0) return;
    time_ += dt;
    if (time_ < length_) return;
    // A 1.2 s clip at 1.19 stepped by 0.02 passes its end: Once stops and returns to 0,
    // ClampForever stays playing at 1.2, Loop and PingPong count on from 1.21.
    if (playing_wrap_ == WrapMode::Once) {
        Stop();
    } else if (playing_wrap_ == WrapMode::ClampForever) {
        time_ = length_;
    }
}

}  // namespace qn
