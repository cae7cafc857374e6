#pragma once
// A sound by name and length. Headless, nothing is decoded: the length is what playing takes. For the
// sound device a clip names where its samples come from: a file under data/Resources ("file"), a sound
// of the system's sound theme ("system_sound", by name), or a sound made in code ("synth" with its
// "frequency"); they are read on first use.
#include "platform/audio/Pcm.hpp"
#include "platform/engine/Asset.hpp"

#include <memory>
#include <string>

namespace qn {

class AudioClip : public Asset {
 public:
    float length = 0;  // seconds at pitch 1
    std::string file;
    std::string system_sound;
    std::string synth;
    float frequency = 220;

    // A clip made in code (tests, generated sounds); a length that is negative or not finite is 0.
    static std::unique_ptr<AudioClip> create(std::string name, float length);
    // {"type": "AudioClip", "name"?: "Phone_call", "length": 2.5, "file"?: "Sounds/x.ogg",
    //  "system_sound"?: "message", "synth"?: "hum", "frequency"?: 90}.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);

    // The samples, or none when the clip has no sound of its own or it cannot be read (logged once).
    std::shared_ptr<const Pcm> pcm() const;
    void set_pcm(Pcm p);

 private:
    mutable std::shared_ptr<const Pcm> pcm_;
    mutable bool tried_ = false;
};

}  // namespace qn
