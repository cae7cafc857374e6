/*
 * Keeps one process-wide log of played sounds as a ring. Slots fill in order up to the capacity;
 * after that each new entry replaces the oldest and the start moves on by one.
 */
#include "platform/audio/AudioLog.hpp"

namespace qn {

namespace {
AudioLogEntries& log() {
    static AudioLogEntries entries;
    return entries;
}
}  // namespace

void AudioLogEntries::clear() {
    slots_.clear();
    first_ = size_ = 0;
}

void AudioLogEntries::add(AudioLogEntry e, std::size_t capacity) {
    if (capacity == 0) return;
    if (slots_.capacity() < capacity) slots_.reserve(capacity);
    if (slots_.size() < capacity) {
        slots_.push_back(std::move(e));
        ++size_;
        return;
    }
    slots_[first_] = std::move(e);
    // With 512 full slots and first_ at 511, the new entry lands in slot 511 and first_ wraps to
    // 0.
    first_ = (first_ + 1) % slots_.size();
}

const AudioLogEntries& AudioLog::entries() { return log(); }

void AudioLog::clear() { log().clear(); }

void AudioLog::add(AudioLogEntry e) { log().add(std::move(e), kCapacity); }

int AudioLog::count(std::string_view clip, std::string_view source) {
    int n = 0;
    for (const AudioLogEntry& e : log())
        if (e.clip == clip && (source.empty() || e.source == source)) ++n;
    return n;
}

}  // namespace qn
