/*
 * Holds the enabled sources and listeners by plain pointer and moves the sources on once a frame.
 * Each source stores its own slot, so removal blanks the entry at once and begin_frame closes the
 * gaps before it walks the list.
 */
#include "platform/audio/AudioSystem.hpp"

#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"

#include <algorithm>

namespace qn {

void AudioSystem::add(AudioSource* s) {
    if (s->system_slot_ >= 0) return;
    s->system_slot_ = static_cast<int>(sources_.size());
    sources_.push_back(s);
}

void AudioSystem::remove(AudioSource* s) {
    const int slot = s->system_slot_;
    // A source that was already removed has slot -1 and returns here, so that its disable and its
    // destructor may both call this.
    if (slot < 0 || slot >= static_cast<int>(sources_.size()) || sources_[slot] != s) return;
    sources_[slot] = nullptr;
    s->system_slot_ = -1;
    ++holes_;
}

void AudioSystem::add_listener(AudioListener* l) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void AudioSystem::remove_listener(AudioListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void AudioSystem::begin_frame() {
    if (holes_ > 0) {
        sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
        // Closing the gaps shifts later sources down, and remove relies on their slots being
        // right.
        for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->system_slot_ = static_cast<int>(i);
        holes_ = 0;
    }
    const float dt = App::current().unscaled_delta_time();
    for (AudioSource* s : sources_) s->advance(dt);
    // The device is tried once per system; until then the setting is read again every frame.
    if (!device_tried_ && Settings::get_int("sound_device", 0) != 0) {
        device_tried_ = true;
        device_ = std::make_unique<AudioDevice>();
    }
    if (device_) device_->update(sources_, listeners_.empty() ? nullptr : listeners_.back()->transform());
}

}  // namespace qn
