#pragma once
// A camera's settings and its mapping between the world and its pixels. Screen points are pixels with
// the origin at the bottom left, within the camera's viewport (`rect`, normalised) of the screen, or of
// its target texture when it has one; a screen point's z is the distance along the camera's forward
// axis. An orthographic camera sees orthographicSize world units above and below its centre; a negative
// size mirrors the view on both axes.
#include "platform/engine/Component.hpp"
#include "platform/math/Color.hpp"
#include "platform/render/Ray.hpp"
#include "platform/render/Rect.hpp"
#include "platform/render/RenderTexture.hpp"

#include <array>

namespace qn {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
 public:
    static void bind(Binder<Camera>& b);
    ~Camera() override;

    void OnEnable() override;
    void OnDisable() override;

    // The Camera of the first active object tagged "MainCamera", or none.
    static Camera* main();

    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;
    int cullingMask = -1;
    // Per layer: a distance beyond which that layer is not drawn (0: the far plane).
    std::array<float, 32> layerCullDistances{};
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};
    Ref<RenderTexture> targetTexture;
    Rect rect{0, 0, 1, 1};
    float depth = 0;

    // The viewport in pixels of the screen or of the target texture.
    Rect pixel_rect() const;
    float aspect() const;
    int pixel_width() const;
    int pixel_height() const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // `screen.z` is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // From the near plane through the screen point, direction of unit length.
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3{screen, 0.0f}); }

    // Whether the camera draws that layer at all.
    bool sees_layer(int layer) const;
    // The far distance for that layer (its cull distance when set and nearer than the far plane).
    float far_for_layer(int layer) const;

 private:
    friend class RenderSystem;
    // View-space point (x right, y up, z forward) of a world point, and back.
    Vec3 to_view(Vec3 world) const;
    Vec3 from_view(Vec3 view) const;
    // Half the view's height and width at view depth z (for perspective, at z = 1 times z).
    float half_height(float z) const;
    int system_index_ = -1;
};

}  // namespace qn
