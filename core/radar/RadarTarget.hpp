#pragma once
// A target shown on the arrow radar: the main target it follows, a police car, or any other.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Radar;
class Sprite;

class RadarTarget : public Component {
 public:
    static void bind(Binder<RadarTarget>& b);

    Ref<Sprite> TargetIcon;
    bool Cops = false;
    bool MainTarget = false;
    Ref<Radar> radar;
    bool is_added_To_Radar = false;

    void Start() override;
    // A target that goes (a cop with its night) takes its arrows with it.
    void OnDestroy() override;
    void AddTarget();
    void RemoveTarget();
};

}  // namespace qn
