/*
 * Keeps a rigid body's settings and passes them to Bullet's body while there is one. Setters check
 * a value, store it, and where the world must act on it, tell the world afterwards, since the
 * functions at the end read the stored fields. Getters ask Bullet's body, or fall back to the
 * stored fields and the transform when there is none. All pushes meet in one function. Bullet
 * places a body at its centre of mass, while components see the object's own origin, so
 * com_frame_, set when the mass is rebuilt, links the two.
 */
#include "platform/physics/Rigidbody.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/physics/WheelVehicle.hpp"

#include <algorithm>
#include <btBulletDynamicsCommon.h>

namespace qn {

void Rigidbody::bind(Binder<Rigidbody>& b) {
    b.property<float>("mass", [](const Rigidbody& r) { return r.mass_; }, [](Rigidbody& r, float v) { r.set_mass(v); });
    b.property<float>("drag", [](const Rigidbody& r) { return r.drag_; }, [](Rigidbody& r, float v) { r.set_drag(v); });
    b.property<float>("angularDrag", [](const Rigidbody& r) { return r.angular_drag_; },
                      [](Rigidbody& r, float v) { r.set_angular_drag(v); });
    b.property<bool>("useGravity", [](const Rigidbody& r) { return r.use_gravity_; },
                     [](Rigidbody& r, bool v) { r.set_use_gravity(v); });
    b.property<bool>("isKinematic", [](const Rigidbody& r) { return r.is_kinematic_; },
                     [](Rigidbody& r, bool v) { r.set_is_kinematic(v); });
    b.property<int>("interpolation", [](const Rigidbody& r) { return static_cast<int>(r.interpolation_); },
                    [](Rigidbody& r, int v) {
                        // A refused number leaves the old setting, so the enum cannot take a value
                        // outside its three.
                        if (v < 0 || v > 2) log_error("Rigidbody on '{}': interpolation {} is not 0, 1 or 2", r.object_name(), v);
                        else r.interpolation_ = static_cast<RigidbodyInterpolation>(v);
                    });
    b.property<int>("constraints", [](const Rigidbody& r) { return r.constraints_; },
                    [](Rigidbody& r, int v) { r.set_constraints(v); });
    b.property<bool>("detectCollisions", [](const Rigidbody& r) { return r.detect_collisions_; },
                     [](Rigidbody& r, bool v) { r.set_detect_collisions(v); });
    b.property<Vec3>("centerOfMass", [](const Rigidbody& r) { return r.center_of_mass(); },
                     [](Rigidbody& r, Vec3 v) { r.set_center_of_mass(v); });
    b.property<float>("maxAngularVelocity", [](const Rigidbody& r) { return r.max_angular_velocity_; },
                      [](Rigidbody& r, float v) { r.set_max_angular_velocity(v); });
    b.property<Vec3>("velocity", [](const Rigidbody& r) { return r.velocity(); },
                     [](Rigidbody& r, Vec3 v) { r.set_velocity(v); });
    b.property<Vec3>("angularVelocity", [](const Rigidbody& r) { return r.angular_velocity(); },
                     [](Rigidbody& r, Vec3 v) { r.set_angular_velocity(v); });
    b.property<Vec3>("position", [](const Rigidbody& r) { return r.position(); },
                     [](Rigidbody& r, Vec3 v) { r.set_position(v); });
    // Exposed as Euler angles; a triple written here may read back as another triple for the same
    // turn.
    b.property<Vec3>("rotation", [](const Rigidbody& r) { return euler_angles(r.rotation()); },
                     [](Rigidbody& r, Vec3 v) { r.set_rotation(euler(v)); });
    b.op("Sleep", &Rigidbody::Sleep);
    b.op("WakeUp", &Rigidbody::WakeUp);
}

// Room for a car's parts from the start: a body made ahead (a spare car) joins the world in play.
Rigidbody::Rigidbody() {
    solids_.reserve(8);
    retired_shapes_.reserve(8);
    triggers_.reserve(2);
    wheels_.reserve(4);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->remove_body(this);
}

void Rigidbody::OnEnable() { game_object()->app().service<PhysicsWorld>().add_body(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->remove_body(this);
}

// `what` only names the quantity in the log. Callers return on false before they touch a field or
// Bullet's body.
bool Rigidbody::check_finite(Vec3 v, const char* what) const {
    if (all_finite(v)) return true;
    log_error("Rigidbody on '{}': refused a {} that is not a number", object_name(), what);
    return false;
}

void Rigidbody::set_mass(float m) {
    // Written as !(m > 0) so that NaN fails too; infinity needs its own test. Zero is refused
    // because Bullet takes a body of mass 0 as immovable.
    if (!(m > 0) || !std::isfinite(m)) {
        log_error("Rigidbody on '{}': mass {} is not a positive number; kept {}", object_name(), m, mass_);
        return;
    }
    mass_ = m;
    if (world_) world_->body_mass_changed(this);
}

void Rigidbody::set_drag(float d) {
    // NaN fails this comparison as well. The world is not told of a new drag, because apply_drag
    // reads the field on each call.
    if (!(d >= 0)) {
        log_error("Rigidbody on '{}': drag {} is not zero or more; kept {}", object_name(), d, drag_);
        return;
    }
    drag_ = d;
}

void Rigidbody::set_angular_drag(float d) {
    if (!(d >= 0)) {
        log_error("Rigidbody on '{}': angular drag {} is not zero or more; kept {}", object_name(), d, angular_drag_);
        return;
    }
    angular_drag_ = d;
}

void Rigidbody::set_use_gravity(bool on) {
    use_gravity_ = on;
    if (world_) world_->body_flags_changed(this);
}

void Rigidbody::set_is_kinematic(bool on) {
    if (on == is_kinematic_) return;
    is_kinematic_ = on;
    if (world_) world_->body_kinematic_changed(this);
}

void Rigidbody::set_constraints(int flags) {
    // Bits outside kFreezeAll are dropped without a message, so the value read back may be smaller
    // than the one given.
    constraints_ = flags & kFreezeAll;
    if (world_) world_->body_flags_changed(this);
}

void Rigidbody::set_max_angular_velocity(float w) {
    // Zero is allowed and makes apply_drag stop all turning; infinity passes too and means no
    // limit.
    if (!(w >= 0)) {
        log_error("Rigidbody on '{}': max angular velocity {} is not zero or more", object_name(), w);
        return;
    }
    max_angular_velocity_ = w;
}

Vec3 Rigidbody::velocity() const {
    if (!bt_body_) return velocity_;
    // A sleeping body reads as standing still, whatever velocity Bullet still holds for it.
    if (bt_body_->getActivationState() == ISLAND_SLEEPING) return Vec3(0);
    return to_qn(bt_body_->getLinearVelocity());
}

void Rigidbody::set_velocity(Vec3 v) {
    if (!check_finite(v, "velocity")) return;
    velocity_ = v;
    if (!bt_body_ || is_kinematic_) return;
    // The linear factor cancels the axes on which it is zero. Waking the body matters: while
    // asleep, velocity() would go on answering zero.
    bt_body_->setLinearVelocity(to_bt(v) * bt_body_->getLinearFactor());
    bt_body_->activate(true);
}

Vec3 Rigidbody::angular_velocity() const {
    if (!bt_body_) return angular_velocity_;
    if (bt_body_->getActivationState() == ISLAND_SLEEPING) return Vec3(0);
    return to_qn(bt_body_->getAngularVelocity());
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (!check_finite(w, "angular velocity")) return;
    angular_velocity_ = w;
    if (!bt_body_ || is_kinematic_) return;
    bt_body_->setAngularVelocity(to_bt(w) * bt_body_->getAngularFactor());
    bt_body_->activate(true);
}

Vec3 Rigidbody::center_of_mass() const {
    if (world_) world_->settle(this);
    if (com_explicit_ || !bt_body_) return com_local_;
    const Vec3 s = glm::abs(transform()->lossy_scale());
    // com_frame_ has the object's scale in it, and callers expect unscaled local units: at scale
    // 2, a com_frame_.x of 1 reads as 0.5. An axis of zero scale answers 0 instead of dividing by
    // it.
    return {s.x > 0 ? com_frame_.x / s.x : 0, s.y > 0 ? com_frame_.y / s.y : 0, s.z > 0 ? com_frame_.z / s.z : 0};
}

void Rigidbody::set_center_of_mass(Vec3 c) {
    if (!check_finite(c, "centre of mass")) return;
    com_local_ = c;
    // From here until reset_center_of_mass, the colliders' volumes no longer decide the centre;
    // rebuild_mass scales com_local_ instead.
    com_explicit_ = true;
    if (world_) world_->body_mass_changed(this);
}

void Rigidbody::reset_center_of_mass() {
    com_explicit_ = false;
    com_local_ = Vec3(0);
    if (world_) world_->body_mass_changed(this);
}

Vec3 Rigidbody::world_center_of_mass() const {
    if (world_) world_->settle(this);
    if (bt_body_) return to_qn(bt_body_->getCenterOfMassPosition());
    return transform()->transform_point(com_local_);
}

Vec3 Rigidbody::position() const {
    if (world_) world_->settle(this);
    if (!bt_body_) return transform()->position();
    Vec3 p;
    Quat q;
    // Gives the object's origin, not the centre of mass at which Bullet keeps the body.
    body_frame(p, q);
    return p;
}

Quat Rigidbody::rotation() const {
    if (world_) world_->settle(this);
    if (!bt_body_) return transform()->rotation();
    Vec3 p;
    Quat q;
    body_frame(p, q);
    return q;
}

void Rigidbody::set_position(Vec3 p) {
    if (!check_finite(p, "position")) return;
    transform()->set_position(p);
    if (world_) world_->scan_body(this);
}

void Rigidbody::set_rotation(Quat q) {
    if (!all_finite(q)) {
        log_error("Rigidbody on '{}': refused a rotation that is not a number", object_name());
        return;
    }
    transform()->set_rotation(q);
    if (world_) world_->scan_body(this);
}

void Rigidbody::MovePosition(Vec3 p) {
    if (!check_finite(p, "position")) return;
    // Only a kinematic body with a Bullet body keeps a target for later; any other is placed at
    // once. A second call before the target is used replaces the first.
    if (!bt_body_ || !is_kinematic_) {
        set_position(p);
        return;
    }
    move_position_ = p;
    has_move_position_ = true;
}

void Rigidbody::MoveRotation(Quat q) {
    if (!all_finite(q)) {
        log_error("Rigidbody on '{}': refused a rotation that is not a number", object_name());
        return;
    }
    if (!bt_body_ || !is_kinematic_) {
        set_rotation(q);
        return;
    }
    // The check above lets through a finite quaternion of any length, so it is brought to unit
    // length here.
    move_rotation_ = normalized(q);
    has_move_rotation_ = true;
}

// The common path of the Add functions; force, torque and point are in world axes. Does nothing
// for a kinematic body or one without a Bullet body.
void Rigidbody::apply(Vec3 force, Vec3 torque, bool at_point, Vec3 point, ForceMode mode) {
    if (!check_finite(force, "force") || !check_finite(torque, "torque") || !check_finite(point, "point")) return;
    if (!bt_body_ || is_kinematic_) return;
    world_->settle(this);
    btRigidBody& rb = *bt_body_;
    const bool per_mass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    const bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    // Bullet expects a force or impulse, so the per-mass modes multiply by the mass: an
    // acceleration of 2 on a mass of 1000 becomes a force of 2000.
    btVector3 f = to_bt(force) * (per_mass ? mass_ : 1.0f);
    btVector3 t = to_bt(torque);
    // Per unit of inertia: the change in turning speed, whatever the shape.
    if (per_mass && !torque.x && !torque.y && !torque.z) t.setZero();
    else if (per_mass) t = rb.getInvInertiaTensorWorld().inverse() * t;
    if (at_point) {
        // Bullet wants the lever from the centre of mass, in world axes. With the centre at (0, 1,
        // 0) and the point at (0, 1, 2) the lever is (0, 0, 2), and a force of (3, 0, 0) adds a
        // torque of (0, 6, 0).
        const btVector3 rel = to_bt(point) - rb.getCenterOfMassPosition();
        if (impulse) rb.applyImpulse(f, rel);
        else rb.applyForce(f, rel);
    } else {
        if (impulse) rb.applyCentralImpulse(f);
        else rb.applyCentralForce(f);
    }
    if (!t.isZero()) {
        if (impulse) rb.applyTorqueImpulse(t);
        else rb.applyTorque(t);
    }
    // A push wakes a sleeping body; an awake one falls asleep when its speed says so, not when no push
    // came (a parked car's steady spring forces would keep it awake for ever).
    if (!rb.isActive()) rb.activate(true);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) { apply(force, Vec3(0), false, Vec3(0), mode); }

void Rigidbody::AddRelativeForce(Vec3 force, ForceMode mode) {
    if (!check_finite(force, "force")) return;
    // Turns the force from the body's axes into the world axes that apply expects.
    apply(rotation() * force, Vec3(0), false, Vec3(0), mode);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) { apply(Vec3(0), torque, false, Vec3(0), mode); }

void Rigidbody::AddRelativeTorque(Vec3 torque, ForceMode mode) {
    if (!check_finite(torque, "torque")) return;
    apply(Vec3(0), rotation() * torque, false, Vec3(0), mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    apply(force, Vec3(0), true, position, mode);
}

bool Rigidbody::IsSleeping() const { return bt_body_ && bt_body_->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
    if (!bt_body_ || is_kinematic_) return;
    // The speeds are cleared first so that a later wake-up does not resume the old motion. The
    // state is forced because Bullet's plain setter ignores the request on a body whose
    // deactivation is disabled.
    bt_body_->setLinearVelocity(btVector3(0, 0, 0));
    bt_body_->setAngularVelocity(btVector3(0, 0, 0));
    bt_body_->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (bt_body_ && !is_kinematic_) bt_body_->activate(true);
}

// --- kept for the physics world -----------------------------------------------------------------

void Rigidbody::clear_compound() {
    // Children are taken from the end, so none has to move into a gap. The shapes themselves live
    // on, since the colliders own them.
    btCompoundShape* compound = compound_.get();
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
}

// Refills the compound from solids_ and derives centre of mass, inertia, friction and flags.
// Bullet's transform is not moved here: when the result is true, the same transform now stands for
// another object position, and the caller has to account for that.
bool Rigidbody::rebuild_mass() {
    btCompoundShape* compound = compound_.get();
    btRigidBody* rb = bt_body_.get();
    clear_compound();

    const Vec3 scale = glm::abs(transform()->lossy_scale());
    const Vec3 old_com = com_frame_;
    float total = 0;
    Vec3 weighted{0, 0, 0};
    for (Collider* c : solids_) {
        // Density is taken as even, so volume serves as weight: volumes 3 and 1 at x = 0 and x = 4
        // put the centre at x = 1.
        const float v = geom::volume(c->geom_);
        total += v;
        weighted += c->body_pos_ * v;
    }
    if (com_explicit_) com_frame_ = scale * com_local_;
    else com_frame_ = total > 0 ? weighted / total : Vec3(0);

    Vec3 inertia{0, 0, 0};
    for (Collider* c : solids_) {
        // Children sit relative to the centre of mass, which is why it must be settled before this
        // loop.
        const Vec3 offset = c->body_pos_ - com_frame_;
        compound->addChildShape(to_bt(offset, c->body_rot_), c->bt_shape_.get());
        // Each collider gets its share of the mass by volume: of 1000, volumes 3 and 1 get 750 and
        // 250.
        const float m = total > 0 ? mass_ * geom::volume(c->geom_) / total : 0;
        btVector3 local;
        c->bt_shape_->calculateLocalInertia(m, local);
        // Into the body frame (keeping the diagonal), then moved to the centre of mass.
        const glm::mat3 r = glm::mat3_cast(c->body_rot_);
        glm::mat3 diag(0.0f);
        for (int k = 0; k < 3; ++k) diag[k][k] = local[k];
        // Only the diagonal is used below, because Bullet's setMassProps takes just three moments.
        const glm::mat3 i_body = r * diag * glm::transpose(r);
        const float d2 = glm::dot(offset, offset);
        // Parallel axis rule: a part of mass 250 at offset (3, 0, 0) adds nothing about x and 250
        // * 9 = 2250 about y and z.
        for (int k = 0; k < 3; ++k) inertia[k] += i_body[k][k] + m * (d2 - offset[k] * offset[k]);
    }
    // Without solid colliders there is no shape to measure, so a mass of 10 gets a moment of 1
    // about each axis.
    if (solids_.empty()) inertia = Vec3(0.1f * mass_);
    compound->recalculateLocalAabb();
    float friction = solids_.empty() ? Collider::kDefaultFriction : solids_[0]->friction_;
    // Bullet's body has a single friction, so the most slippery collider decides for all.
    for (const Collider* c : solids_) friction = std::min(friction, c->friction_);
    rb->setFriction(friction);
    const bool slides =
        std::any_of(solids_.begin(), solids_.end(), [](const Collider* c) { return c->slides_on_walls_; });
    const int custom = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Changes this one bit and keeps the other flags. Bullet calls its contact-added callback only
    // for objects that carry it.
    rb->setCollisionFlags(slides ? rb->getCollisionFlags() | custom : rb->getCollisionFlags() & ~custom);

    // Mass 0 keeps pushes and contacts from moving a kinematic body, while mass_ stays for the way
    // back. The floor of 1e-6 matters because Bullet reads a moment of 0 as an axis that cannot
    // turn.
    if (is_kinematic_) rb->setMassProps(0, btVector3(0, 0, 0));
    else rb->setMassProps(mass_, to_bt(glm::max(inertia, Vec3(1e-6f))));
    // setMassProps changes only the local inertia; the world tensor, which apply reads, has to be
    // refreshed.
    rb->updateInertiaTensor();
    return com_frame_ != old_com;
}

// Needs a Bullet body. Unturned, with com_frame_ (0, 0.5, 0) and Bullet's origin at (0, 2, 0), the
// object is at (0, 1.5, 0).
void Rigidbody::body_frame(Vec3& pos, Quat& rot) const {
    const btTransform& t = bt_body_->getCenterOfMassTransform();
    rot = normalized(to_qn(t.getRotation()));
    pos = to_qn(t.getOrigin()) - rot * com_frame_;
}

void Rigidbody::apply_gravity(Vec3 gravity) {
    btRigidBody* rb = bt_body_.get();
    if (use_gravity_ && !is_kinematic_) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(to_bt(gravity));
    } else {
        // The flag stops Bullet's world from writing its own gravity over the zero set next.
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
}

void Rigidbody::apply_drag(float dt) {
    btRigidBody* rb = bt_body_.get();
    // Dividing by 1 + drag * dt keeps the factor between 0 and 1, so even a huge drag cannot
    // reverse the motion. Drag 2 over 0.02 s gives 1 / 1.04, and a speed of 10 falls to about 9.6.
    btVector3 v = rb->getLinearVelocity() * (1 / (1 + drag_ * dt));
    btVector3 w = rb->getAngularVelocity() * (1 / (1 + angular_drag_ * dt));
    const float wl = w.length();
    // Scales the whole vector, which keeps the axis of turning: with a limit of 7, a speed of 14
    // is halved. A length of zero never gets here, as the limit is not negative.
    if (wl > max_angular_velocity_) w *= max_angular_velocity_ / wl;
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
    // Kept with the drag already taken off, apart from Bullet's own value, which goes on changing
    // as contacts are solved.
    pre_step_velocity_ = to_qn(v);
}

}  // namespace qn
