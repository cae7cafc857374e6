/*
 * Makes the animation types available by name: the two components go into the class registry, and
 * each asset kind is tied to its static load function.
 */
#include "platform/anim/register.hpp"

#include "platform/anim/Animation.hpp"
#include "platform/anim/AnimationClip.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"

namespace qn {

void register_anim_classes() {
    ClassRegistry& r = ClassRegistry::instance();
    r.add<Animator>("Animator");
    r.add<Animation>("Animation");
    AssetKinds::add("AnimatorController", &AnimatorController::load);
    AssetKinds::add("AnimationClip", &AnimationClip::load);
}

}  // namespace qn
