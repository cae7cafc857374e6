/*
 * Reads and writes clips as JSON, both clip files and the entries of an Animation's list. Both
 * forms go through read_clip, which throws FieldError for unknown keys and bad values, so that a
 * typing error in the data is reported instead of ignored. An entry that names an asset takes its
 * values from that asset.
 */
#include "platform/anim/AnimationClip.hpp"

#include "platform/engine/JsonFile.hpp"

#include <nlohmann/json.hpp>
#include <cmath>

namespace qn {

WrapMode read_wrap_mode(const Json& j) {
    struct Name {
        const char* text;
        WrapMode mode;
    };
    static const Name names[] = {{"Default", WrapMode::Default}, {"Once", WrapMode::Once}, {"Loop", WrapMode::Loop},
                                 {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}};
    for (const Name& n : names) {
        // Names must match exactly. The integers are the enum's values: 2 is Loop, while 3 matches
        // no entry and throws, and so does 2.0, which is read as a float.
        if ((j.is_string() && j.get_ref<const std::string&>() == n.text) ||
            (j.is_number_integer() && j.get<int64_t>() == static_cast<int>(n.mode)))
            return n.mode;
    }
    throw FieldError("unknown wrap mode " + json_excerpt(j) + " (Default, Once, Loop, PingPong, ClampForever or 0, 1, 2, 4, 8)");
}

namespace {
// The fields a clip has, inline or in its own file; `extra` is the one more key the form allows.
void read_clip(const Json& j, std::string& name, float& length, WrapMode& wrap, const char* extra, bool name_required) {
    if (!j.is_object()) throw FieldError("expected a clip (object), got " + json_excerpt(j, 60));
    bool has_name = false, has_length = false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == "name") {
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) throw FieldError("expected a non-empty string", k);
            name = v.get<std::string>();
            has_name = true;
        } else if (k == "length") {
            // Tested as a float, the type it is stored in: 1e-50 is above 0 as a double but
            // becomes 0 here and is refused.
            if (!v.is_number() || !std::isfinite(v.get<float>()) || !(v.get<float>() > 0))
                throw FieldError("a clip's length is a number above 0, got " + json_excerpt(v), k);
            length = v.get<float>();
            has_length = true;
        } else if (k == "wrapMode") {
            try {
                wrap = read_wrap_mode(v);
            } catch (FieldError& e) {
                // read_wrap_mode does not know which key it reads, so the key is added before the
                // same exception goes on.
                e.where = k;
                throw;
            }
        } else if (!extra || k != extra) {
            throw FieldError("unknown key", k);
        }
    }
    if (name_required && !has_name) throw FieldError("missing", "name");
    if (!has_length) throw FieldError("missing", "length");
}
}  // namespace

std::unique_ptr<Asset> AnimationClip::load(const Json& data, const std::string& /*path*/) {
    auto clip = std::make_unique<AnimationClip>();
    read_clip(data, clip->name, clip->length, clip->wrapMode, "type", false);
    return clip;
}

void Codec<AnimationClipEntry>::read(AnimationClipEntry& v, const Json& j, RefResolver* r) {
    // Starts from a fresh entry, so nothing of the old value survives a null or a left-out
    // wrapMode.
    v = AnimationClipEntry{};
    if (j.is_null()) return;
    if (j.is_object() && j.contains("asset")) {
        Codec<Ref<AnimationClip>>::read(v.asset, j, r);
        return;
    }
    read_clip(j, v.name, v.length, v.wrapMode, nullptr, true);
}

void Codec<AnimationClipEntry>::write(const AnimationClipEntry& v, Json& out) {
    // An empty entry becomes null and the mode its integer, both of which read takes back.
    if (v.asset) out = describe_reference(v.asset.get());
    else if (v.name.empty()) out = nullptr;
    else out = Json{{"name", v.name}, {"length", v.length}, {"wrapMode", static_cast<int>(v.wrapMode)}};
}

}  // namespace qn
