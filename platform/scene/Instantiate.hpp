#pragma once
// Creating objects from templates and copying live objects. Creation hooks (Awake, OnEnable) run inside
// the call; Start comes next frame, so the caller can set fields and send messages first.
#include "platform/engine/GameObject.hpp"
#include "platform/math/Math.hpp"

#include <string>
#include <string_view>

namespace qn {

class Template;

// "<name>(Clone)": the name of an object made from a template or copied from another.
std::string clone_name(std::string_view name);
// "<name> (Instance)": the name of a per-object copy of an asset (materials).
std::string instance_name(std::string_view name);

// Keeps the template's local pose under `parent` (or as world pose without one).
// Named "<template name>(Clone)". A broken template logs one error and returns none (nothing stays).
GameObject* instantiate(Template* t, Transform* parent = nullptr);
// At a world pose; the template's own scale is kept.
GameObject* instantiate(Template* t, Vec3 position, Quat rotation, Transform* parent = nullptr);

// A copy of a live object and its children: bound fields, enabled flags, tag, layer and active flags.
// References into the copied tree point to the copy's objects; others stay as they are. Listeners added
// by code are not copied. Keeps the original's local pose under `parent`.
GameObject* instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent = nullptr);

}  // namespace qn
