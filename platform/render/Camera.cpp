/*
 * Converts points between the world, the viewport and pixels, and answers which layers are seen
 * and how far. The conversions share pixel_rect for the viewport and half_height for the
 * projection, and read the fields and transform afresh, so a changed setting counts from the next
 * call. Enabling adds the camera to the render system; disabling or destroying takes it out.
 */
#include "platform/render/Camera.hpp"

#include "platform/engine/App.hpp"
#include "platform/input/Screen.hpp"
#include "platform/render/RenderSystem.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

constexpr float kTiny = 1e-6f;

// Keeps a divisor away from zero with its sign, so no infinity or NaN leaves the camera.
float nonzero(float v) {
    // Zero becomes +1e-6, small negatives -1e-6, and infinity or NaN becomes 1.
    if (!std::isfinite(v)) return 1;
    if (std::fabs(v) < kTiny) return v < 0 ? -kTiny : kTiny;
    return v;
}

}  // namespace

void Camera::bind(Binder<Camera>& b) {
    b.field("fieldOfView", &Camera::fieldOfView)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("cullingMask", &Camera::cullingMask)
        .field("layerCullDistances", &Camera::layerCullDistances)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("targetTexture", &Camera::targetTexture)
        .field("rect", &Camera::rect)
        .field("depth", &Camera::depth);
}

// A camera still listed must leave the render system before its memory goes, or the list would
// keep a dangling pointer. find() allows for the system being gone already.
Camera::~Camera() {
    if (system_index_ >= 0)
        if (RenderSystem* s = RenderSystem::find()) s->remove_camera(this);
}

void Camera::OnEnable() { RenderSystem::get().add_camera(this); }

void Camera::OnDisable() {
    if (RenderSystem* s = RenderSystem::find()) s->remove_camera(this);
}

Camera* Camera::main() {
    App* app = App::current_or_null();
    if (!app) return nullptr;
    GameObject* go = app->main_camera_object();
    return go ? go->get_component<Camera>() : nullptr;
}

Rect Camera::pixel_rect() const {
    const RenderTexture* t = targetTexture.get();
    const float w = static_cast<float>(t ? t->width() : Screen::width());
    const float h = static_cast<float>(t ? t->height() : Screen::height());
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    // The edges are clamped, not the size, so a viewport hanging off the target is cut: x = -0.25
    // with width 0.5 on 800 pixels gives 0 to 200.
    const float x0 = clamp01(rect.x), y0 = clamp01(rect.y);
    const float x1 = clamp01(rect.x + rect.width), y1 = clamp01(rect.y + rect.height);
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixel_width() const { return static_cast<int>(pixel_rect().width); }
int Camera::pixel_height() const { return static_cast<int>(pixel_rect().height); }

float Camera::aspect() const {
    Rect r = pixel_rect();
    return r.width / nonzero(r.height);
}

// Orthographic size ignores z. In perspective it grows with z: at 90 degrees and z = 10 it is 10,
// and a negative z gives a negative result.
float Camera::half_height(float z) const {
    if (orthographic) return nonzero(orthographicSize);
    const float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1e-3f, 179.9f) : 60.0f;
    return std::tan(fov * 0.5f * kDeg2Rad) * z;
}

// Undoes only position and rotation; the transform's scale plays no part.
Vec3 Camera::to_view(Vec3 world) const {
    const Transform* t = transform();
    return qn::rotate(inverse(t->rotation()), world - t->position());
}

Vec3 Camera::from_view(Vec3 view) const {
    const Transform* t = transform();
    return t->position() + qn::rotate(t->rotation(), view);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 v = to_view(world);
    // Behind a perspective camera v.z makes both divisors negative, so x and y come out mirrored;
    // callers must check the returned z before using them.
    const float hh = nonzero(half_height(orthographic ? 1.0f : nonzero(v.z)));
    const float hw = nonzero(hh * aspect());
    return {v.x / hw * 0.5f + 0.5f, v.y / hh * 0.5f + 0.5f, v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 vp = WorldToViewportPoint(world);
    Rect r = pixel_rect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Rect r = pixel_rect();
    // Pixels become -1 to 1 across the viewport: x = 600 in one 800 wide starting at 0 gives 0.5.
    const float nx = (screen.x - r.x) / nonzero(r.width) * 2 - 1;
    const float ny = (screen.y - r.y) / nonzero(r.height) * 2 - 1;
    const float hh = half_height(orthographic ? 1.0f : screen.z);
    const float hw = hh * aspect();
    return from_view({nx * hw, ny * hh, screen.z});
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    Ray ray;
    // Orthographic rays are parallel, so only the origin depends on the screen point. The given
    // screen.z is ignored in both modes.
    if (orthographic) {
        ray.origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
        ray.direction = transform()->forward();
        return ray;
    }
    // The direction is that of the point one unit in front, which stays defined for a near plane of 0.
    const Vec3 eye = transform()->position();
    Vec3 dir = ScreenToWorldPoint({screen.x, screen.y, 1.0f}) - eye;
    const float len = magnitude(dir);
    ray.direction = len > kTiny ? dir / len : transform()->forward();
    ray.origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    return ray;
}

bool Camera::sees_layer(int layer) const {
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so such layers
    // are turned away first. A mask of -1 sees all 32.
    if (layer < 0 || layer > 31) return false;
    return (static_cast<uint32_t>(cullingMask) >> layer) & 1u;
}

float Camera::far_for_layer(int layer) const {
    // A cull distance can only shorten the view: with a far plane of 1000, 200 gives 200, while 0,
    // a negative or 2000 gives 1000.
    float d = (layer >= 0 && layer < 32) ? layerCullDistances[layer] : 0.0f;
    return d > 0 && d < farClipPlane ? d : farClipPlane;
}

}  // namespace qn
