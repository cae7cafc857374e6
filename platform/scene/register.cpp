/*
 * Registers Template::from_json with AssetKinds as the loader for the kind "Template".
 */
#include "platform/scene/register.hpp"

#include "platform/engine/Asset.hpp"
#include "platform/scene/Template.hpp"

namespace qn {

void register_scene_classes() { AssetKinds::add("Template", &Template::from_json); }

}  // namespace qn
