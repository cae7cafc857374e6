/*
 * Runs the pin-picking game from a random set-up to the lock's own destruction. Start sizes the
 * game by the saved thief level and gives each pin in play a hidden target height; Update turns
 * touch, wheel or keys into a move for Update_lock or a release for Unlock. Both work on the pin
 * that current() returns, and cur_lock rises on a good release and falls on a bad one. Input
 * counts only after Event_anim(1) has set isStart, and it stops once isFinish is set.
 */
#include "stealing/locks/Breaking_lock.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/ui/Text.hpp"
#include "stealing/locks/Lock_hud.hpp"

namespace qn {

void Breaking_lock::bind(Binder<Breaking_lock>& b) {
    b.field("anim_unlock_key", &Breaking_lock::anim_unlock_key);
    b.field("panel_UI_breking_lock", &Breaking_lock::panel_UI_breking_lock);
    b.field("text_message", &Breaking_lock::text_message);
    b.field("aSources", &Breaking_lock::aSources);
    b.field("locks", &Breaking_lock::locks);
    b.field("cur_lock", &Breaking_lock::cur_lock);
    b.field("difficult_lvl", &Breaking_lock::difficult_lvl);
    b.field("isStart", &Breaking_lock::isStart);
    b.field("isFinish", &Breaking_lock::isFinish);
    b.field("tuttorial_canvas", &Breaking_lock::tuttorial_canvas);
    b.field("localization_module", &Breaking_lock::localization_module);
    b.field("localization_modules", &Breaking_lock::localization_modules);
    b.field("isTest", &Breaking_lock::isTest);
    b.op("Update_lock", &Breaking_lock::Update_lock);
    b.op("Unlock", &Breaking_lock::Unlock);
    b.op("Event_anim", &Breaking_lock::Event_anim);
    b.op("Active_tuttorial", &Breaking_lock::Active_tuttorial);
}

void Breaking_lock::Start() {
    localization_module.Initialization();
    for (Localization_module& m : localization_modules) m.Initialization();
    lock_hud::dock(panel_UI_breking_lock.get(), lock_hud::hud_canvas(), 2, 1, "Breaking_lock");

    // Levels 0, 1 and 2 give 3, 4 and 5 pins; any other level puts the whole template in play. The
    // result is then capped at the template's size, because difficult_lvl is used as an index
    // limit into locks.
    const int lvl = Prefs::get_int("Thieflvl");
    difficult_lvl = lvl >= 0 && lvl <= 2 ? lvl + 3 : static_cast<int>(locks.size());
    if (difficult_lvl > static_cast<int>(locks.size())) {
        log_error("Breaking_lock: {} pins asked for, the template holds {}; all of them are in play", difficult_lvl,
                  locks.size());
        difficult_lvl = static_cast<int>(locks.size());
    }
    // With no pins current() returns null, so Unlock can never reach isFinish; Event_anim(2) is
    // then the way out.
    if (difficult_lvl == 0) log_error("Breaking_lock: the template holds no pins; the lock cannot be picked");

    isStart = false;
    isFinish = false;
    if (auto* a = get_component<Animator>()) a->set_enabled(true);
    cur_lock = 0;

    for (size_t i = 0; i < locks.size(); ++i) {
        Locks& l = locks[i];
        // Surplus pins are hidden but stay in the vector, so indices keep their meaning; current()
        // refuses any index from difficult_lvl up.
        if (static_cast<int>(i) >= difficult_lvl) {
            if (Transform* p = l.pin()) p->game_object()->set_active(false);
            if (l.spring) l.spring->game_object()->set_active(false);
            continue;
        }
        if (isTest) l.complete_range_value = 15;
        // The upper bound is exclusive, so the value runs from 20 to 69.
        l.percent_line_y = static_cast<float>(random_int_exclusive(20, 70));
        if (l.skin_lock) {
            l.skin_lock->SetBlendShapeWeight(0, l.percent_line_y);
            l.skin_lock->SetBlendShapeWeight(1, 100);
        }
        // A higher mark means a lower target: 20 per cent gives (50 - 20) * 0.25 = 7.5, and 69 per
        // cent gives -4.75.
        l.pos_complete = (50 - l.percent_line_y) * 0.25f;
        const Transform* p = l.pin();
        // The travel is 11 units either way of the parent's local height, or of 0 when the pin has
        // no parent.
        const float base = p && p->parent() ? p->parent()->local_position().y : 0.0f;
        l.pos_min = base - 11;
        l.pos_max = base + 11;
        l.place(l.pos_min);
        if (l.mark) {
            // The mark sits percent_line_y per cent up the pin's body.
            Vec3 m = l.mark->local_position();
            m.y = l.percent_line_y / 100 - 0.5f;
            l.mark->set_local_position(m);
        }
        // The body's renderer comes first and the skinned mesh is the fallback; with neither, the
        // material stays null.
        Renderer* r = l.body ? l.body.get() : static_cast<Renderer*>(l.skin_lock.get());
        l.material = r ? r->material() : nullptr;
        l.set_color(Color::white());
    }

    if (text_message) text_message->text.clear();
    lock_hud::hide_controls(true);
}

void Breaking_lock::Update() {
    if (!isStart || isFinish) return;
    // While a finger is down, mouse and keys are ignored, even if the finger rests. The drag's
    // sign is flipped, so a positive delta y lowers the pin's position.
    if (Input::touch_count() > 0) {
        currentTouch = Input::get_touch(0);
        if (currentTouch.phase == TouchPhase::Moved) {
            frame_move_ = -currentTouch.deltaPosition.y;
            Update_lock();
        } else if (currentTouch.phase == TouchPhase::Ended) {
            Unlock();
        }
        return;
    }
    // Wheel and keys add up in one move. Key travel is scaled by frame time to stay even at any
    // frame rate, and holding both keys cancels out.
    float move = Input::mouse_scroll_delta().y;
    if (Input::get_key(KeyCode::UpArrow)) move += kKeySpeed * Time::delta_time();
    if (Input::get_key(KeyCode::DownArrow)) move -= kKeySpeed * Time::delta_time();
    if (move != 0) {
        frame_move_ = move;
        Update_lock();
    }
    if (isFinish) return;
    if (Input::get_mouse_button_down(0) || Input::get_key_down(KeyCode::Space) ||
        Input::get_key_down(KeyCode::Return)) {
        Unlock();
    } else if (Input::get_key_down(KeyCode::Backspace)) {
        Event_anim(2);
    }
}

// Returns null before the first pin, past the last one in play, or when there are no pins. Callers
// test for that, which also covers the state after the final pin, when cur_lock equals
// difficult_lvl.
Locks* Breaking_lock::current() {
    if (cur_lock < 0 || cur_lock >= static_cast<int>(locks.size()) || cur_lock >= difficult_lvl) return nullptr;
    return &locks[static_cast<size_t>(cur_lock)];
}

void Breaking_lock::feedback(int text, const char* face, Color c) {
    if (!text_message) return;
    // The conditional yields a temporary string whose life the const reference extends to the end
    // of the function. An index without a text leaves just the face.
    const std::string& words = static_cast<size_t>(text) < localization_modules.size()
                                   ? localization_modules[static_cast<size_t>(text)].name
                                   : std::string();
    text_message->text = words + face;
    text_message->color = c;
}

void Breaking_lock::play(size_t source) {
    if (source < aSources.size() && aSources[source]) aSources[source]->Play();
}

void Breaking_lock::stop(size_t source) {
    if (source < aSources.size() && aSources[source]) aSources[source]->Stop();
}

// Takes the pending move and zeroes it, so a call without fresh input moves nothing. The pin's
// present colour serves as memory of the zone it was in, which keeps the sound and the green and
// yellow texts to the moment of entry.
void Breaking_lock::Update_lock() {
    Locks* l = current();
    const float move = frame_move_;
    frame_move_ = 0;
    if (!l) return;
    const float h = clamp(l->pos_lock_y + move, l->pos_min, l->pos_max);
    l->place(h);
    const float r = l->complete_range_value;
    const float t = l->pos_complete;
    // The narrow zone is tested first because the wide one contains it. With a range of 15 and a
    // target of 2.5, green runs from -2 to 7 and yellow from -12.5 to 17.5.
    if (h >= t - 0.3f * r && h <= t + 0.3f * r) {
        if (l->color() != Color::green()) {
            l->set_color(Color::green());
            stop(2);
            play(2);
            feedback(0, " :)", Color::green());
        }
    } else if (h >= t - r && h <= t + r) {
        if (l->color() != Color::yellow()) {
            l->set_color(Color::yellow());
            feedback(1, " :|", Color::yellow());
        }
    } else {
        l->set_color(Color::white());
        feedback(2, " :(", Color::red());
    }
    if (anim_unlock_key) anim_unlock_key->SetFloat("Pos_value", inverse_lerp(l->pos_min, l->pos_max, h));
}

// Judges the current pin by the same narrow zone that Update_lock paints green; yellow counts as a
// miss.
void Breaking_lock::Unlock() {
    Locks* l = current();
    if (!l) return;
    const float r = l->complete_range_value;
    const float t = l->pos_complete;
    const float h = l->pos_lock_y;
    if (h >= t - 0.3f * r && h <= t + 0.3f * r) {
        play(0);
        // Snaps the pin to the exact target, so a set pin shows no trace of how far off the
        // release was.
        l->place(t);
        l->set_loose(false);
        l->set_color(Color::green());
        ++cur_lock;
        if (cur_lock >= difficult_lvl) {
            play(3);
            stop(4);
            // isFinish is set before the delayed destroy, so for these two seconds the object
            // still exists to be read while Update ignores input.
            isFinish = true;
            close_panel();
            destroy(game_object(), 2);
            return;
        }
        Locks& next = locks[static_cast<size_t>(cur_lock)];
        next.place(next.pos_min);
    } else {
        // A miss on the first pin costs nothing: it stays where it is, since there is no earlier
        // pin to lose.
        if (cur_lock == 0) return;
        play(1);
        l->set_color(Color::white());
        feedback(2, " :(", Color::red());
        l->place(l->pos_min);
        // A miss on pin 2 drops pins 2 and 1 and makes pin 1 current, while pin 0 stays set.
        --cur_lock;
        Locks& prev = locks[static_cast<size_t>(cur_lock)];
        prev.set_loose(true);
        prev.place(prev.pos_min);
        prev.set_color(Color::white());
    }
    pick_to_current();
}

// Must run after cur_lock has changed. Only x and z follow the pin; the pick keeps its own height,
// and Pos_value 0 matches a pin lying at pos_min.
void Breaking_lock::pick_to_current() {
    Locks* l = current();
    if (!anim_unlock_key || !l || !l->pin()) return;
    Transform* pick = anim_unlock_key->transform();
    const Vec3 at = l->pin()->position();
    pick->set_position({at.x, pick->position().y, at.z});
    anim_unlock_key->SetFloat("Pos_value", 0);
}

// Reverses what Start did to the HUD: the panel goes back under this object and the controls
// return. Both ways out call it before destroying the object.
void Breaking_lock::close_panel() {
    lock_hud::undock(panel_UI_breking_lock.get(), transform());
    lock_hud::hide_controls(false);
}

// Event 1 opens the game to input and switches off the animator that Start enabled. Event 2 leaves
// at once and does not touch isFinish, so leaving early does not report an open lock.
void Breaking_lock::Event_anim(int id_anim) {
    if (id_anim == 1) {
        isStart = true;
        if (auto* a = get_component<Animator>()) a->set_enabled(false);
    } else if (id_anim == 2) {
        stop(4);
        close_panel();
        destroy(game_object());
    }
}

void Breaking_lock::Active_tuttorial() {
    if (tuttorial_canvas) tuttorial_canvas->set_active(true);
}

}  // namespace qn
