#pragma once
// An on-screen log, newest line first. Off in the game's scenes; the ads wrapper logs through it.
#include "platform/engine/GameObject.hpp"

#include <string_view>

namespace qn {

class Text;

class DebugUI : public Component {
 public:
    static void bind(Binder<DebugUI>& b);

    Ref<Text> text;
    static inline Ref<Text> textLog;

    static void Log(std::string_view s);
    void Start() override;
};

}  // namespace qn
