#pragma once
// A HUD marker that points the player at a world object: over it with the distance while it is on
// screen, at the nearest screen edge and turned outward while it is off screen or behind the camera.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class Image;
class RectTransform;
class Text;
class Transform;

class Target_track : public Component {
 public:
    static void bind(Binder<Target_track>& b);

    float offset_y = 0;
    Ref<Transform> target;
    Ref<RectTransform> indicator_target;
    Ref<Image> image_target;
    Ref<Transform> father_distance;
    Ref<Text> text_distance;
    bool isVisible = false;
    Vec3 scale03{0.3f, 0.3f, 0.3f};
    Vec3 scale07{0.7f, 0.7f, 0.7f};

    void Start() override;
    void FixedUpdate() override;
    void Set_track_target(Transform* _target, Transform* _father_distance);

 private:
    // What the last diagnostic line showed: 1000 over the target, else the edge angle; -1 none yet.
    int last_logged_ = -1;
};

}  // namespace qn
