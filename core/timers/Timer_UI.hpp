#pragma once
// The countdown as a screen widget: it ticks itself, can pause, shows and hides with an animation, can
// be moved into a HUD panel, and calls back once when the time is up.
#include "platform/engine/GameObject.hpp"

#include <functional>
#include <string>

namespace qn {

class Animator;
class Image;
class Text;

class Timer_UI : public Component {
 public:
    static void bind(Binder<Timer_UI>& b);

    bool isStartTimer = false;
    bool isPause = false;
    float time_count = 0;
    float time_count_max = 0;
    float _minute = 0;
    float _sec = 0;
    Ref<Image> time_line;
    Ref<Text> text_timer;
    Ref<Animator> anim_parent;
    Ref<Animator> anim_timer;
    std::string name_anim_time_gone;
    Ref<Animator> anim_add_time;
    Ref<Text> text_add_time;
    std::string st_timer;
    std::string key_localize_text_timer;
    std::function<void()> callbackTimer;

    void StartTimer(bool _isStartTimer, float _time_count);
    void Add_time(float s);
    void Remove_time(float s);
    void Pause(bool _isPause) { isPause = _isPause; }
    // With an owner, the callback is dropped once that owner is gone (a job that ended early).
    void SetCAllbackTimerGone(std::function<void()> _callback, Component* owner = nullptr);
    void SetParentTo(Transform* targetParent, bool isActive);
    void EnableTimer(bool isEnable);

    void Update() override;

 private:
    bool tick();
    Ref<Component> callback_owner_;
};

}  // namespace qn
