#pragma once
// One pin of the pin lock: where its mark sits, how high it stands, its travel and its target, and the
// parts that show it. The window does not deform meshes, so the mark and the colour are also shown on
// plain parts (`mark`, `body`) when the template gives them.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Color.hpp"

namespace qn {

class Material;
class Renderer;
class SkinnedMeshRenderer;
class Transform;

struct Locks {
    // 0 to 100: the mark's height on the pin, the weight of blend shape 0.
    float percent_line_y = 0;
    // The pin's height, in its parent's local units.
    float pos_lock_y = 0;
    Ref<SkinnedMeshRenderer> skin_lock;
    Ref<Transform> spring;
    Ref<Material> material;
    float pos_min = 0;
    float pos_max = 0;
    float pos_complete = 0;
    float complete_range_value = 10;
    Ref<Renderer> body;
    Ref<Transform> mark;

    // The spring's length follows the pin: (height + 11) x -68.18 + 2500 along its third axis.
    static float spring_scale(float height) { return (height + 11) * -68.18f + 2500; }

    Transform* pin() const;
    // Puts the pin (and its spring) at `height`; the other coordinates are kept.
    void place(float height);
    void set_color(Color c);
    Color color() const;
    // Blend shape 1: 100 while the pin is loose, 0 once it is set.
    void set_loose(bool loose);

    static void bind(RecordBinder<Locks>& b);
};

}  // namespace qn
