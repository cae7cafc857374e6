#pragma once
// The big map's panning and zoom, on the map plane: one-finger drag and two-finger pinch on phones, mouse
// drag and wheel on the desktop. The camera's orthographic size is negative here: nearer 0 is closer.
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

class Camera;
class GameUI;
class Radar_target;

class MoveMap : public Component {
 public:
    static void bind(Binder<MoveMap>& b);

    Ref<Camera> bigMapView;

    static constexpr float kMinSize = -1200;
    static constexpr float kMaxSize = -200;
    static constexpr float kOpenSize = -440;

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void SwitchState(int _id_state) { id_state = _id_state; }

    float pan_divisor() const { return multipler_touch_transform; }

 private:
    void apply_limits();
    Vec3 offset{0, 0, 0};
    Vec3 currentStartPosition{0, 0, 0};
    Vec3 curScreenPoint{0, 0, 0};
    std::vector<Ref<Radar_target>> radar_sources;
    Ref<GameUI> scr_GameUI;
    float scale_multipler = 1;
    int id_state = 0;
    float dist_touch = 0;
    float dist_touch_old = 0;
    float multipler_touch_transform = 1;
    Touch currentTouch;
};

}  // namespace qn
