/*
 * Builds a jointed body out of boxes and spheres and poses it by code each frame. Awake finds the
 * animator and creates the bones once; LateUpdate then reads a pose from the animator's
 * parameters, advances the step cycle, works out a set of joint angles, blends them towards a
 * seated set and writes them through turn. The hip height and the angles last written are
 * remembered, so that unchanged bones are skipped. dress can swap the clothing material at any
 * time after the build, as it works on the renderers collected there.
 */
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
#include <limits>

namespace qn {

namespace {

// The first two are also the slot numbers given to Body_part; skin is negative because its shapes
// get no Body_part at all.
constexpr int kShirt = 1, kPants = 2, kSkin = -1;

// Proportions of a figure 1.8 m tall.
constexpr float kHipHeight = 0.86f, kThigh = 0.44f, kShin = 0.42f, kSpine = 0.55f, kUpperArm = 0.3f, kForearm = 0.27f;

// A limb swung forward by `deg` (a bone hangs along -y; forward is +z): euler(-deg, 0, roll) to the
// bit, without the sines and cosines of the zero turns. Its turn about y, by naught, still adds the
// zero products (they keep the signs of zeros as before).
Quat swing(float deg, float roll = 0) {
    // Quaternions take half the angle, so this turns degrees into half-angle radians: 90 degrees
    // becomes 0.785, with a cosine of 0.707.
    constexpr double k = 3.14159265358979323846 / 360.0;
    const float x = -deg;
    const double cx = std::cos(x * k), sx = std::sin(x * k);
    double cz = 1, sz = 0;
    // A roll of negative zero takes the long way too, since its sine is negative zero and that
    // sign must carry into the products.
    if (roll != 0 || std::signbit(roll)) cz = std::cos(roll * k), sz = std::sin(roll * k);
    const double w = cx * cz, qx = sx * cz, qy = -sx * sz, qz = cx * sz;
    constexpr double none = 0;
    return Quat(float(w - none * qy), float(qx + none * qz), float(qy + none * w), float(qz - none * qx));
}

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
    // NaN equals nothing, itself included, so the first comparison with each remembered value
    // fails and the first pose is always written.
    angle_.fill(std::numeric_limits<float>::quiet_NaN());
    hips_y_ = std::numeric_limits<float>::quiet_NaN();
    App& app = game_object()->app();
    // All measures are for a height of 1.8 m: 0.9 gives a scale of 0.5, while a height that is not
    // finite or not above 0.2 falls back to 1. LateUpdate must use the same formula, or the hips
    // would not fit the legs.
    const float s = std::isfinite(height) && height > 0.2f ? height / 1.8f : 1.0f;
    auto bone = [&](Bone which, const char* name, Transform* parent, Vec3 at) {
        GameObject* go = app.create_object(name, parent);
        go->set_layer(game_object()->layer());
        go->transform()->set_local_position(at * s);
        bones_[which] = go->transform();
        return go->transform();
    };
    // The size goes on a child object and not on the bone, so limbs hanging from that bone do not
    // inherit the stretch.
    auto shape = [&](Transform* on, const char* mesh, Vec3 at, Vec3 size, int slot) {
        GameObject* go = app.create_object(std::string(on->game_object()->name()) + "_shape", on);
        go->set_layer(game_object()->layer());
        go->transform()->set_local_position(at * s);
        go->transform()->set_local_scale(size * s);
        auto* r = go->add_component<MeshRenderer>();
        r->set_mesh(mesh);
        // Skin shapes leave before the shirt and leg lists are filled, which keeps dress from ever
        // repainting them.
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
    // Side 0 is the left with x at -1, side 1 the right, so one set of offsets serves both: the
    // arms hang at -0.255 and 0.255 before scaling.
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

// The order of the tests is the priority: sitting wins over jumping, jumping over crouching,
// crouching over carrying. The first three leave `forward` at 0, which also holds the step cycle
// still.
Figure::Pose Figure::read_pose(float& forward) {
    forward = 0;
    Animator* a = animator_.get();
    if (!a || !a->has_controller()) return Pose::Stand;
    Params& id = params_;
    if (id.controller != a->controller.get()) {
        using PT = AnimatorControllerParameterType;
        id = {a->controller.get(),
              a->parameter_index("DriveCar", PT::Bool),
              a->parameter_index("DriveBike", PT::Bool),
              a->parameter_index("OnGround", PT::Bool),
              a->parameter_index("Crouch", PT::Bool),
              a->parameter_index("Forward", PT::Float),
              a->parameter_index("Pickup_hands", PT::Bool)};
    }
    const std::string& state = a->current_state_name(0);
    if (a->bool_at(id.drive_car) || a->bool_at(id.drive_bike) || state.find("Drive") != std::string::npos ||
        state.find("Sitting") != std::string::npos)
        return Pose::Sit;
    // A controller without "OnGround" has index -1 and is taken as standing on the ground, not as
    // jumping for ever.
    if (id.on_ground >= 0 && !a->bool_at(id.on_ground)) return Pose::Jump;
    if (a->bool_at(id.crouch)) return Pose::Crouch;
    // The sign is dropped, so walking backwards plays the same cycle as walking forwards.
    forward = std::clamp(std::fabs(a->float_at(id.forward)), 0.0f, 1.0f);
    if (a->bool_at(id.pickup)) return Pose::Carry;
    return forward > 0.05f ? Pose::Walk : Pose::Stand;
}

// Skips the write only if the angle is the same and the bone still has the rotation left by the
// last write, so a turn made elsewhere is overridden. The roll is not compared: each bone must be
// given the same roll on every call.
void Figure::turn(Bone b, float degrees, float roll) {
    Transform* t = bones_[b].get();
    if (degrees == angle_[b] && t->local_rotation() == written_[b]) return;
    t->set_local_rotation(swing(degrees, roll));
    angle_[b] = degrees;
    // Read back from the transform, not taken from swing, so the next comparison uses the value as
    // the transform reports it.
    written_[b] = t->local_rotation();
}

void Figure::LateUpdate() {
    if (!bones_[Hips]) return;
    // The skipped time is saved up and added to the next pose's step, so the cycle and the sitting
    // blend cover the whole gap.
    if (posed_when_moved_ && !pose_due_) {
        unposed_time_ += Time::delta_time();
        return;
    }
    pose_due_ = false;
    const float dt = Time::delta_time() + unposed_time_;
    unposed_time_ = 0;
    float forward = 0;
    pose_ = read_pose(forward);
    const float s = std::isfinite(height) && height > 0.2f ? height / 1.8f : 1.0f;
    // Steps come quicker and longer as the figure speeds up from a walk (0.5) to a run (1).
    phase_ = std::fmod(phase_ + dt * (4.0f + 6.0f * forward) * std::min(forward * 2.5f, 1.0f), 6.2831853f);
    // The phase gains 7 radians a second at a walk (0.5), about 0.9 s for a full cycle, and 10 at
    // a run (1), about 0.63 s. At 0 it gains none.
    const float sw = std::sin(phase_), cw = std::cos(phase_);
    // The largest thigh swing in degrees: 33 at a walk of 0.5, 48 at a full run.
    const float stride = pose_ == Pose::Walk || pose_ == Pose::Carry ? 18.0f + 30.0f * forward : 0.0f;
    // Stays 0 up to a walk and grows only beyond it: a forward value of 0.75 gives 0.5.
    const float run = std::clamp((forward - 0.5f) * 2.0f, 0.0f, 1.0f);
    // Moves at 4 per second, so sitting down or getting up takes a quarter of a second.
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
            // Each knee bends in its own half of the cycle and only backwards. With a stride of 33
            // and a cosine of -1 the left shin turns by -43 degrees while the right stays
            // straight.
            p.shin_l = -(10 + stride) * std::max(0.0f, -cw);
            p.shin_r = -(10 + stride) * std::max(0.0f, cw);
            p.hips_y = kHipHeight - 0.02f - 0.03f * run + 0.015f * std::fabs(sw);
            p.spine = 4 + 8 * run;
            // The arms swing against the legs, each opposite to the thigh on its own side, at 0.8
            // of the stride.
            p.arm_l = -0.8f * stride * sw;
            p.arm_r = 0.8f * stride * sw;
            p.fore_l = p.fore_r = 15 + 55 * run;
            // Carrying keeps the walking legs but overrides the arm swing with both arms held out
            // in front.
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
        // Keeps the upright defaults; the blend below does the sitting.
        case Pose::Sit: break;
    }
    // Seated: the hips sink onto the origin, thighs level, the legs stretched forward under the dash
    // (kept above the floor of a car), hands forward on the wheel.
    const Angles seated{-0.15f, -15, 50, 50, 35, 35, 84, 84, -12, -12};
    // Blends every pose, not just Sit, so a figure getting up passes smoothly into its next one.
    // Halfway, the hips of a standing figure are at 0.355, midway between 0.86 and -0.15. Only
    // this height is a length and needs the scale; angles suit any size.
    auto mix = [&](float a, float b) { return a + (b - a) * sit_; };
    const float hips_y = mix(p.hips_y, seated.hips_y) * s;
    // The actual position is checked as well as the remembered height, so hips moved by something
    // else are put back.
    if (Transform* hips = bones_[Hips].get(); hips_y != hips_y_ || hips->local_position() != Vec3{0, hips_y, 0}) {
        hips->set_local_position(Vec3{0, hips_y, 0});
        hips_y_ = hips_y;
    }
    // The spine stands up from the hips: leaning forward turns it the other way from a hanging limb.
    turn(Spine, -mix(p.spine, seated.spine));
    // The opposite rolls tilt the arms 6 degrees outwards, away from the torso.
    turn(Arm_L, mix(p.arm_l, seated.arm_l), -6);
    turn(Arm_R, mix(p.arm_r, seated.arm_r), 6);
    turn(Forearm_L, mix(p.fore_l, seated.fore_l));
    turn(Forearm_R, mix(p.fore_r, seated.fore_r));
    turn(Thigh_L, mix(p.thigh_l, seated.thigh_l));
    turn(Thigh_R, mix(p.thigh_r, seated.thigh_r));
    turn(Shin_L, mix(p.shin_l, seated.shin_l));
    turn(Shin_R, mix(p.shin_r, seated.shin_r));
}

}  // namespace qn
