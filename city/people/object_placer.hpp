#pragma once
// Puts groups of objects at one of their recorded poses, one group per interval after the scene or
// template starts, then switches itself off. Two authoring commands turn copies placed by hand into
// poses and back.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <string>
#include <vector>

namespace qn {

class object_placer : public Component {
 public:
    struct Place {
        static void bind(RecordBinder<Place>& b);
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
    };
    struct Object_place {
        static void bind(RecordBinder<Object_place>& b);
        std::string name;
        Ref<Transform> target_obj;
        std::vector<Place> place;
        std::vector<Ref<Transform>> temp_obj;
    };

    static void bind(Binder<object_placer>& b);

    std::vector<Object_place> obj_place;
    float timer = 0;
    float add_time = 0;
    int id_obj_gen = 0;

    void Start() override;
    void Update() override;
    void Action_place(int id);
    void Generate_positions();
    void ReGenerate_Objects();
};

}  // namespace qn
