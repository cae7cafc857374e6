#pragma once
// One piece of furniture: the root of every template under "Prefabs/Room_customization/". It knows its
// kind and room, its price and bought state, its own material and the overlay look it wears while the
// room editor holds it, and the two-way links between a set piece and the small pieces standing on it
// (a standing piece is the set piece's child, so it moves, turns and goes with it).
#include "city/property/Type_apartment_room.hpp"
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class BoxCollider;
class Material;
class MeshRenderer;

class Room_furniture : public Component {
 public:
    static void bind(Binder<Room_furniture>& b);

    enum class Type_apartment : int {
        apartment = 0,      // a large piece nothing stands on
        apartment_set = 1,  // a large piece small ones can stand on
        Set_obj = 2,        // a small piece
    };

    Type_apartment type = Type_apartment::apartment;
    Type_apartment_room type_room = Type_apartment_room::bedroom;
    Ref<BoxCollider> box_collider;
    Ref<Transform> father;
    Ref<MeshRenderer> ray_box_mesh;
    Ref<MeshRenderer> meshRenderer;
    Ref<GameObject> deactive_objects;
    Ref<Material> my_material;
    bool isBuyed = false;
    int cost = 0;
    std::vector<Ref<Room_furniture>> set_objects;

    bool is_small() const { return type == Type_apartment::Set_obj; }
    bool is_set() const { return type == Type_apartment::apartment_set; }

    void Awake() override;

    void Add_set_obj(Room_furniture* t_set_obj);
    void Remove_set_obj(Room_furniture* t_set_obj);
    void Set_new_material(Material* new_material);
    void Enable_anim();
    void Rotate(float angle);
    void Take_material(Material* temp_mat);
    int cost_calc() const;
    void Destroy_me();

 private:
    void set_footprint_collider(bool on);
};

}  // namespace qn
