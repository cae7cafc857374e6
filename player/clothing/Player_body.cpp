/*
 * Dresses the player by filling a list of four materials plus one head item, then handing the list
 * to the body mesh and its Body_part children. Start restores the saved look from Prefs; later
 * calls change single slots and push the whole list again through dress_mesh. The head item has
 * one holder, temp_cap, so the old one comes off before another goes on.
 */
#include "player/clothing/Player_body.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "player/clothing/Body_part.hpp"

namespace qn {

void Player_body::bind(Binder<Player_body>& b) {
    b.field("mesh", &Player_body::mesh);
    b.field("pos_Head", &Player_body::pos_Head);
    b.field("temp_cap", &Player_body::temp_cap);
    b.field("shadow", &Player_body::shadow);
    b.field("mats", &Player_body::mats);
    b.field("id_mats", &Player_body::id_mats);
    b.op("Load_Clothes", &Player_body::Load_Clothes);
    b.op("Clothe", &Player_body::Clothe);
    b.op("Clothe_caps", &Player_body::Clothe_caps);
    b.op("Work_dress", &Player_body::Work_dress);
    b.op("Clothe_Save", &Player_body::Clothe_Save);
}

void Player_body::Start() { Load_Clothes(); }

Material* Player_body::slot_material(int number) {
    return Resources::load<Material>("Materials/male_" + std::to_string(number));
}

// Clears the head item before reading the saved one, so a repeated call returns to the saved look
// instead of stacking a second item on the head.
void Player_body::Load_Clothes() {
    // Scene data may give shorter lists; the four slots always exist.
    mats.resize(kSlots);
    id_mats.resize(kSlots, 0);
    for (int slot = 0; slot < kSlots; ++slot) {
        id_mats[slot] = Prefs::get_int("id_body" + std::to_string(slot));
        mats[slot] = slot_material(id_mats[slot]);
    }
    take_off_head_item();
    const std::string header = Prefs::get_string("id_header");
    Transform* head = pos_Head.get();
    if (!header.empty() && head) {
        // An unknown name makes nothing; the resource lookup says so in the log.
        if (Template* t = Resources::load_template("Prefabs/Custimization/" + header))
            put_on_head_item(instantiate(t, head->position(), head->rotation(), head));
    } else if (!header.empty()) {
        log_error("Player_body on '{}': no head point for '{}'", object_name(), header);
    }
    dress_mesh();
    Resources::unload_unused_assets();
}

// Shows one material without recording it: id_mats keeps the earlier number, so Clothe_Save does
// not store what was tried on.
void Player_body::Clothe(int id_body, int id_material) {
    if (id_body < 0 || id_body >= kSlots) {
        log_error("Player_body: no clothing slot {}", id_body);
        return;
    }
    mats.resize(kSlots);
    mats[id_body] = slot_material(id_material);
    dress_mesh();
    Resources::unload_unused_assets();
}

// Types 0 and 1 choose the prefab name, so type 1 with id 3 loads Hat_3. Another type just leaves
// the head bare.
void Player_body::Clothe_caps(int id_type, int id_cap) {
    take_off_head_item();
    if (id_type == 0 || id_type == 1) {
        const std::string name = (id_type == 0 ? "Cap_" : "Hat_") + std::to_string(id_cap);
        Transform* head = pos_Head.get();
        if (!head) log_error("Player_body on '{}': no head point for '{}'", object_name(), name);
        // Keeps the item's own place on the head, unlike the saved look, which snaps it to the point.
        else if (Template* t = Resources::load_template("Prefabs/Custimization/" + name))
            put_on_head_item(instantiate(t, head));
    }
    Resources::unload_unused_assets();
}

// Dress 6 goes on to replace whatever is on the head with Hat_3; other dresses leave the head item
// alone.
void Player_body::Work_dress(int id_dress) {
    mats.resize(kSlots);
    id_mats.resize(kSlots, 0);
    id_mats[1] = id_dress;
    mats[1] = slot_material(id_dress);
    dress_mesh();
    // The construction overalls come with their helmet.
    if (id_dress == 6) Clothe_caps(1, 3);
    Resources::unload_unused_assets();
}

void Player_body::Clothe_Save() {
    // The size check covers a list shorter than four, in which case just the slots present are
    // written.
    for (int slot = 0; slot < kSlots && slot < static_cast<int>(id_mats.size()); ++slot)
        Prefs::set_int("id_body" + std::to_string(slot), id_mats[slot]);
}

void Player_body::take_off_head_item() {
    if (GameObject* cap = temp_cap.get()) {
        // Out of sight at once: the destruction itself waits for the end of the frame.
        cap->set_active(false);
        destroy(cap);
    }
    temp_cap = nullptr;
}

// Records the item even when it is null, so temp_cap matches what was made. Deeper descendants
// than direct children keep their own layer.
void Player_body::put_on_head_item(GameObject* item) {
    temp_cap = item;
    if (!item) return;
    item->set_layer(kHeadLayer);
    Transform* t = item->transform();
    for (int i = 0; i < t->child_count(); ++i) t->get_child(i)->game_object()->set_layer(kHeadLayer);
}

void Player_body::dress_mesh() {
    SkinnedMeshRenderer* body = mesh.get();
    if (!body) {
        log_error("Player_body on '{}': no body mesh to dress", object_name());
        return;
    }
    // A slot without a material goes in as null rather than being skipped, so index 2 still means
    // slot 2 for the mesh and each Body_part.
    std::vector<Material*> list;
    list.reserve(mats.size());
    for (const Ref<Material>& m : mats) list.push_back(m.get());
    body->set_materials(list);
    for (Body_part* part : body->get_components_in_children<Body_part>(true)) part->show(list);
}

}  // namespace qn
