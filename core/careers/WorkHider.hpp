#pragma once
// A world object that belongs to a job: its objects, collider and map mark are there only while the job
// is open, and its picture shows a locked sprite until then.
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Collider;
class GameUI;
class Image;
class Radar_target;
class Sprite;

class WorkHider : public Component {
 public:
    static void bind(Binder<WorkHider>& b);

    Ref<GameUI> scr_GameUI;
    int idWork = 0;
    std::vector<Ref<GameObject>> gameObjects;
    Ref<Collider> collider;
    Ref<Radar_target> radarTarget;
    Ref<Image> image;
    Ref<Sprite> spriteHide;
    Ref<Sprite> tempSprite;

    void OnEnable() override;

 private:
    Routine apply(bool open);
    bool kept_sprite_ = false;
};

}  // namespace qn
