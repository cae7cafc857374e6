#pragma once
namespace qn {
// The scene folder's asset kind ("Template").
void register_scene_classes();
}  // namespace qn
