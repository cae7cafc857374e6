#pragma once
// The screen-edge indicator on the HUD: one small icon per map mark, over its target while on screen; a
// tracked mark's icon is clamped to the screen's edge when its target is off screen, with its distance
// shown while it is on screen.
#include "platform/engine/GameObject.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

class Camera;
class Image;
class Sprite;
class Text;

class miniMapBorderUI : public Component {
 public:
    static void bind(Binder<miniMapBorderUI>& b);

    Ref<Camera> mainCamera;
    // An icon: an image whose first child carries the distance label.
    Ref<Image> image_target;
    Vec3 scale03{0.3f, 0.3f, 0.3f};
    std::vector<Ref<Transform>> targetArray;
    std::vector<Ref<Transform>> iconTransformArray;
    std::vector<Ref<Image>> targetIconsArray;
    std::vector<Ref<Text>> textTargetDistance;
    std::vector<bool> isBorderTargets;
    std::vector<bool> isEnable;
    float height = 0;
    float width = 0;
    int offset_border = 25;
    float distance_enable = 22500;

    void Start() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

    void Set_track_target(Transform* target, Sprite* spriteIcon, bool isInBorder);
    void Hide_track(Transform* target, bool isHide);
    void IsInBorder(Transform* target, bool isInBorder);
    void SetDistanceToIcon(int idIcon, float d2);
    void RemoveTarget(Transform* target);
    void RemoveTarget(int id_remove);
    void AllignToScreen();

    int entry_count() const { return static_cast<int>(targetArray.size()); }
    // Where a tracked icon sits when its target is off screen (z < 0: behind the camera).
    static Vec2 clamp_to_border(Vec3 screen, float width, float height, float margin);

 private:
    int find(const Transform* target) const;
    void take_screen();
};

}  // namespace qn
