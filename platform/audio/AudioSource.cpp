/*
 * Keeps the playback state of one source: a main voice for the clip and a list of one-shots beside
 * it. Enabling enters the source in the audio system, which then calls advance once a frame;
 * disabling stops everything and takes it out. One pause flag holds the main voice and the
 * one-shots together, and no samples are touched here, only positions in seconds.
 */
#include "platform/audio/AudioSource.hpp"

#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioLog.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
// Sums of many frame times fall a hair short of the clip's end; this much counts as there.
constexpr double kEndSlack = 1e-6;
}  // namespace

void AudioSource::bind(Binder<AudioSource>& b) {
    b.field("clip", &AudioSource::clip);
    b.field("volume", &AudioSource::volume);
    b.field("pitch", &AudioSource::pitch);
    b.field("loop", &AudioSource::loop);
    b.field("mute", &AudioSource::mute);
    b.field("playOnAwake", &AudioSource::playOnAwake);
    b.field("spatialBlend", &AudioSource::spatialBlend);
    b.field("dopplerLevel", &AudioSource::dopplerLevel);
    b.op("Play", &AudioSource::Play);
    b.op("Stop", &AudioSource::Stop);
    b.op("Pause", &AudioSource::Pause);
    b.op("UnPause", &AudioSource::UnPause);
    b.static_reset([] {
        AudioLog::clear();
        AudioListener::reset_shared();
    });
}

AudioSource::~AudioSource() {
    if (system_) system_->remove(this);
}

void AudioSource::OnEnable() {
    system_ = &game_object()->app().service<AudioSystem>();
    system_->add(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (system_) system_->remove(this);
}

bool AudioSource::can_play(const char* call) const {
    if (is_active_and_enabled()) return true;
    log_warning("AudioSource on '{}': {} ignored, the source is disabled or its object inactive", object_name(), call);
    return false;
}

namespace {
// A volume that is NaN or infinite counts as silence, so that neither reaches the log.
float volume01(float v) { return std::isfinite(v) ? clamp01(v) : 0.0f; }
}  // namespace

void AudioSource::Play() {
    AudioClip* c = clip.get();
    if (!c || !can_play("Play")) return;
    playing_ = true;
    paused_ = false;
    // Length and clip are kept from the moment of the call, so that assigning another clip while
    // this one plays does not change when it ends.
    playing_length_ = c->length;
    playing_clip_ = c;
    voice_id_ = next_voice_id();
    position_ = 0;
    AudioLog::add({object_name(), c->name, AudioPlayKind::Play, Time::unscaled_time(), volume01(volume)});
}

void AudioSource::PlayOneShot(AudioClip* one_shot, float volume_scale) {
    if (!one_shot) {
        log_error("AudioSource on '{}': PlayOneShot with no clip", object_name());
        return;
    }
    if (!can_play("PlayOneShot")) return;
    // At 32 one-shots the one started first gives way to the new one.
    if (one_shots_.size() >= kMaxOneShots) one_shots_.erase(one_shots_.begin());
    const float scale = std::isfinite(volume_scale) && volume_scale > 0 ? volume_scale : 0.0f;
    one_shots_.push_back({one_shot->length, 0, next_voice_id(), one_shot, scale});
    AudioLog::add({object_name(), one_shot->name, AudioPlayKind::OneShot, Time::unscaled_time(), volume01(volume) * scale});
}

uint64_t AudioSource::next_voice_id() {
    static uint64_t id = 0;
    return ++id;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    one_shots_.clear();
}

void AudioSource::Pause() {
    // An idle source does not take the pause: PlayOneShot leaves paused_ alone, so a later
    // one-shot would otherwise be held until UnPause.
    if (playing_ || !one_shots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !one_shots_.empty()); }

void AudioSource::set_time(float seconds) {
    if (!playing_ || !std::isfinite(seconds)) return;
    position_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(playing_length_));
}

float AudioSource::effective_pitch() {
    // A negative pitch runs forward at its absolute speed: -2 plays a clip in half its length.
    if (std::isfinite(pitch)) return std::fabs(pitch);
    if (!bad_pitch_logged_) log_error("AudioSource on '{}': pitch {} is not finite; playing at 1", object_name(), pitch);
    bad_pitch_logged_ = true;
    return 1;
}

void AudioSource::advance(float real_dt) {
    // Written as a negated comparison so that a NaN step is turned away along with zero and
    // negative ones.
    if (paused_ || AudioListener::pause || !(real_dt > 0)) return;
    if (!playing_ && one_shots_.empty()) return;
    const double step = static_cast<double>(real_dt) * effective_pitch();
    if (playing_) {
        position_ += step;
        const double len = playing_length_;
        if (position_ + kEndSlack >= len) {
            if (!loop) {
                playing_ = false;
                position_ = 0;
            } else {
                // The overshoot carries into the next round: a 2 s loop at 1.9 s that moves 0.25 s
                // goes on from 0.15 s. A step longer than the clip wraps as often as needed, and a
                // clip of zero length stays at 0 instead of dividing by it.
                position_ = len > 0 ? std::fmod(position_ + kEndSlack, len) : 0;
                if (position_ < kEndSlack) position_ = 0;
            }
        }
    }
    // The index stays put after an erase, since the next voice has moved into its place.
    for (size_t i = 0; i < one_shots_.size();) {
        Voice& v = one_shots_[i];
        v.position += step;
        if (v.position + kEndSlack >= v.length)
            one_shots_.erase(one_shots_.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

}  // namespace qn
