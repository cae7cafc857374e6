/*
 * Sets the frame-rate target once at start, then keeps a running average of the frame time that
 * moves a tenth of the way to each new value.
 */
#include "core/widgets/FPSDisplay.hpp"

#include "platform/engine/Time.hpp"
#include "platform/input/Application.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Text.hpp"

#include <fmt/format.h>

namespace qn {

void FPSDisplay::bind(Binder<FPSDisplay>& b) {
    b.field("textFPS", &FPSDisplay::textFPS);
    b.field("isShowFPS", &FPSDisplay::isShowFPS);
}

void FPSDisplay::Start() {
    // Comes before the visibility check, so the cap applies even when the display hides itself.
    Application::set_target_frame_rate(Prefs::get_int("TargetFPS"));
    if (isShowFPS) {
        if (Text* t = textFPS.get()) t->set_enabled(true);
    } else {
        game_object()->set_active(false);
    }
}

void FPSDisplay::Update() {
    // Real frame time: game time stands still while the phone pauses the game.
    deltaTime += (Time::unscaled_delta_time() - deltaTime) * 0.1f;
    // Avoids dividing by an average that is still 0; 0.02 s prints as "20.0 ms (50 fps)".
    const float fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
    if (Text* t = textFPS.get()) t->text = fmt::format("{:.1f} ms ({:.0f} fps)", deltaTime * 1000.0f, fps);
}

}  // namespace qn
