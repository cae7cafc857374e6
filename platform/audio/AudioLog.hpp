#pragma once
// What the sources played, for tests and the scenario runner: one entry per Play (with a clip) and per
// one-shot. Bounded: the oldest entries go first. A fresh App starts it empty.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

enum class AudioPlayKind { Play, OneShot };

struct AudioLogEntry {
    std::string source;  // the source's object name
    std::string clip;
    AudioPlayKind kind = AudioPlayKind::Play;
    float time = 0;    // real time since start
    float volume = 1;  // the source's volume, times the one-shot's scale
};

// The entries, oldest first. Their storage is made once: a full log writes its newest entry over its
// oldest, so that playing a sound does not touch the heap.
class AudioLogEntries {
 public:
    class const_iterator {
     public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = AudioLogEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const AudioLogEntry*;
        using reference = const AudioLogEntry&;
        const_iterator() = default;
        const_iterator(const AudioLogEntries* log, std::size_t i) : log_(log), i_(i) {}
        reference operator*() const { return (*log_)[i_]; }
        pointer operator->() const { return &(*log_)[i_]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) {
            const_iterator o = *this;
            ++i_;
            return o;
        }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) {
            const_iterator o = *this;
            --i_;
            return o;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_ && log_ == o.log_; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }

     private:
        const AudioLogEntries* log_ = nullptr;
        std::size_t i_ = 0;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const AudioLogEntry& operator[](std::size_t i) const { return slots_[(first_ + i) % slots_.size()]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void clear();
    void add(AudioLogEntry e, std::size_t capacity);

 private:
    std::vector<AudioLogEntry> slots_;
    std::size_t first_ = 0, size_ = 0;
};

struct AudioLog {
    static constexpr std::size_t kCapacity = 512;
    static const AudioLogEntries& entries();
    static void clear();
    static void add(AudioLogEntry e);
    // Entries of that clip (and of that source object, when one is named).
    static int count(std::string_view clip, std::string_view source = {});
};

}  // namespace qn
