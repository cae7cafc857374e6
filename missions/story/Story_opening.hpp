#pragma once
// The opening of a new game, while the story is at its first step: camera shots over the street, a
// few spoken lines one every 6 s (skippable), then the screen-edge arrow points at the next place.
// It writes nothing to the save; the story's first step takes over from here once it is built.
#include "core/mission_panel/Mission_Message.hpp"
#include "player/cameras/Mission_Cameras.hpp"
#include "platform/engine/Component.hpp"

namespace qn {

class Target_track;

class Story_opening : public Component {
 public:
    static void bind(Binder<Story_opening>& b);

    Mission_Message message_manager;
    Mission_Cameras camera_manager;
    // Where the arrow points once the lines are over.
    Ref<Transform> next_place;
    Ref<Target_track> scr_Target_track;
    bool isFinished = false;

    void Start() override;
    void Update() override;
    void Skip_talk();
    void Finish();

 private:
    Routine briefing();
    RoutineHandle t_briefing_;
};

}  // namespace qn
