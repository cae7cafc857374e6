/*
 * Builds a sound clip from JSON or from code and leaves its samples until they are first asked
 * for. load() checks the values and keeps only names and numbers, without opening a sound file.
 * pcm() later turns those names into samples, by synthesis or by reading and decoding. pcm_ and
 * tried_ remember the outcome of that one attempt, failure included, and set_pcm() fills both
 * directly.
 */
#include "platform/audio/AudioClip.hpp"

#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qn {

std::unique_ptr<AudioClip> AudioClip::create(std::string name, float length) {
    auto c = std::make_unique<AudioClip>();
    c->name = std::move(name);
    c->length = std::isfinite(length) && length > 0 ? length : 0;
    return c;
}

std::unique_ptr<Asset> AudioClip::load(const Json& data, const std::string& /*path*/) {
    if (!data.is_object()) throw FieldError("expected an object");
    auto c = std::make_unique<AudioClip>();
    bool has_length = false;
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == "type") continue;
        if (k == "name") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) throw FieldError("expected a non-empty string", k);
            c->name = v.get<std::string>();
        } else if (k == "length") {
            // Finiteness is tested on the float, the type that is stored, so a number too big for
            // it is refused too. Zero is allowed here, unlike for a frequency.
            if (!v.is_number() || !std::isfinite(v.get<float>()) || v.get<float>() < 0)
                throw FieldError("a clip's length is a number of seconds, 0 or more, got " + json_excerpt(v), k);
            c->length = v.get<float>();
            has_length = true;
        } else if (k == "file" || k == "system_sound" || k == "synth") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                throw FieldError("expected a non-empty string", k);
            const std::string text = v.get<std::string>();
            // A name, not a way out of the folder it is looked up in.
            if (text.find("..") != std::string::npos || (k != "file" && text.find('/') != std::string::npos) ||
                text[0] == '/')
                throw FieldError("expected a name inside its folder, got " + json_excerpt(v), k);
            (k == "file" ? c->file : k == "synth" ? c->synth : c->system_sound) = text;
        } else if (k == "frequency") {
            if (!v.is_number() || !std::isfinite(v.get<float>()) || v.get<float>() <= 0)
                throw FieldError("a frequency is a number of hertz above 0, got " + json_excerpt(v), k);
            c->frequency = v.get<float>();
        } else {
            throw FieldError("unknown key", k);
        }
    }
    if (!has_length) throw FieldError("missing", "length");
    // Tested after the loop, once all keys are in. A tiny trial of 0.01 seconds shows whether the
    // kind exists, so a misspelt one fails at load instead of at first play.
    if (!c->synth.empty()) {
        Pcm probe;
        if (!Pcm::synthesize(c->synth, 100, 0.01f, probe))
            throw FieldError("an unknown kind of sound: " + c->synth, "synth");
    }
    return c;
}

namespace {

bool read_bytes(const std::filesystem::path& p, std::vector<uint8_t>& out) {
    std::error_code ec;
    // With the error code a missing file gives false instead of an exception. The size is checked
    // before reading, so a file over 64 MiB never reaches memory.
    const auto size = std::filesystem::file_size(p, ec);
    // Sound files of the game are small; anything this large is not one.
    if (ec || size > (64u << 20)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

std::shared_ptr<const Pcm> AudioClip::pcm() const {
    if (tried_) return pcm_;
    // Set before the work, so a failed attempt is not repeated and its warning appears once.
    tried_ = true;
    Pcm p;
    // When several sources are named, synth wins over file, and file over system_sound. A
    // synthesized clip of length 0 gets one second of samples.
    if (!synth.empty()) {
        Pcm::synthesize(synth, frequency, length > 0 ? length : 1.0f, p);
    } else if (!file.empty() || !system_sound.empty()) {
        const std::filesystem::path path = !file.empty()
                                               ? std::filesystem::path(Settings::data_dir()) / "Resources" / file
                                               : std::filesystem::path(Settings::get_string(
                                                     "system_sounds_dir", "/usr/share/sounds/freedesktop/stereo")) /
                                                     (system_sound + ".oga");
        std::vector<uint8_t> bytes;
        // This text serves the case where reading fails, since decode() is then not called and
        // cannot give a reason.
        std::string why = "cannot be read";
        if (!read_bytes(path, bytes) || !Pcm::decode(bytes, p, &why)) {
            log_warning("AudioClip '{}': {} {}; it plays silently", name, path.string(), why);
            return pcm_;
        }
    } else {
        return pcm_;
    }
    pcm_ = std::make_shared<const Pcm>(std::move(p));
    return pcm_;
}

void AudioClip::set_pcm(Pcm p) {
    // Marking the clip as tried makes pcm() return these samples instead of loading from the
    // names.
    pcm_ = std::make_shared<const Pcm>(std::move(p));
    tried_ = true;
}

}  // namespace qn
