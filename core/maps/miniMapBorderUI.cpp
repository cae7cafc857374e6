/*
 * Keeps one HUD icon per target in parallel arrays: the same index in each of them is one entry,
 * so entries are added and erased in all of them together. Set_track_target creates an entry, the
 * border and hide calls change its flags, and RemoveTarget destroys the icon and closes the gap.
 * Every late update AllignToScreen projects the targets through the camera and places their icons,
 * while SetDistanceToIcon separately sets an icon's opacity and distance label.
 */
#include "core/maps/miniMapBorderUI.hpp"

#include "core/shared/Shown.hpp"
#include "platform/engine/App.hpp"
#include "platform/input/Screen.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void miniMapBorderUI::bind(Binder<miniMapBorderUI>& b) {
    b.field("mainCamera", &miniMapBorderUI::mainCamera);
    b.field("image_target", &miniMapBorderUI::image_target);
    b.field("scale03", &miniMapBorderUI::scale03);
    b.field("offset_border", &miniMapBorderUI::offset_border);
    b.field("distance_enable", &miniMapBorderUI::distance_enable);
    b.property("height", &miniMapBorderUI::height);
    b.property("width", &miniMapBorderUI::width);
    b.property("entry_count", &miniMapBorderUI::entry_count);
    b.op("SetDistanceToIcon", &miniMapBorderUI::SetDistanceToIcon);
    b.op("AllignToScreen", &miniMapBorderUI::AllignToScreen);
}

void miniMapBorderUI::take_screen() {
    // These are the upper limits for an icon's position: a 1920 by 1080 screen gives 1870 and
    // 1030. Both are 0 until Start has run.
    height = static_cast<float>(Screen::height()) - 50;
    width = static_cast<float>(Screen::width()) - 50;
}

void miniMapBorderUI::Start() {
    if (GameObject* cam = game_object()->app().main_camera_object()) mainCamera = cam->get_component<Camera>();
    take_screen();
}

void miniMapBorderUI::OnEnable() {
    for (size_t i = 0; i < iconTransformArray.size(); ++i)
        if (isEnable[i]) set_shown(iconTransformArray[i], true);
}

void miniMapBorderUI::OnDisable() {
    for (Ref<Transform>& icon : iconTransformArray) set_shown(icon, false);
}

int miniMapBorderUI::find(const Transform* target) const {
    // Without this check a null argument would match the first entry whose target no longer
    // exists.
    if (!target) return -1;
    for (size_t i = 0; i < targetArray.size(); ++i)
        if (targetArray[i].get() == target) return static_cast<int>(i);
    return -1;
}

void miniMapBorderUI::Set_track_target(Transform* target, Sprite* spriteIcon, bool isInBorder) {
    if (!target) return;
    // A known target only gets its border flag renewed; the sprite passed with it is not used, so
    // it may be null.
    if (int i = find(target); i >= 0) {
        isBorderTargets[i] = isInBorder;
        return;
    }
    if (!spriteIcon) return;
    Image* templ = image_target.get();
    if (!templ) {
        log_error("miniMapBorderUI: no icon template (image_target); {} gets no screen-edge icon",
                  target->game_object()->name());
        return;
    }
    GameObject* icon = instantiate(templ->game_object(), transform()->position(), identity_quat(), transform());
    Transform* label_holder = icon->transform()->child_count() > 0 ? icon->transform()->get_child(0) : nullptr;
    Text* label = label_holder ? label_holder->game_object()->get_component<Text>() : nullptr;
    Image* image = icon->get_component<Image>();
    if (image) image->sprite = spriteIcon;
    icon->set_active(true);
    // isEnable still becomes true below, so an icon created while the indicator is off appears
    // with the next OnEnable.
    if (!enabled() || !game_object()->active_in_hierarchy()) icon->set_active(false);
    targetArray.emplace_back(target);
    iconTransformArray.emplace_back(icon->transform());
    targetIconsArray.emplace_back(image);
    textTargetDistance.emplace_back(label);
    isBorderTargets.push_back(isInBorder);
    isEnable.push_back(true);
    icon->transform()->set_local_scale(scale03);
}

void miniMapBorderUI::Hide_track(Transform* target, bool isHide) {
    const int i = find(target);
    if (i < 0) return;
    isEnable[i] = !isHide;
    set_shown(iconTransformArray[i], !isHide);
}

void miniMapBorderUI::IsInBorder(Transform* target, bool isInBorder) {
    const int i = find(target);
    if (i < 0) return;
    isBorderTargets[i] = isInBorder;
    // The label of an entry that stops being tracked has to be hidden here, as AllignToScreen
    // touches the labels of tracked entries only.
    if (Text* label = textTargetDistance[i].get()) set_shown(label->game_object(), isInBorder);
}

void miniMapBorderUI::RemoveTarget(Transform* target) {
    if (int i = find(target); i >= 0) RemoveTarget(i);
}

void miniMapBorderUI::RemoveTarget(int id_remove) {
    if (id_remove < 0 || id_remove >= entry_count()) return;
    if (Transform* icon = iconTransformArray[id_remove].get()) destroy(icon->game_object());
    const auto k = static_cast<std::ptrdiff_t>(id_remove);
    // The arrays shrink together and later entries move down one: after removing index 1 of four,
    // the old 2 and 3 are 1 and 2, so an index kept by a caller goes stale.
    targetArray.erase(targetArray.begin() + k);
    iconTransformArray.erase(iconTransformArray.begin() + k);
    targetIconsArray.erase(targetIconsArray.begin() + k);
    textTargetDistance.erase(textTargetDistance.begin() + k);
    isBorderTargets.erase(isBorderTargets.begin() + k);
    isEnable.erase(isEnable.begin() + k);
}

void miniMapBorderUI::SetDistanceToIcon(int idIcon, float d2) {
    if (idIcon < 0 || idIcon >= entry_count()) {
        log_error("index is out of range!!!!!!!!!!!!!");
        return;
    }
    if (!targetArray[idIcon]) {
        RemoveTarget(idIcon);
        return;
    }
    const bool tracked = isBorderTargets[idIcon];
    if (Image* image = targetIconsArray[idIcon].get()) {
        Color c = image->color;
        // d2 is a squared distance: the default distance_enable of 22500 means 150 units. Farther
        // untracked icons turn fully transparent but keep their entry.
        c.a = (d2 <= distance_enable || tracked) ? 0.5f : 0.0f;
        image->color = c;
    }
    if (!tracked) return;
    // A tenth of a label kilometre is 20 world units.
    const float n = round_half_even(std::sqrt(std::max(d2, 0.0f)) / 20);
    // For a d2 of 90000 the distance is 300, n is 15 and the number shown is 1.5.
    if (Text* label = textTargetDistance[idIcon].get()) label->text = to_text(n / 10) + "km";
}

Vec2 miniMapBorderUI::clamp_to_border(Vec3 s, float w, float h, float m) {
    // std::clamp needs its low bound no higher than its high one, which the max ensures when the
    // screen is smaller than the margin or not yet measured.
    if (s.z >= 0) return {std::clamp(s.x, m, std::max(m, w)), std::clamp(s.y, m, std::max(m, h))};
    // A point behind the camera projects mirrored, so x is flipped between the margins: with w
    // 1870 and m 25, 400 becomes 1495. Values past one side land on the other, and y stays at the
    // margin.
    float x = s.x;
    if (x > w) x = m;
    else if (x < m) x = w;
    else x = w - x + m;
    return {x, m};
}

void miniMapBorderUI::AllignToScreen() {
    if (targetArray.empty()) return;
    Camera* cam = mainCamera.get();
    const float m = static_cast<float>(offset_border);
    for (size_t i = 0; i < targetArray.size(); ++i) {
        Transform* target = targetArray[i].get();
        if (!target) {
            // Erasing shifts the entries under this loop, so the pass ends here and the others are
            // placed on the next one.
            RemoveTarget(static_cast<int>(i));
            return;
        }
        Transform* icon = iconTransformArray[i].get();
        if (!icon) continue;
        if (!isEnable[i]) {
            set_shown(icon->game_object(), false);
            continue;
        }
        if (!cam) continue;
        // z: the depth in the camera's own frame, negative behind it.
        const Vec3 s = cam->WorldToScreenPoint(target->position());
        Text* label = textTargetDistance[i].get();
        if (isBorderTargets[i]) {
            const bool inside = s.z >= 0 && s.x >= m && s.x <= width && s.y >= m && s.y <= height;
            if (inside) {
                if (label) set_shown(label->game_object(), true);
                icon->set_position({s.x, s.y, 0});
            } else {
                const Vec2 p = clamp_to_border(s, width, height, m);
                icon->set_local_scale(scale03);
                if (label) set_shown(label->game_object(), false);
                icon->set_position({p.x, p.y, 0});
            }
        } else if (s.z >= 0) {
            // Untracked icons are not clamped and leave the screen with their target; behind the
            // camera they are parked far outside it, at y -2870 for a width of 1870.
            icon->set_position({s.x, s.y, 0});
        } else {
            icon->set_position({0, -1000 - width, 0});
        }
        if (Transform* parent = icon->parent(); parent && parent->rotation() != identity_quat())
            icon->set_rotation(identity_quat());
        else if (icon->local_rotation() != identity_quat())
            icon->set_local_rotation(identity_quat());
    }
}

void miniMapBorderUI::LateUpdate() { AllignToScreen(); }

}  // namespace qn
