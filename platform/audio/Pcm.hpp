#pragma once
// A sound's samples: 16-bit, interleaved channels at a sample rate. Read from WAV (8 or 16-bit PCM)
// and Ogg Vorbis files, or made in code for the sounds that are a tone or a noise.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

struct Pcm {
    int rate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;

    float seconds() const;

    // False (and `why`) when the bytes are not a sound this can read; never reads past them.
    static bool decode(const std::vector<uint8_t>& bytes, Pcm& out, std::string* why);
    static bool decode_wav(const std::vector<uint8_t>& bytes, Pcm& out, std::string* why);
    static bool decode_ogg(const std::vector<uint8_t>& bytes, Pcm& out, std::string* why);

    // Made in code, `seconds` long at 22050 Hz mono: "tone" (a sine), "hum" (an engine's harmonics, to
    // loop), "noise" (a tyre's hiss), "knock" (a door's thud), "beep" (two short tones). False for an
    // unknown kind.
    static bool synthesize(std::string_view kind, float frequency, float seconds, Pcm& out);
};

}  // namespace qn
