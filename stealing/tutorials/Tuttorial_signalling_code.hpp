#pragma once
// The alarm-code tutorial in the dealer's place: after a briefing the player picks a practice door
// lock, then cracks a practice alarm panel with the phone hack. A failed hack is commented on and tried
// again as often as needed; only a cracked code ends it. Its progress is the preference "tut_steal": 0
// never started, 1 briefed, 2 to 5 the failures so far, 6 done.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"

namespace qn {

class Ray_trigger_breaking_lock;

class Tuttorial_signalling_code : public Component {
 public:
    static void bind(Binder<Tuttorial_signalling_code>& b);

    static constexpr int kBriefed = 1;
    static constexpr int kMostFailures = 5;
    static constexpr int kDone = 6;

    Ref<GameObject> door;
    Ref<Ray_trigger_breaking_lock> signalling;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;
    int cur_lvl_tut = 0;
    int cur_step = 0;
    bool isComplete = false;

    void Start() override;
    void Update() override;

    void Steps(int t_step);
    void Skip_talk();
    void Finish();
    Routine briefing();

 private:
    void hide_controls(bool hide);
};

}  // namespace qn
