#pragma once
// What the sources played, for tests and the scenario runner: one entry per Play (with a clip) and per
// one-shot. Bounded: the oldest entries go first. A fresh App starts it empty.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace qn {

enum class AudioPlayKind { Play, OneShot };

struct AudioLogEntry {
    std::string source;  // the source's object name
    std::string clip;
    AudioPlayKind kind = AudioPlayKind::Play;
    float time = 0;    // real time since start
    float volume = 1;  // the source's volume, times the one-shot's scale
};

struct AudioLog {
    static constexpr std::size_t kCapacity = 512;
    static const std::deque<AudioLogEntry>& entries();
    static void clear();
    static void add(AudioLogEntry e);
    // Entries of that clip (and of that source object, when one is named).
    static int count(std::string_view clip, std::string_view source = {});
};

}  // namespace qn
