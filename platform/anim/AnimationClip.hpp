#pragma once
// A clip for the legacy Animation component: a name, a length and how it wraps. Clips come as assets
// (data/Resources/**.json, "type": "AnimationClip") or inline in the component's data.
#include "platform/engine/Asset.hpp"
#include "platform/engine/Binding.hpp"

#include <memory>
#include <string>

namespace qn {

// The values are the ones scene data uses for the int form.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

class AnimationClip : public Asset {
 public:
    float length = 1;  // seconds, above 0
    WrapMode wrapMode = WrapMode::Default;

    // {"type": "AnimationClip", "name"?: "Walk", "length": 1.2, "wrapMode"?: "Loop" or 2}.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);
};

// Reads a wrap mode written as a name ("Once", "Loop", ...) or its int; throws FieldError.
WrapMode read_wrap_mode(const Json& j);

// One entry of an Animation's clip list: a clip asset, or the same values written inline.
struct AnimationClipEntry {
    Ref<AnimationClip> asset;
    std::string name;
    float length = 1;
    WrapMode wrapMode = WrapMode::Default;

    const std::string& clip_name() const { return asset ? asset->name : name; }
    float clip_length() const { return asset ? asset->length : length; }
    WrapMode clip_wrap_mode() const { return asset ? asset->wrapMode : wrapMode; }
    bool empty() const { return !asset && name.empty(); }
};

// {"asset": "Animations/Walk"} or {"name": "Walk", "length": 1.2, "wrapMode": "Loop"}; null is none.
template <>
struct Codec<AnimationClipEntry> {
    static std::string type_name() { return "animation clip"; }
    static void read(AnimationClipEntry& v, const Json& j, RefResolver* r);
    static void write(const AnimationClipEntry& v, Json& out);
};

}  // namespace qn
