/*
 * Work is split between two clocks. Update catches jump presses, spends or recovers stamina and
 * passes the resulting speed factor to the character; FixedUpdate reads the axes, builds the move
 * and consumes the jump. They share the pending jump and the last move, whose length decides how
 * fast stamina returns and whether a sprint may start. The energy need comes from shared state and
 * limits both the sprint and the walking pace.
 */
#include "player/walking/ThirdPersonUserControl.hpp"

#include "core/needs/Needs.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"

#include <algorithm>

namespace qn {

void ThirdPersonUserControl::bind(Binder<ThirdPersonUserControl>& b) {
    b.field("move_multipler", &ThirdPersonUserControl::move_multipler);
    b.field("isCanInput", &ThirdPersonUserControl::isCanInput);
    b.field("image_run_line", &ThirdPersonUserControl::image_run_line);
    b.field("fatigue_value", &ThirdPersonUserControl::fatigue_value);
    b.field("fatigue_max_value", &ThirdPersonUserControl::fatigue_max_value);
    b.field("run_value", &ThirdPersonUserControl::run_value);
    b.field("colors", &ThirdPersonUserControl::colors);
    b.field("aSource_1", &ThirdPersonUserControl::aSource_1);
    b.field("aSource_2", &ThirdPersonUserControl::aSource_2);
    b.field("localization_module", &ThirdPersonUserControl::localization_module);
    b.property("isRecover_fatigue", &ThirdPersonUserControl::isRecover_fatigue);
    b.property("isShow_energy", &ThirdPersonUserControl::isShow_energy);
    b.op("Restore_fatigue_value", &ThirdPersonUserControl::Restore_fatigue_value);
    b.op("Remove_fatigue_value", &ThirdPersonUserControl::Remove_fatigue_value);
    b.op("Button_Add_Speed", &ThirdPersonUserControl::Button_Add_Speed);
    b.static_reset(&Needs::reset_shared);
}

ThirdPersonCharacter* ThirdPersonUserControl::character() const { return m_Character.get(); }

void ThirdPersonUserControl::Start() {
    if (GameObject* cam = App::current().main_camera_object()) {
        m_Cam = cam->transform();
    } else {
        log_warning(
            "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
            "camera-relative controls.");
    }
    m_Character = get_component<ThirdPersonCharacter>();
    localization_module.Initialization();
    // Makes the tired text transparent at once; flash_tired_text brings it back when needed.
    if (!localization_module.text_target.empty())
        if (Text* t = localization_module.text_target[0].get()) t->CrossFadeAlpha(0, 0, true);
}

void ThirdPersonUserControl::Update() {
    if (!isCanInput) {
        // Update still runs without input, so the breathing sound has to be silenced here.
        stop(aSource_1);
    } else if (!m_Jump) {
        int mode = VehicleInputHub::current_control_mode();
        if (mode == VehicleInputHub::kKeyboard) {
            // A press shows for one frame only and a physics step may not fall in it, so it is
            // held in m_Jump until FixedUpdate uses it.
            m_Jump = Input::get_button_down("Jump");
        } else if (mode == VehicleInputHub::kTouch) {
            VehicleInputHub* hub = VehicleInputHub::find();
            if (hub && hub->isJump) {
                m_Jump = true;
                // Consumes the touch press, so that one tap gives one jump.
                hub->isJump = false;
            }
        }
    }
    // The order matters: a sprint press raises the speed factor first, stamina then pays for it,
    // and update_energy passes on the factor that results.
    if (isCanInput && VehicleInputHub::current_control_mode() == VehicleInputHub::kKeyboard) desktop_sprint();
    update_stamina(Time::delta_time());
    if (isCanInput) update_energy();
}

void ThirdPersonUserControl::desktop_sprint() {
    // R is the run button held down: pressed again every frame, with the button's own refusals. (Left
    // Shift keeps its walking pace.) A tired player sees the tired text once per press, not per frame.
    if (!Input::get_key(KeyCode::R)) return;
    // With low energy the button would restart the tired text on every held frame, so only the
    // first press gets through.
    if (Needs::amount_energy > Needs::kLowThreshold || Input::get_key_down(KeyCode::R)) Button_Add_Speed();
}

void ThirdPersonUserControl::update_stamina(float dt) {
    float& f = fatigue_value;
    const float m = fatigue_max_value;
    if (run_value > 1) {
        show_bar(true);
        // The sprint fades by 0.5 per second: a press that lifts the factor from 1 to 1.2 lasts
        // about 0.4 s and costs about 0.22 stamina.
        run_value = std::max(run_value - 0.5f * dt, 1.0f);
        f -= 0.55f * dt;
        if (f <= 0.6f) start(aSource_1);
        if (f <= 0) {
            f = 0;
            // Running dry blocks Button_Add_Speed until recovery lifts the flag; the sprint
            // already under way still fades out normally.
            isRecover_fatigue = true;
            set_bar_color(0);
            start(aSource_2);
        }
        set_bar_fill();
        return;
    }
    if (f >= m) return;
    // Input is checked first because m_Move keeps its last value while input is off. From 0 to a
    // maximum of 1, recovery takes about 100 s without input, 9 s walking and 3.3 s standing.
    if (!isCanInput) {
        f += 0.01f * dt;
    } else if (length(m_Move) > 0.2f) {
        f += 0.11f * dt;
    } else {
        f += 0.3f * dt;
        stop(aSource_1);
    }
    // The pace follows the stamina left: with a maximum of 1, 0.1 gives 0.92, 0.3 gives 0.95 and
    // 0.7 gives 0.98.
    if (f < 0.2f * m) {
        run_value = 0.92f;
    } else if (f >= 0.5f * m) {
        run_value = 0.98f;
    } else {
        run_value = 0.95f;
        // Climbing gradually out of exhaustion, the player may sprint again from a fifth of the
        // maximum.
        if (isRecover_fatigue) {
            set_bar_color(1);
            isRecover_fatigue = false;
        }
        stop(aSource_2);
        stop(aSource_1);
    }
    if (f >= m) {
        f = m;
        show_bar(false);
    }
    set_bar_fill();
}

void ThirdPersonUserControl::update_energy() {
    if (Needs::amount_energy <= Needs::kLowThreshold && isShow_energy) {
        // Shown once per drop: the flag stays down until energy is back above the threshold.
        flash_tired_text(4);
        isShow_energy = false;
    }
    if (Needs::amount_energy > Needs::kLowThreshold && !isShow_energy) isShow_energy = true;
    if (ThirdPersonCharacter* c = m_Character.get()) {
        // Both multipliers get the same factor, so the stride keeps pace with the ground covered.
        c->m_MoveSpeedMultiplier = run_value;
        c->m_AnimSpeedMultiplier = run_value;
    }
}

void ThirdPersonUserControl::Button_Add_Speed() {
    if (Needs::amount_energy > Needs::kLowThreshold) {
        // Presses add up only to 1.2: from 0.92 one gives 1.12 and the next stops at the cap.
        // Standing still or recovering ignores them.
        if (length(m_Move) > 0.1f && !isRecover_fatigue && fatigue_value > 0)
            run_value = std::min(run_value + 0.2f, 1.2f);
    } else {
        flash_tired_text(6);
    }
}

void ThirdPersonUserControl::Restore_fatigue_value(float restore_value) {
    if (restore_value <= 0) {
        fatigue_value = fatigue_max_value;
        run_value = 0.98f;
    } else {
        fatigue_value = std::min(fatigue_value + restore_value, fatigue_max_value);
    }
    set_bar_fill();
    // Exact comparison works here because both the refill and the cap assign the maximum itself.
    if (fatigue_value == fatigue_max_value) {
        set_bar_color(1);
        isRecover_fatigue = false;
        show_bar(false);
    }
}

void ThirdPersonUserControl::Remove_fatigue_value(float remove_value) {
    fatigue_value -= remove_value;
    show_bar(true);
}

void ThirdPersonUserControl::FixedUpdate() {
    // Without input the character gets no Move call at all, rather than a zero one.
    if (!isCanInput) return;
    int mode = VehicleInputHub::current_control_mode();
    if (mode == VehicleInputHub::kKeyboard) {
        h = Input::get_axis("Horizontal");
        v = Input::get_axis("Vertical");
    } else if (mode == VehicleInputHub::kTouch) {
        h = Input::get_axis("HorizontalJoystick");
        v = Input::get_axis("VerticalJoystick");
    }
    bool crouch = Input::get_key(KeyCode::C);
    if (Transform* cam = m_Cam.get()) {
        Vec3 fwd = cam->forward();
        // Flattened and normalized again, so looking down does not slow the walk; looking straight
        // down leaves no forward direction and only sideways input acts.
        fwd.y = 0;
        m_CamForward = length(fwd) > 1e-6f ? normalize(fwd) : Vec3{0, 0, 0};
        m_Move = v * m_CamForward + h * cam->right();
    } else {
        m_Move = v * Vec3{0, 0, 1} + h * Vec3{1, 0, 0};
    }
    if (Input::get_key(KeyCode::LeftShift)) m_Move *= 0.5f;
    // The factors multiply: Left Shift with low energy leaves 0.25 of the input. A full keyboard
    // diagonal, about 1.34 when rested, is cut to 1 by Move.
    m_Move *= isShow_energy ? 0.95f : 0.5f;
    m_Move *= move_multipler;
    if (ThirdPersonCharacter* c = m_Character.get()) c->Move(m_Move, crouch, m_Jump);
    // Cleared even if the character refused the jump, so a press in the air does not fire on
    // landing.
    m_Jump = false;
}

void ThirdPersonUserControl::OnDisable() {
    if (image_run_line) show_bar(false);
}

void ThirdPersonUserControl::show_bar(bool on) {
    Image* img = image_run_line.get();
    if (!img) return;
    Transform* parent = img->transform()->parent();
    GameObject* bar = parent ? parent->game_object() : img->game_object();
    if (bar->active_self() != on) bar->set_active(on);
}

void ThirdPersonUserControl::set_bar_color(size_t index) {
    Image* img = image_run_line.get();
    if (!img) return;
    if (index >= colors.size()) {
        // Logged once per component, since the exhausted state can ask for its colour on many
        // frames.
        if (!warned_colors_) log_error("ThirdPersonUserControl: the stamina bar needs {} colours, has {}", index + 1, colors.size());
        warned_colors_ = true;
        return;
    }
    img->color = colors[index];
}

void ThirdPersonUserControl::set_bar_fill() {
    if (Image* img = image_run_line.get()) img->set_fill_amount(fatigue_value);
}

void ThirdPersonUserControl::flash_tired_text(float fade_seconds) {
    if (localization_module.text_target.empty()) return;
    Text* t = localization_module.text_target[0].get();
    if (!t) return;
    // The instant switch to opaque must come first; the fade then starts from full visibility.
    t->CrossFadeAlpha(1, 0, true);
    t->CrossFadeAlpha(0, fade_seconds, true);
}

void ThirdPersonUserControl::stop(const Ref<AudioSource>& s) {
    if (AudioSource* a = s.get(); a && a->isPlaying()) a->Stop();
}

void ThirdPersonUserControl::start(const Ref<AudioSource>& s) {
    // Callers ask on every frame, so a source already playing is left alone instead of being
    // restarted.
    if (AudioSource* a = s.get(); a && !a->isPlaying() && a->is_active_and_enabled()) a->Play();
}

}  // namespace qn
