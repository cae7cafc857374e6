/*
 * A component that holds light settings and, while enabled, keeps itself in the RenderSystem's
 * list of lights.
 */
#pragma once
// A light's settings; the sun is a directional light.
#include "platform/engine/Component.hpp"
#include "platform/math/Color.hpp"

namespace qn {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Component {
 public:
    static void bind(Binder<Light>& b);
    ~Light() override;

    void OnEnable() override;
    void OnDisable() override;

    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    LightShadows shadows = LightShadows::None;

 private:
    friend class RenderSystem;
    // Position in RenderSystem's light list, -1 when not in it; rewritten there when another
    // light's removal moves this one.
    int system_index_ = -1;
};

}  // namespace qn
