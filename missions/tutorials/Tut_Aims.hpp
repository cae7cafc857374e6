#pragma once
// A story step that teaches the aim slots and the mood bar: a timed row of spoken lines with a
// highlight circle and a hint hand, then the player opens the big map from the minimap; at its end
// needs decay is switched on for the rest of the visit.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"

namespace qn {

class GameUI;
class Objectives_manager;
class UI_element;

class Tut_Aims : public Component {
 public:
    static void bind(Binder<Tut_Aims>& b);

    Ref<UI_element> scr_UI_element;
    Ref<Objectives_manager> scr_Objectives_manager;
    Ref<GameUI> scr_GameUI;
    int cur_step = 0;
    Ref<GameObject> tutorial_hand;
    Ref<GameObject> tutorial_circle;
    Mission_Message message_manager;
    // A deadline in real seconds since launch.
    float timer_message = 3;

    void Start() override;
    void Update() override;

 private:
    void Steps(int n);
    Routine briefing();
    void Finish();
    void next_line();
    void map_button(bool on);
    void hide_controls(bool on);
    void mood_glow(bool on);
    bool finished_ = false;
};

}  // namespace qn
