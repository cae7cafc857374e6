#pragma once
namespace qn {
// Animator, Animation; the asset kinds AnimatorController and AnimationClip.
void register_anim_classes();
}  // namespace qn
