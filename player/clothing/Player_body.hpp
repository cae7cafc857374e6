#pragma once
// The player's clothes: four material slots of the body mesh (1 the upper body, 2 the trousers; 0 and 3
// are restored but nothing changes them) and one head item, a cap or a hat, under the head point. The
// saved look ("id_body" + slot, "id_header") comes back at start; the clothes shop tries things on here
// and writes the keys itself, and work clothes and mission hats are never saved.
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Material;
class SkinnedMeshRenderer;

class Player_body : public Component {
 public:
    static void bind(Binder<Player_body>& b);
    static constexpr int kSlots = 4;
    // Head items and their children sit on this layer.
    static constexpr int kHeadLayer = 11;

    Ref<SkinnedMeshRenderer> mesh;
    Ref<Transform> pos_Head;
    Ref<GameObject> temp_cap;
    Ref<GameObject> shadow;
    std::vector<Ref<Material>> mats = std::vector<Ref<Material>>(kSlots);
    std::vector<int> id_mats = std::vector<int>(kSlots, 0);

    void Start() override;

    void Load_Clothes();
    void Clothe(int id_body, int id_material);
    void Clothe_caps(int id_type, int id_cap);
    void Work_dress(int id_dress);
    void Clothe_Save();

 private:
    void take_off_head_item();
    void put_on_head_item(GameObject* item);
    void dress_mesh();
    static Material* slot_material(int number);
};

}  // namespace qn
