#include "platform/audio/AudioClip.hpp"

#include "platform/engine/JsonFile.hpp"

#include <nlohmann/json.hpp>
#include <cmath>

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
            if (!v.is_number() || !std::isfinite(v.get<float>()) || v.get<float>() < 0)
                throw FieldError("a clip's length is a number of seconds, 0 or more, got " + json_excerpt(v), k);
            c->length = v.get<float>();
            has_length = true;
        } else {
            throw FieldError("unknown key", k);
        }
    }
    if (!has_length) throw FieldError("missing", "length");
    return c;
}

}  // namespace qn
