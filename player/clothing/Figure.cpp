#include "player/clothing/Figure.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/math/Math.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "player/clothing/Body_part.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

constexpr int kShirt = 1, kPants = 2, kSkin = -1;

// Proportions of a figure 1.8 m tall.
constexpr float kHipHeight = 0.86f, kThigh = 0.44f, kShin = 0.42f, kSpine = 0.55f, kUpperArm = 0.3f, kForearm = 0.27f;

// A limb swung forward by `deg` (a bone hangs along -y; forward is +z).
Quat swing(float deg, float roll = 0) { return euler(-deg, 0, roll); }

}  // namespace

void Figure::bind(Binder<Figure>& b) {
    b.field("height", &Figure::height);
    b.field("skin", &Figure::skin);
    b.field("cloth", &Figure::cloth);
    b.field("trousers", &Figure::trousers);
}

void Figure::Awake() {
    animator_ = get_component_in_parent<Animator>();
    build();
}

void Figure::build() {
    App& app = game_object()->app();
    const float s = std::isfinite(height) && height > 0.2f ? height / 1.8f : 1.0f;
    auto bone = [&](Bone which, const char* name, Transform* parent, Vec3 at) {
        GameObject* go = app.create_object(name, parent);
        go->set_layer(game_object()->layer());
        go->transform()->set_local_position(at * s);
        bones_[which] = go->transform();
        return go->transform();
    };
    auto shape = [&](Transform* on, const char* mesh, Vec3 at, Vec3 size, int slot) {
        GameObject* go = app.create_object(std::string(on->game_object()->name()) + "_shape", on);
        go->set_layer(game_object()->layer());
        go->transform()->set_local_position(at * s);
        go->transform()->set_local_scale(size * s);
        auto* r = go->add_component<MeshRenderer>();
        r->set_mesh(mesh);
        if (slot == kSkin) {
            r->set_shared_material(skin.get());
            return;
        }
        go->add_component<Body_part>()->slot = slot;
        (slot == kShirt ? shirt_ : legs_).emplace_back(r);
        r->set_shared_material(slot == kPants && trousers ? trousers.get() : cloth.get());
    };
    Transform* root = transform();
    Transform* hips = bone(Hips, "Hips", root, {0, kHipHeight, 0});
    shape(hips, "Box", {0, 0, 0}, {0.36f, 0.16f, 0.22f}, kPants);
    Transform* spine = bone(Spine, "Spine", hips, {0, 0.04f, 0});
    shape(spine, "Box", {0, kSpine / 2, 0}, {0.4f, kSpine, 0.24f}, kShirt);
    Transform* head = bone(Head, "Head_bone", spine, {0, kSpine + 0.03f, 0});
    shape(head, "Sphere", {0, 0.13f, 0.01f}, {0.23f, 0.27f, 0.25f}, kSkin);
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        Transform* arm =
            bone(side == 0 ? Arm_L : Arm_R, side == 0 ? "Arm_L" : "Arm_R", spine, {0.255f * x, kSpine - 0.06f, 0});
        shape(arm, "Box", {0, -kUpperArm / 2, 0}, {0.1f, kUpperArm, 0.11f}, kShirt);
        Transform* fore =
            bone(side == 0 ? Forearm_L : Forearm_R, side == 0 ? "Forearm_L" : "Forearm_R", arm, {0, -kUpperArm, 0});
        shape(fore, "Box", {0, -kForearm / 2, 0}, {0.09f, kForearm, 0.1f}, kShirt);
        shape(fore, "Sphere", {0, -kForearm - 0.04f, 0}, {0.09f, 0.1f, 0.09f}, kSkin);
        Transform* thigh =
            bone(side == 0 ? Thigh_L : Thigh_R, side == 0 ? "Thigh_L" : "Thigh_R", hips, {0.1f * x, -0.02f, 0});
        shape(thigh, "Box", {0, -kThigh / 2, 0}, {0.15f, kThigh, 0.17f}, kPants);
        Transform* shin = bone(side == 0 ? Shin_L : Shin_R, side == 0 ? "Shin_L" : "Shin_R", thigh, {0, -kThigh, 0});
        shape(shin, "Box", {0, -kShin / 2, 0}, {0.13f, kShin, 0.15f}, kPants);
        shape(shin, "Box", {0, -kShin + 0.03f, 0.05f}, {0.12f, 0.06f, 0.25f}, kPants);
    }
}

void Figure::dress(Material* m) {
    cloth = m;
    for (const Ref<MeshRenderer>& r : shirt_)
        if (r) r->set_shared_material(m);
    if (trousers) return;
    for (const Ref<MeshRenderer>& r : legs_)
        if (r) r->set_shared_material(m);
}

Figure::Pose Figure::read_pose(float& forward) {
    forward = 0;
    Animator* a = animator_.get();
    if (!a || !a->has_controller()) return Pose::Stand;
    Params& has = params_;
    if (has.controller != a->controller.get()) {
        has = {a->controller.get(),
               a->has_parameter("DriveCar"),
               a->has_parameter("DriveBike"),
               a->has_parameter("OnGround"),
               a->has_parameter("Crouch"),
               a->has_parameter("Forward"),
               a->has_parameter("Pickup_hands")};
    }
    const std::string state = a->current_state_name(0);
    if ((has.drive_car && a->GetBool("DriveCar")) || (has.drive_bike && a->GetBool("DriveBike")) ||
        state.find("Drive") != std::string::npos || state.find("Sitting") != std::string::npos)
        return Pose::Sit;
    if (has.on_ground && !a->GetBool("OnGround")) return Pose::Jump;
    if (has.crouch && a->GetBool("Crouch")) return Pose::Crouch;
    if (has.forward) forward = std::clamp(std::fabs(a->GetFloat("Forward")), 0.0f, 1.0f);
    if (has.pickup && a->GetBool("Pickup_hands")) return Pose::Carry;
    return forward > 0.05f ? Pose::Walk : Pose::Stand;
}

void Figure::LateUpdate() {
    if (!bones_[Hips]) return;
    const float dt = Time::delta_time();
    float forward = 0;
    pose_ = read_pose(forward);
    const float s = std::isfinite(height) && height > 0.2f ? height / 1.8f : 1.0f;
    // Steps come quicker and longer as the figure speeds up from a walk (0.5) to a run (1).
    phase_ = std::fmod(phase_ + dt * (4.0f + 6.0f * forward) * std::min(forward * 2.5f, 1.0f), 6.2831853f);
    const float sw = std::sin(phase_), cw = std::cos(phase_);
    const float stride = pose_ == Pose::Walk || pose_ == Pose::Carry ? 18.0f + 30.0f * forward : 0.0f;
    const float run = std::clamp((forward - 0.5f) * 2.0f, 0.0f, 1.0f);
    sit_ = move_towards(sit_, pose_ == Pose::Sit ? 1.0f : 0.0f, dt * 4.0f);

    struct Angles {
        float hips_y, spine, arm_l, arm_r, fore_l, fore_r, thigh_l, thigh_r, shin_l, shin_r;
    };
    Angles p{kHipHeight, 0, 0, 0, 8, 8, 0, 0, 0, 0};
    switch (pose_) {
        case Pose::Stand: p.spine = 1.5f * std::sin(Time::time() * 1.7f); break;
        case Pose::Walk:
        case Pose::Carry:
            p.thigh_l = stride * sw;
            p.thigh_r = -stride * sw;
            p.shin_l = -(10 + stride) * std::max(0.0f, -cw);
            p.shin_r = -(10 + stride) * std::max(0.0f, cw);
            p.hips_y = kHipHeight - 0.02f - 0.03f * run + 0.015f * std::fabs(sw);
            p.spine = 4 + 8 * run;
            p.arm_l = -0.8f * stride * sw;
            p.arm_r = 0.8f * stride * sw;
            p.fore_l = p.fore_r = 15 + 55 * run;
            if (pose_ == Pose::Carry) p.arm_l = p.arm_r = 55, p.fore_l = p.fore_r = 35;
            break;
        case Pose::Jump:
            p.thigh_l = 45, p.thigh_r = 20, p.shin_l = -70, p.shin_r = -40;
            p.arm_l = p.arm_r = 40, p.fore_l = p.fore_r = 30;
            break;
        case Pose::Crouch:
            p.hips_y = 0.5f, p.spine = 25, p.thigh_l = p.thigh_r = 75, p.shin_l = p.shin_r = -120;
            p.arm_l = p.arm_r = 20, p.fore_l = p.fore_r = 30;
            break;
        case Pose::Sit: break;
    }
    // Seated: the hips sink onto the origin, thighs level, the legs stretched forward under the dash
    // (kept above the floor of a car), hands forward on the wheel.
    const Angles seated{-0.15f, -15, 50, 50, 35, 35, 84, 84, -12, -12};
    auto mix = [&](float a, float b) { return a + (b - a) * sit_; };
    bones_[Hips]->set_local_position(Vec3{0, mix(p.hips_y, seated.hips_y), 0} * s);
    // The spine stands up from the hips: leaning forward turns it the other way from a hanging limb.
    bones_[Spine]->set_local_rotation(swing(-mix(p.spine, seated.spine)));
    bones_[Arm_L]->set_local_rotation(swing(mix(p.arm_l, seated.arm_l), -6));
    bones_[Arm_R]->set_local_rotation(swing(mix(p.arm_r, seated.arm_r), 6));
    bones_[Forearm_L]->set_local_rotation(swing(mix(p.fore_l, seated.fore_l)));
    bones_[Forearm_R]->set_local_rotation(swing(mix(p.fore_r, seated.fore_r)));
    bones_[Thigh_L]->set_local_rotation(swing(mix(p.thigh_l, seated.thigh_l)));
    bones_[Thigh_R]->set_local_rotation(swing(mix(p.thigh_r, seated.thigh_r)));
    bones_[Shin_L]->set_local_rotation(swing(mix(p.shin_l, seated.shin_l)));
    bones_[Shin_R]->set_local_rotation(swing(mix(p.shin_r, seated.shin_r)));
}

}  // namespace qn
