#pragma once
// The pin lock that a door lock's zone opens: the player lifts one pin at a time and lets go of it at
// its hidden height. A pin let go near enough stays set and the next one comes up; elsewhere it drops
// and takes the pin set before it down too. The thief's level decides how many pins are in play. The
// lock reports `isFinish` to its zone and destroys its own object.
//
// Input: a touch drags the pin and lifting the finger lets go; without a touch the mouse wheel (or the
// Up and Down keys) moves it and a left click (or Space or Return) lets go; Backspace leaves the lock
// (Escape is the phone's key).
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Component.hpp"
#include "platform/input/Input.hpp"
#include "stealing/locks/Locks.hpp"

#include <vector>

namespace qn {

class Animator;
class AudioSource;
class Text;

class Breaking_lock : public Component {
 public:
    static void bind(Binder<Breaking_lock>& b);

    Ref<Animator> anim_unlock_key;
    Ref<GameObject> panel_UI_breking_lock;
    Ref<Text> text_message;
    // 0 pin set, 1 pin lost, 2 sweet spot reached, 3 lock open, 4 background stopped at the end.
    std::vector<Ref<AudioSource>> aSources;
    std::vector<Locks> locks;
    int cur_lock = 0;
    int difficult_lvl = 0;
    Touch currentTouch;
    bool isStart = false;
    bool isFinish = false;
    Ref<GameObject> tuttorial_canvas;
    Localization_module localization_module;
    // 0 sweet spot, 1 close, 2 off or lost.
    std::vector<Localization_module> localization_modules;
    bool isTest = false;

    // Pin travel per second while Up or Down is held, in the pins' units (a wheel notch moves one).
    static constexpr float kKeySpeed = 8;

    void Start() override;
    void Update() override;

    void Update_lock();
    void Unlock();
    void Event_anim(int id_anim);
    void Active_tuttorial();

 private:
    Locks* current();
    void feedback(int text, const char* face, Color c);
    void play(size_t source);
    void stop(size_t source);
    void close_panel();
    void pick_to_current();
    // What Update_lock moves the pin by this frame (wheel notches, keys, or the touch's drag).
    float frame_move_ = 0;
};

}  // namespace qn
