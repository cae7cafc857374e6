#pragma once
// The free bed of the player's home. A relay on the bed sends "Take_message_sleep" with 0 to open its
// panel, beside the room editor's edit button, which hides meanwhile; asleep the clock races as in a
// paid bed, and the lighting is left alone.
#include "city/services/SleepPlace.hpp"

namespace qn {

class Sleep_home : public SleepPlace {
 public:
    static void bind(Binder<Sleep_home>& b);

    Ref<GameObject> button_edit;

    void Start() override;
    void Take_message_sleep(int id_message);
    void Button_menu(int id_button) override;

 private:
    bool choose(int id_time_sleep) override;
};

}  // namespace qn
