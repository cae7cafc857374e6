/*
 * Turns sound files or a named kind of synthetic sound into 16-bit interleaved samples. decode
 * looks at the first four bytes and hands the data to the WAV or the Ogg reader; both accept one
 * or two channels at 1000 to 192000 Hz and at most ten minutes. Failures come back as false with a
 * short reason, if the caller gave a string for it. The output is not written before a file's
 * format has been accepted.
 */
#include "platform/audio/Pcm.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qn {

namespace {

constexpr int kSynthRate = 22050;
// Longer sounds than this are refused rather than decoded (a broken or foreign file).
constexpr double kMaxSeconds = 600;

// The top byte is widened to unsigned before its shift, as an int could not hold a value of 128 or
// more moved up by 24 bits.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// Out-of-range values are clipped, not wrapped: 1.5 becomes 32767 and -1.5 becomes -32767.
int16_t to16(float v) { return static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f); }

}  // namespace

float Pcm::seconds() const {
    if (rate <= 0 || channels <= 0) return 0;
    // Samples count every channel: 44100 of them in stereo at 22050 Hz make 1 second.
    return static_cast<float>(static_cast<double>(samples.size()) / channels / rate);
}

bool Pcm::decode(const std::vector<uint8_t>& bytes, Pcm& out, std::string* why) {
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decode_wav(bytes, out, why);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decode_ogg(bytes, out, why);
    return fail(why, "neither a WAV nor an Ogg file");
}

bool Pcm::decode_wav(const std::vector<uint8_t>& bytes, Pcm& out, std::string* why) {
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(why, "not a WAV file");
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    bool have_format = false;
    // Walks the chunks after the 12-byte file header; each has a 4-byte name and a 4-byte size
    // before its body. Names other than the two handled here are stepped over.
    for (size_t at = 12; at + 8 <= n;) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = le32(chunk + 4);
        const size_t body = at + 8;
        // Compared with what is left rather than added to the offset, so that a huge size cannot
        // overflow the sum. The loop condition keeps body at or below n.
        if (size > n - body) return fail(why, "a WAV chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return fail(why, "a WAV format chunk is too short");
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            // Offsets count from the chunk's name, so this is byte 14 of the format body; the
            // 16-byte minimum above covers it.
            bits = le16(chunk + 22);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) return fail(why, "WAV data before its format");
            if (format != 1 || (bits != 8 && bits != 16)) return fail(why, "only 8 and 16-bit PCM WAV files are read");
            if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000)
                return fail(why, "a WAV file of an unusable channel count or rate");
            // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames of 4
            // bytes.
            const size_t frames = size / (static_cast<size_t>(channels) * (bits / 8));
            if (static_cast<double>(frames) / rate > kMaxSeconds) return fail(why, "a WAV file too long to play");
            out.rate = static_cast<int>(rate);
            out.channels = channels;
            out.samples.resize(frames * channels);
            const uint8_t* p = bytes.data() + body;
            // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes
            // 0 and 255 becomes 32512.
            for (size_t i = 0; i < out.samples.size(); ++i)
                out.samples[i] =
                    bits == 16 ? static_cast<int16_t>(le16(p + 2 * i)) : static_cast<int16_t>((p[i] - 128) << 8);
            return true;
        }
        // Chunks start at even offsets: a body of 5 bytes is followed by one byte of padding.
        at = body + size + (size & 1);
    }
    return fail(why, "a WAV file without data");
}

bool Pcm::decode_ogg(const std::vector<uint8_t>& bytes, Pcm& out, std::string* why) {
    // The decoder takes the length as an int.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail(why, "an Ogg file too large");
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) return fail(why, "not an Ogg Vorbis stream");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const unsigned frames = stb_vorbis_stream_length_in_samples(v);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < 1000 || info.sample_rate > 192000 ||
        static_cast<double>(frames) / info.sample_rate > kMaxSeconds) {
        // From here on the decoder is open, and both ways out have to close it.
        stb_vorbis_close(v);
        return fail(why, "an Ogg stream of an unusable channel count, rate or length");
    }
    out.rate = static_cast<int>(info.sample_rate);
    out.channels = info.channels;
    out.samples.assign(static_cast<size_t>(frames) * info.channels, 0);
    const int got = stb_vorbis_get_samples_short_interleaved(v, info.channels, out.samples.data(),
                                                             static_cast<int>(out.samples.size()));
    stb_vorbis_close(v);
    // The call returns samples per channel, which may be fewer than the stream's stated length;
    // the rest of the buffer is cut off so that no false silence follows the sound.
    out.samples.resize(static_cast<size_t>(std::max(got, 0)) * info.channels);
    return true;
}

bool Pcm::synthesize(std::string_view kind, float frequency, float seconds, Pcm& out) {
    const float f = std::isfinite(frequency) && frequency > 0 ? std::min(frequency, 8000.0f) : 220.0f;
    // The lower bound gives at least 220 samples, so the loop below runs and an unknown kind is
    // found out.
    const float len = std::isfinite(seconds) ? std::clamp(seconds, 0.01f, 30.0f) : 1.0f;
    const size_t n = static_cast<size_t>(len * kSynthRate);
    out.rate = kSynthRate;
    out.channels = 1;
    out.samples.assign(n, 0);
    constexpr float kTau = 6.2831853f;
    // A fixed seed: the same clip always sounds the same.
    uint32_t noise = 0x12345u;
    auto white = [&] {
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits, scaled to the range from -1 up to but not including 1.
        return static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    };
    float low = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kSynthRate, u = static_cast<float>(i) / static_cast<float>(n);
        float v = 0;
        if (kind == "tone") {
            // Full level until the last twentieth, then a straight fade to avoid a click: at u =
            // 0.975 the gain is 0.5.
            v = 0.5f * std::sin(kTau * f * t) * std::min(1.0f, (1 - u) * 20);
        } else if (kind == "hum") {
            // Whole cycles of every harmonic fit the clip, so that it loops without a click.
            const float base = std::round(f * len) / len;
            // For example, 80.3 Hz over 2 s is 160.6 cycles, rounded to 161, so base becomes 80.5
            // Hz.
            v = 0.35f * std::sin(kTau * base * t) + 0.2f * std::sin(kTau * 2 * base * t) +
                0.1f * std::sin(kTau * 3 * base * t);
        } else if (kind == "noise") {
            // A low-pass filter: low moves a fifth of the way to each new random value, which
            // dulls the hiss. It has to keep its value from one sample to the next.
            low += 0.2f * (white() - low);
            v = 0.4f * low;
        } else if (kind == "knock") {
            low += 0.3f * (white() - low);
            // The decay leaves about 17 percent of the level after 0.1 s.
            v = (0.6f * std::sin(kTau * f * t) + 0.4f * low) * std::exp(-t * 18);
        } else if (kind == "beep") {
            const bool second = u >= 0.5f;
            // Each half sounds for its first 80 percent and is silent for the rest: u = 0.45 gives
            // 0.9, which falls in the gap.
            const float g = std::fmod(u * 2, 1.0f) < 0.8f ? 0.4f : 0.0f;
            v = g * std::sin(kTau * (second ? f * 1.5f : f) * t);
        } else {
            return false;
        }
        out.samples[i] = to16(v);
    }
    return true;
}

}  // namespace qn
