#include "platform/audio/AudioLog.hpp"

namespace qn {

namespace {
std::deque<AudioLogEntry>& log() {
    static std::deque<AudioLogEntry> entries;
    return entries;
}
}  // namespace

const std::deque<AudioLogEntry>& AudioLog::entries() { return log(); }

void AudioLog::clear() { log().clear(); }

void AudioLog::add(AudioLogEntry e) {
    auto& l = log();
    if (l.size() >= kCapacity) l.pop_front();
    l.push_back(std::move(e));
}

int AudioLog::count(std::string_view clip, std::string_view source) {
    int n = 0;
    for (const AudioLogEntry& e : log())
        if (e.clip == clip && (source.empty() || e.source == source)) ++n;
    return n;
}

}  // namespace qn
