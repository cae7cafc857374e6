/*
 * Puts log lines at the top of one shared text, which each starting DebugUI replaces with its own
 * and clears; while that text is unset, Log does nothing.
 */
#include "core/widgets/DebugUI.hpp"

#include "platform/ui/Text.hpp"

namespace qn {

void DebugUI::bind(Binder<DebugUI>& b) {
    b.field("text", &DebugUI::text);
    b.shared("textLog", &textLog);
    b.op("Log", &DebugUI::Log);
    b.static_reset([] { textLog.reset(); });
}

void DebugUI::Start() {
    textLog = text;
    if (Text* t = text.get()) t->text.clear();
}

void DebugUI::Log(std::string_view s) {
    Text* t = textLog.get();
    if (!t) return;
    t->text = std::string(s) + "\n" + t->text;
}

}  // namespace qn
