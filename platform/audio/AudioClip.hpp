#pragma once
// A sound by name and length. Headless, nothing is decoded: the length is what playing takes.
#include "platform/engine/Asset.hpp"

#include <memory>
#include <string>

namespace qn {

class AudioClip : public Asset {
 public:
    float length = 0;  // seconds at pitch 1

    // A clip made in code (tests, generated sounds); a length that is negative or not finite is 0.
    static std::unique_ptr<AudioClip> create(std::string name, float length);
    // {"type": "AudioClip", "name"?: "Phone_call", "length": 2.5}.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);
};

}  // namespace qn
