/*
 * Keeps a screen marker over a world target, or at the screen edge when the target is out of view,
 * with an optional distance label. Set_track_target picks the target and the point to measure
 * from; FixedUpdate then projects, clamps and places the marker on each physics step. Without a
 * target or a camera the step leaves everything as it was.
 */
#include "missions/kit/Target_track.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

namespace {

void show(Component* c, bool on) {
    if (c && c->game_object()->active_self() != on) c->game_object()->set_active(on);
}

}  // namespace

void Target_track::bind(Binder<Target_track>& b) {
    b.field("offset_y", &Target_track::offset_y);
    b.field("target", &Target_track::target);
    b.field("indicator_target", &Target_track::indicator_target);
    b.field("image_target", &Target_track::image_target);
    b.field("father_distance", &Target_track::father_distance);
    b.field("text_distance", &Target_track::text_distance);
    b.field("isVisible", &Target_track::isVisible);
    b.field("scale03", &Target_track::scale03);
    b.field("scale07", &Target_track::scale07);
    b.op("Set_track_target", &Target_track::Set_track_target);
}

void Target_track::Start() {
    // A target that is already set by now keeps its marker and label as they are.
    if (target) return;
    show(image_target.get(), false);
    show(text_distance.get(), false);
}

void Target_track::Set_track_target(Transform* _target, Transform* _father_distance) {
    target = _target;
    show(image_target.get(), target != nullptr);
    father_distance = _father_distance;
    show(text_distance.get(), father_distance != nullptr);
    // No marker state has the value -1, so the next completed step logs the new target's position.
    last_logged_ = -1;
}

void Target_track::FixedUpdate() {
    const Transform* t = target.get();
    if (!t) return;
    GameObject* cam_go = game_object()->app().main_camera_object();
    const Camera* cam = cam_go ? cam_go->get_component<Camera>() : nullptr;
    if (!cam) return;
    const Vec3 screen = cam->WorldToScreenPoint(t->position());
    // Depth in the camera's own space: negative means behind it, which x and y alone do not tell.
    const float depth = cam->transform()->inverse_transform_point(t->position()).z;
    const float W = static_cast<float>(cam->pixel_width());
    const float H = static_cast<float>(cam->pixel_height());
    float x = screen.x;
    float y = screen.y;
    float angle = 0;
    isVisible = true;
    if (y > H) {
        y = H;
        angle = 180;
        isVisible = false;
    } else if (y < 0) {
        y = 0;
        isVisible = false;
    }
    // Runs after the vertical test, so at a corner the side angle wins: on a 1920x1080 view,
    // (2000, 1200) becomes (1920, 1080) with angle 90.
    if (x > W) {
        x = W;
        angle = 90;
        isVisible = false;
    } else if (x < 0) {
        x = 0;
        angle = -90;
        isVisible = false;
    }
    // Behind the camera the projection comes out mirrored, so x is flipped and the marker goes to
    // y = 0, overriding the clamps above. With W = 1920, a screen.x of 500 gives 1420, 2500 gives
    // 0 and -50 gives 1920.
    if (depth < 0) {
        isVisible = false;
        y = 0;
        angle = 0;
        x = screen.x > W ? 0 : screen.x < 0 ? W : W - screen.x;
    }
    // The diagnostic line when the marker changes between over the target and at an edge, not every
    // step: at 50 steps a second it would bury the log.
    const int shown = isVisible ? 1000 : static_cast<int>(angle);
    // 1000 lies outside the angles used, so it cannot be mistaken for an edge. The y = 0 edge and
    // behind the camera share 0, so passing between them logs nothing.
    if (shown != last_logged_) {
        log_debug("screenPosition = ({}, {}, {})", screen.x, screen.y, screen.z);
        last_logged_ = shown;
    }
    Vec3 scale = scale07;
    if (isVisible) {
        y += offset_y;
        scale = scale03;
    }
    if (RectTransform* m = indicator_target.get()) {
        m->set_local_scale(scale);
        m->set_rotation(euler(0, 0, angle));
        m->set_position({x, y, 0});
    }
    if (Text* label = text_distance.get()) {
        // The distance runs from father_distance, not from the camera, and is hidden while the
        // marker sits at an edge.
        if (father_distance && isVisible) {
            show(label, true);
            label->text = std::to_string(cut(distance(father_distance->position(), t->position()))) + " m";
        } else {
            show(label, false);
        }
    }
}

}  // namespace qn
