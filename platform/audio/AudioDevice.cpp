/*
 * Mirrors the game's audio sources onto OpenAL once per update. update() walks the sources and
 * hands each playing clip and one-shot to sync_voice(), which creates an OpenAL source for a new
 * id or adjusts the existing one. Each voice touched is stamped with the current frame number;
 * those left with an older stamp have stopped and are removed. Sample buffers are shared through
 * buffers_ and released last. A null context_ means no device, and update() and the destructor
 * then do nothing.
 */
#include "platform/audio/AudioDevice.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/Pcm.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// OpenAL's axes are right-handed: our +z forward is its -z.
Vec3 to_al(Vec3 v) { return {v.x, v.y, -v.z}; }

// Clamping alone would let NaN through, so anything not finite becomes silence.
float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

AudioDevice::AudioDevice() {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        log_info("Audio: no sound device; sounds play into the log only");
        return;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    // Either failure leaves context_ null, which is what marks the device as closed. The context
    // goes before the device it was created on.
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        log_info("Audio: the sound device cannot be used; sounds play into the log only");
        return;
    }
    device_ = dev;
    context_ = ctx;
    // With the distances set in sync_voice() a spatial voice is at full gain up to 2 units, then
    // falls as 2/d: 0.2 at 10 units. Past 150 units it fades no further.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    log_info("Audio: playing on {}", alcGetString(dev, ALC_DEVICE_SPECIFIER));
}

AudioDevice::~AudioDevice() {
    if (!context_) return;
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. Both need the context, so it is released after them.
    for (auto& [id, v] : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [p, b] : buffers_) alDeleteBuffers(1, &b.second);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool AudioDevice::muted_by_options() { return Prefs::has_key("option_sound") && Prefs::get_int("option_sound") == 0; }

// Returns the one buffer for these samples, uploading them on first use. The map is keyed by
// address, and the entry's shared pointer keeps that address from being reused by other samples.
unsigned AudioDevice::buffer_for(const std::shared_ptr<const Pcm>& pcm) {
    auto it = buffers_.find(pcm.get());
    if (it != buffers_.end()) return it->second.second;
    // Mono, so that a spatial source can be placed (OpenAL does not place stereo).
    std::vector<int16_t> mono(pcm->samples.size() / static_cast<size_t>(std::max(pcm->channels, 1)));
    // Each frame becomes the average of its channels, so 1000 and -200 give 400. Summing in int
    // avoids 16-bit overflow.
    for (size_t i = 0; i < mono.size(); ++i) {
        int sum = 0;
        for (int c = 0; c < pcm->channels; ++c) sum += pcm->samples[i * pcm->channels + c];
        mono[i] = static_cast<int16_t>(sum / std::max(pcm->channels, 1));
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * sizeof(int16_t)), pcm->rate);
    buffers_.emplace(pcm.get(), std::make_pair(pcm, b));
    return b;
}

void AudioDevice::sync_voice(uint64_t id, const std::shared_ptr<const Pcm>& pcm, const VoiceState& st) {
    auto [it, fresh] = voices_.try_emplace(id);
    Voice& v = it->second;
    v.seen = frame_;
    // The buffer is attached only here, so an id stands for the same samples as long as its voice
    // lives.
    if (fresh) {
        alGenSources(1, &v.source);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer_for(pcm)));
        alSourcef(v.source, AL_REFERENCE_DISTANCE, 2.0f);
        alSourcef(v.source, AL_MAX_DISTANCE, 150.0f);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, 1.0f);
    }
    alSourcei(v.source, AL_LOOPING, st.loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_GAIN, st.gain);
    alSourcef(v.source, AL_PITCH, std::clamp(st.pitch, 0.05f, 4.0f));
    // A source that is not spatial sits at the origin relative to the listener, so it moves with
    // the ears and does not fade with distance.
    alSourcei(v.source, AL_SOURCE_RELATIVE, st.spatial ? AL_FALSE : AL_TRUE);
    const Vec3 p = st.spatial ? to_al(st.position) : Vec3{0};
    alSource3f(v.source, AL_POSITION, p.x, p.y, p.z);
    if (fresh) {
        // The offset is applied only at the start; afterwards OpenAL advances by itself, as
        // seeking on every update would disturb the sound.
        if (st.offset > 0) alSourcef(v.source, AL_SEC_OFFSET, static_cast<float>(st.offset));
        if (!st.paused) alSourcePlay(v.source);
        v.paused = st.paused;
    } else if (st.paused != v.paused) {
        if (st.paused) alSourcePause(v.source);
        else alSourcePlay(v.source);
        v.paused = st.paused;
    }
}

void AudioDevice::update(const std::vector<AudioSource*>& sources, const Transform* listener) {
    if (!context_) return;
    ++frame_;
    // Muting sets the listener's gain to zero instead of stopping voices, so they keep their place
    // and are heard again when sound returns.
    const float master = muted_by_options() ? 0.0f : unit(AudioListener::volume);
    alListenerf(AL_GAIN, master);
    if (listener) {
        const Vec3 p = to_al(listener->position()), f = to_al(listener->forward()), u = to_al(listener->up());
        const float orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
        alListener3f(AL_POSITION, p.x, p.y, p.z);
        alListenerfv(AL_ORIENTATION, orientation);
    }
    for (AudioSource* s : sources) {
        if (!s) continue;
        const float pitch = std::isfinite(s->pitch) ? std::fabs(s->pitch) : 1.0f;
        const float gain = s->mute ? 0.0f : unit(s->volume);
        const bool paused = s->paused_ || AudioListener::pause;
        const bool spatial = s->spatialBlend >= 0.5f;
        const Vec3 at = s->transform()->position();
        // The main clip and the one-shots are separate voices with their own ids, so one-shots are
        // mirrored even when the source's clip is not playing.
        if (s->playing_) {
            if (AudioClip* c = s->playing_clip_.get())
                if (auto pcm = c->pcm())
                    sync_voice(s->voice_id_, pcm, {pcm.get(), s->loop, gain, pitch, s->position_, paused, spatial, at});
        }
        for (const AudioSource::Voice& shot : s->one_shots_) {
            AudioClip* c = shot.clip.get();
            auto pcm = c ? c->pcm() : nullptr;
            if (pcm)
                sync_voice(shot.id, pcm,
                           {pcm.get(), false, gain * shot.scale, pitch, shot.position, paused, spatial, at});
        }
    }
    // Runs before the buffer sweep so that ended voices no longer hold their buffers.
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        it = voices_.erase(it);
    }
    // Buffers of clips that no voice holds and no clip keeps are let go.
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if (it->second.first.use_count() > 1) {
            ++it;
            continue;
        }
        bool used = false;
        // Voices keep no pointer to their samples, so OpenAL is asked which buffer each one uses.
        // A count of one means only this cache still owns the samples, yet a voice may still be
        // sounding them.
        for (const auto& [id, v] : voices_) {
            ALint b = 0;
            alGetSourcei(v.source, AL_BUFFER, &b);
            if (static_cast<unsigned>(b) == it->second.second) used = true;
        }
        if (used) {
            ++it;
            continue;
        }
        alDeleteBuffers(1, &it->second.second);
        it = buffers_.erase(it);
    }
}

}  // namespace qn
