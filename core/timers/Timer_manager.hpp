#pragma once
// A countdown that its owner embeds and ticks every frame: the label with minutes and seconds, a bar
// that shrinks and loses its green, a warning animation in the last 10 seconds and a popup for time
// added or taken away. Every widget part is optional.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Animator;
class Image;
class Text;

struct Timer_manager {
    bool isStartTimer = false;
    float time_count = 0;
    Ref<Image> time_line;
    Ref<Text> text_timer;
    Ref<Animator> anim_timer;
    std::string name_anim_time_gone;
    Ref<Animator> anim_add_time;
    Ref<Text> text_add_time;
    std::string st_timer;
    // A record that names no key (made in code, or left out of the scene) shows the text of "Time";
    // an empty key given in the scene is looked up as it stands.
    std::string key_localize_text_timer = "Time";

    void Initialize(Ref<Image> _time_line, Ref<Text> _text_timer);
    void StartTimer(bool _isStartTimer, float _time_count);
    // True while the countdown runs; false when it is not running and on the frame it runs out.
    bool Update_timer();
    void Add_time(float s);
    void Remove_time(float s);

    float start_value() const { return time_count_max; }

    static void bind(RecordBinder<Timer_manager>& b);

 private:
    float time_count_max = 0;
    float _minute = 0;
    float _sec = 0;
};

}  // namespace qn
