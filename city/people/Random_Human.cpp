/*
 * Start runs man() or woman(), which draw blend-shape weights, hair or headwear, and a material,
 * then perhaps adds sunglasses. Weights go through set_key() for entries of the face and hair
 * lists, or straight to set_shape(), and shapes() tells whether they may be drawn at all. Headwear
 * goes through put_on_head() and is remembered in temp_hat, so that Change_hat() can replace it
 * later. The odds below rest on random_int() including both its ends.
 */
#include "city/people/Random_Human.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "player/clothing/Figure.hpp"

namespace qn {

namespace {

// A whole weight drawn uniformly from `lo` to 100.
float weight_from(int lo) { return static_cast<float>(random_int(lo, 100)); }

constexpr size_t kWomanFaceKeys = 5;
// Lowest weight for each of a woman's face keys, in the order of id_face_keys; the top is 100 for
// all of them. A man's face keys start from 0 instead.
const int kWomanFaceFloor[kWomanFaceKeys] = {-50, -30, -100, -100, -50};

}  // namespace

void Random_Human::bind(Binder<Random_Human>& b) {
    b.field("type", &Random_Human::type);
    b.field("isMale", &Random_Human::isMale);
    b.field("isDisableBlendShapes", &Random_Human::isDisableBlendShapes);
    b.field("isRand_Sunglasses", &Random_Human::isRand_Sunglasses);
    b.field("isRand_Headdress", &Random_Human::isRand_Headdress);
    b.field("pos_Head", &Random_Human::pos_Head);
    b.field("id_face_keys", &Random_Human::id_face_keys);
    b.field("id_hair_keys", &Random_Human::id_hair_keys);
    b.field("id_fat", &Random_Human::id_fat);
    b.field("id_fat_uper", &Random_Human::id_fat_uper);
    b.field("id_thin", &Random_Human::id_thin);
    b.field("id_muscles", &Random_Human::id_muscles);
    b.field("id_clock", &Random_Human::id_clock);
    b.field("id_tits", &Random_Human::id_tits);
    b.field("id_hand", &Random_Human::id_hand);
    b.field("temp_hat", &Random_Human::temp_hat);
    b.field("skin", &Random_Human::skin);
    b.field("skin_lod", &Random_Human::skin_lod);
    b.op("Change_hat", &Random_Human::Change_hat);
}

bool Random_Human::shapes() const { return !isDisableBlendShapes && skin.get() != nullptr; }

void Random_Human::set_shape(int index, float weight) {
    if (SkinnedMeshRenderer* s = skin.get()) s->SetBlendShapeWeight(index, weight);
}

// `i` is a place in the list, and the entry found there is the mesh's shape index. Face and hair
// share one warning flag, so after the first missing key no other is logged.
void Random_Human::set_key(const std::vector<int>& keys, size_t i, float weight, const char* what) {
    if (i < keys.size()) {
        set_shape(keys[i], weight);
        return;
    }
    if (!warned_keys_)
        log_warning("Random_Human on '{}': no {} key {}; that part of the look is left as it is", game_object()->name(),
                    what, i);
    warned_keys_ = true;
}

// The piece becomes a child of the head point and so follows it. Without a head point the result
// is null, and callers storing it in temp_hat then hold no hat.
GameObject* Random_Human::put_on_head(const std::string& path) {
    Transform* head = pos_Head.get();
    if (!head) {
        log_warning("Random_Human on '{}': no head point for {}", game_object()->name(), path);
        return nullptr;
    }
    return instantiate(Resources::load_template(path), head->position(), head->rotation(), head);
}

void Random_Human::set_material(const std::string& path) {
    // A path that finds no material leaves the body with none.
    Material* m = Resources::load<Material>(path);
    if (SkinnedMeshRenderer* s = skin.get()) s->set_shared_material(m);
    // The body is drawn as a figure: its clothes show the look's material.
    if (Figure* f = get_component_in_children<Figure>(true)) f->dress(m);
}

// Cap or hat is an even draw, then one of four caps or three hats, so a given cap comes up 1 time
// in 8 and a given hat 1 in 6. Hat_3 and Hat_4 are left out, as man() gives them to builders and
// policemen.
void Random_Human::random_headwear() {
    const std::string path = random_int(0, 1) == 1 ? "Prefabs/Custimization/Cap_" + std::to_string(random_int(0, 3))
                                                   : "Prefabs/Custimization/Hat_" + std::to_string(random_int(0, 2));
    temp_hat = put_on_head(path);
}

void Random_Human::Change_hat(int number) {
    // The old piece goes first, since temp_hat is the only hold on it and is overwritten next.
    if (GameObject* old = temp_hat.get()) destroy(old);
    temp_hat = put_on_head("Prefabs/Custimization/Hat_" + std::to_string(number));
    if (shapes()) set_key(id_hair_keys, 2, 100, "hair");
}

void Random_Human::Start() {
    if (!skin && !isDisableBlendShapes) log_warning("Random_Human on '{}': no body mesh", game_object()->name());
    if (isMale) man();
    else woman();
    // One chance in four. The sunglasses are not kept in temp_hat, so a later change of hat leaves
    // them on.
    if (isRand_Sunglasses && random_int(0, 3) == 1) put_on_head("Prefabs/Custimization/Sunglasses");
}

// Six equally likely results, of which 0 leaves the hair as the mesh has it. Case 1 sets a full
// first key and may add two more at random weights. The caller must have checked shapes().
void Random_Human::man_hair() {
    const int h = random_int(0, 5);
    const float w = weight_from(0);
    switch (h) {
        case 1:
            set_key(id_hair_keys, 0, 100, "hair");
            if (random_int(0, 1) == 1) set_key(id_hair_keys, 1, weight_from(0), "hair");
            if (random_int(0, 1) == 1) set_key(id_hair_keys, 4, weight_from(0), "hair");
            break;
        case 2: set_key(id_hair_keys, 1, w, "hair"); break;
        case 3: set_key(id_hair_keys, 2, 100, "hair"); break;
        case 4: set_key(id_hair_keys, 3, w, "hair"); break;
        case 5: set_key(id_hair_keys, 4, 100, "hair"); break;
        default: break;
    }
}

void Random_Human::man() {
    // The friend and the pizzeria worker are fixed characters, so their face and build are not
    // drawn.
    const bool shaped = type == Human_type::pedestrian || type == Human_type::builder || type == Human_type::police;
    if (shaped && shapes()) {
        for (size_t i = 0; i < id_face_keys.size(); ++i) set_key(id_face_keys, i, weight_from(0), "face");
        // Five equally likely builds: 0 and 4 change nothing, so two men in five keep the mesh's
        // own build, while 3 mixes thin and fat at random weights.
        switch (random_int(0, 4)) {
            case 3:
                set_shape(id_thin, weight_from(0));
                set_shape(id_fat, weight_from(0));
                break;
            case 2: set_shape(id_thin, 100); break;
            case 1: set_shape(id_fat, 100); break;
            default: break;
        }
        if (random_int(0, 2) == 1) set_shape(id_muscles, 100);
        if (random_int(0, 1) == 1) set_shape(id_clock, 100);
    }
    switch (type) {
        case Human_type::pedestrian:
            // One chance in three of headwear when it is allowed. Hair is drawn only for a man
            // without any, so no style is set under a cap.
            if (isRand_Headdress && random_int(-1, 1) < 0) random_headwear();
            else if (shapes()) man_hair();
            set_material("Materials/male_" + std::to_string(random_int(0, 5)));
            break;
        case Human_type::builder:
            set_material("Materials/male_6");
            temp_hat = put_on_head("Prefabs/Custimization/Hat_3");
            break;
        case Human_type::police:
            set_material("Materials/male_7");
            temp_hat = put_on_head("Prefabs/Custimization/Hat_4");
            break;
        case Human_type::friend_: set_material("Materials/male_4"); break;
        case Human_type::pizzeria: set_material("Materials/male_8"); break;
    }
    // Must come after the switch: it copies the material that set_material() has just put on the
    // body, so both levels of detail match.
    SkinnedMeshRenderer* body = skin.get();
    if (SkinnedMeshRenderer* lod = skin_lod.get(); lod && body) lod->set_shared_material(body->shared_material());
}

void Random_Human::woman() {
    if (shapes())
        for (size_t i = 0; i < kWomanFaceKeys; ++i) set_key(id_face_keys, i, weight_from(kWomanFaceFloor[i]), "face");
    if (isRand_Headdress && random_int(-1, 1) < 0) {
        // Unlike a man's, a woman's hair is given a set shape before the headwear goes on.
        if (shapes()) set_key(id_hair_keys, 1, 100, "hair");
        random_headwear();
    } else if (shapes()) {
        const int h = random_int(0, 2);
        if (h == 1) set_key(id_hair_keys, 0, 100, "hair");
        if (h == 2) set_key(id_hair_keys, 1, 100, "hair");
    }
    if (shapes()) {
        // Written in both cases, so it replaces a weight the mesh came with; the shapes below are
        // written only when drawn.
        set_shape(id_tits, random_int(0, 1) == 1 ? 100.0f : 0.0f);
        const int body = random_int(0, 2);
        if (body == 2) set_shape(id_thin, 50);
        if (body == 1) {
            set_shape(id_fat, 100);
            set_shape(id_fat_uper, 100);
        }
    }
    // One draw decides both the hand shape and the material, which must agree: female_2 and
    // female_3 go with the hand shape at 100, female_0 and female_1 leave it alone.
    const int a = random_int(0, 3);
    if (shapes() && a >= 2) set_shape(id_hand, 100);
    set_material("Materials/female_" + std::to_string(a));
}

}  // namespace qn
