#pragma once
// A random look for a person of the town when it starts: face and body by blend-shape weights, hair,
// a skin-and-clothes material, and perhaps a cap, a hat or sunglasses on the head point. Uniformed
// roles (builder, police) and the two fixed characters (friend, pizzeria worker) get fixed materials.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class SkinnedMeshRenderer;

class Random_Human : public Component {
 public:
    enum class Human_type { pedestrian = 0, builder = 1, police = 2, friend_ = 3, pizzeria = 4 };

    static void bind(Binder<Random_Human>& b);

    Human_type type = Human_type::pedestrian;
    bool isMale = true;
    bool isDisableBlendShapes = false;
    bool isRand_Sunglasses = false;
    bool isRand_Headdress = false;
    Ref<Transform> pos_Head;
    std::vector<int> id_face_keys;
    std::vector<int> id_hair_keys;
    int id_fat = 0;
    int id_fat_uper = 0;
    int id_thin = 0;
    int id_muscles = 0;
    int id_clock = 0;
    int id_tits = 0;
    int id_hand = 0;
    Ref<GameObject> temp_hat;
    Ref<SkinnedMeshRenderer> skin;
    Ref<SkinnedMeshRenderer> skin_lod;

    void Start() override;
    // Puts hat `number` on the head in place of whatever headwear it had, hiding the hair under it.
    void Change_hat(int number);

 private:
    void man();
    void woman();
    void random_headwear();
    void man_hair();
    GameObject* put_on_head(const std::string& path);
    void set_material(const std::string& path);
    // Weight of list entry `i` (a face or hair key); a key the list lacks is logged once and skipped.
    void set_key(const std::vector<int>& keys, size_t i, float weight, const char* what);
    void set_shape(int index, float weight);
    bool shapes() const;

    bool warned_keys_ = false;
};

}  // namespace qn
