/*
 * Runs a room editor: free camera and picking while nothing is held, and dragging, snapping and
 * placement tests while a piece is. Catalogue requests and room tabs arrive through static
 * members, which Update reads on the next frame of edit mode. A held piece is described by
 * scr_Room_furniture, target and tar_box_cast, set together in Get_sources and dropped together in
 * end_selection. Buton_events ends a selection by placing, cancelling or selling. Placed pieces
 * live in two lists, large and small, whose order matches the numbered records in Prefs that
 * LoadAll reads at start.
 */
#include "city/property/Room_customizer.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "city/property/Room_Sources.hpp"
#include "city/property/Room_furniture.hpp"
#include "city/streaming/Gizmo_map_cells.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/OrbitCameraLink.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Memory.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Application.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <charconv>
#include <cmath>

namespace qn {

namespace {

// These alphas only change how the apply button looks; place() itself tests isCanPlace.
constexpr float kAllowedAlpha = 0.509f;
constexpr float kRefusedAlpha = 0.05f;
constexpr Vec3 kDown{0, -1, 0};
constexpr Vec3 kUp{0, 1, 0};

// The colliders the casts meet are expected on a direct child of the piece, so the component is
// looked up on the parent. Null comes back for a missing collider, a root object or a parent that
// is no furniture.
Room_furniture* piece_of(const Collider* c) {
    Transform* parent = c ? c->transform()->parent() : nullptr;
    return parent ? parent->game_object()->get_component<Room_furniture>() : nullptr;
}

GameObject* object_of(const RaycastHit& h) {
    Collider* c = h.collider.get();
    return c ? c->game_object() : nullptr;
}

// Turns `me` about its vertical axis toward `target`, keeping its pitch and roll: smoothly at `speed`.
void turn_toward(Transform* me, const Transform* target, float speed) {
    const Vec3 dir = target->position() - me->position();
    // A target straight above or below gives no heading, so the rotation stays as it is.
    if (dir.x == 0 && dir.z == 0) return;
    const Vec3 e = me->euler_angles_world();
    const Quat wanted = euler(e.x, yaw_of(dir), e.z);
    // Speed 0 turns at once. At speed 30 and a frame of 1/60 s the factor is 0.5, half of the
    // remaining turn.
    me->set_rotation(speed == 0 ? wanted : lerp(me->rotation(), wanted, Time::delta_time() * speed));
}

}  // namespace

// Bundles what differs between the large and the small pieces, so that saving and loading are
// written once. The lists are references, so edits reach the customizer's own. list[i], kept[i]
// and the record numbered i belong together; kept holds the raw text of a record that could not be
// loaded, with a null piece beside it.
struct Room_customizer::Family {
    std::vector<Ref<Room_furniture>>& list;
    std::vector<std::string>& kept;
    const char* count_key;
    const char* record_key;
    bool small;
};

void Room_customizer::bind(Binder<Room_customizer>& b) {
    b.field("isEditMode", &Room_customizer::isEditMode);
    b.field("panel_editmode", &Room_customizer::panel_editmode);
    b.field("pos_camera", &Room_customizer::pos_camera);
    b.field("scr_Warp_Room", &Room_customizer::scr_Warp_Room);
    b.field("cell_count", &Room_customizer::cell_count);
    b.field("cell_size", &Room_customizer::cell_size);
    b.field("gizmo_color", &Room_customizer::gizmo_color);
    b.field("offset", &Room_customizer::offset);
    b.field("limites", &Room_customizer::limites);
    b.field("tar_mat", &Room_customizer::tar_mat);
    b.field("panel_butttons", &Room_customizer::panel_butttons);
    b.field("image_apply", &Room_customizer::image_apply);
    b.field("text_money_buy", &Room_customizer::text_money_buy);
    b.field("layer_mask_big_appartments", &Room_customizer::layer_mask_big_appartments);
    b.field("layer_mask_set_obj", &Room_customizer::layer_mask_set_obj);
    b.field("layer_mask_selection", &Room_customizer::layer_mask_selection);
    b.field("aSource", &Room_customizer::aSource);
    b.field("clips", &Room_customizer::clips);
    b.field("temp_layer_mask", &Room_customizer::temp_layer_mask);
    b.field("cur_event", &Room_customizer::cur_event);
    b.field("buttons_action", &Room_customizer::buttons_action);
    b.field("rooms", &Room_customizer::rooms);
    b.field("l_room_furniture_large", &Room_customizer::l_room_furniture_large);
    b.field("l_room_furniture_little", &Room_customizer::l_room_furniture_little);
    b.field("camera_point_tr", &Room_customizer::camera_point_tr);
    b.field("cam_min", &Room_customizer::cam_min);
    b.field("cam_max", &Room_customizer::cam_max);
    b.field("cell_parent", &Room_customizer::cell_parent);
    b.field("cell_parent_x", &Room_customizer::cell_parent_x);
    b.field("cell_parent_y", &Room_customizer::cell_parent_y);
    b.field("points_x", &Room_customizer::points_x);
    b.field("points_x2", &Room_customizer::points_x2);
    b.field("points_y", &Room_customizer::points_y);
    b.field("points_y2", &Room_customizer::points_y2);
    b.property("target", &Room_customizer::target);
    b.property("half_box", &Room_customizer::half_box);
    b.property("temp_pos", &Room_customizer::temp_pos);
    b.property("isCanPlace", &Room_customizer::isCanPlace);
    b.property("isMoved", &Room_customizer::isMoved);
    b.property("isNewObj", &Room_customizer::isNewObj);
    b.property("isEnable_raycast_place", &Room_customizer::isEnable_raycast_place);
    b.property("scr_Room_furniture", &Room_customizer::scr_Room_furniture);
    b.property("type_room", &Room_customizer::type_room);
    b.property("deltaRotation", &Room_customizer::deltaRotation);
    b.property("old_rotation", &Room_customizer::old_rotation);
    b.shared("isLerp_cam_to_Room", &isLerp_cam_to_Room);
    b.shared("new_pos_cam_room", &new_pos_cam_room);
    b.shared("load_path", &load_path);
    b.shared("isloadRes", &isloadRes);
    b.shared("cost", &cost);
    b.shared("load_name_material", &load_name_material);
    b.shared("scr_Room_Sources", &scr_Room_Sources);
    b.op("EditMode", &Room_customizer::EditMode);
    b.op("Buton_events", &Room_customizer::Buton_events);
    b.op("Load_object_from_resources", &Room_customizer::Load_object_from_resources);
    b.op("Get_sources", &Room_customizer::Get_sources);
    b.op("Add_Room_Sources", &Room_customizer::Add_Room_Sources);
    b.op("camera_rot", &Room_customizer::camera_rot);
    b.op("Alignment_circle", &Room_customizer::Alignment_circle);
    b.op("Generate_grid", &Room_customizer::Generate_grid);
    b.op("LoadAll", &Room_customizer::LoadAll);
    b.op("Save_one_furniture", &Room_customizer::Save_one_furniture);
    b.op("Save_move", &Room_customizer::Save_move);
    b.op("Unload_one_furniture", &Room_customizer::Unload_one_furniture);
    // The static members outlive any one editor, so a reset has to clear them, or a pending
    // request or a reference to an old tab would carry over.
    b.static_reset([] {
        isLerp_cam_to_Room = false;
        new_pos_cam_room = {0, 0, 0};
        load_path.clear();
        isloadRes = false;
        cost = 0;
        load_name_material.clear();
        scr_Room_Sources = nullptr;
    });
}

// ---- start and edit mode ----

void Room_customizer::Start() {
    temp_layer_mask = layer_mask_big_appartments;
    GameObject* cam = main_camera_object();
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    camera_main_tr = cam ? cam->transform() : nullptr;
    UI_element* hub = scr_UI_element.get();
    Transform* panel = panel_editmode.get();
    Text* money = hub ? hub->text_player_money.get() : nullptr;
    // The HUD root is taken to be two levels above the money text.
    Transform* hud = money && money->transform()->parent() ? money->transform()->parent()->parent() : nullptr;
    if (panel && panel->parent() && hud) {
        Transform* holder = panel->parent();
        // The panel's holder moves into the HUD with its world pose kept, so the local position,
        // scale and anchoring are then set afresh to follow the HUD's own layout.
        holder->set_parent(hud, true);
        holder->set_local_position({0, 0, 0});
        holder->set_sibling_index(2);
        holder->set_local_scale({1, 1, 1});
        if (auto* rect = dynamic_cast<RectTransform*>(holder)) {
            rect->set_anchored_position({0, 0});
            rect->set_size_delta({0, 0});
        }
        holder->game_object()->set_active(true);
    } else if (panel) {
        log_error("Room_customizer {}: no HUD to put the editor's panel in", object_name());
    }
    // Saved pieces are loaded at start and not in EditMode, so the furnished room is there before
    // anyone edits it.
    LoadAll();
}

void Room_customizer::OnDisable() {
    Transform* panel = panel_editmode.get();
    // Nothing is done when this object itself was switched off; the rest is for a parent going
    // inactive or being destroyed, or the component being disabled.
    if (!game_object()->active_self() || !panel || !panel->parent()) return;
    Transform* holder = panel->parent();
    // The holder is still, or again, below this object and shares its fate without help.
    if (holder == transform() || holder->is_child_of(transform())) return;
    // The interior is going away: its panel, out in the HUD, goes with it.
    bool going = false;
    // The destruction may have begun at any ancestor, so the whole chain of parents is searched.
    for (Transform* t = transform(); t && !going; t = t->parent()) going = t->game_object()->is_destroying();
    if (going) destroy(holder->game_object());
    else holder->set_parent(transform(), true);
}

void Room_customizer::EditMode() {
    isEditMode = !isEditMode;
    GameObject* cam = main_camera_object();
    auto* orbit = cam ? cam->get_component<OrbitCameraLink>() : nullptr;
    auto* hud = cam ? cam->get_component<GameUI>() : nullptr;
    Camera* view = cam ? cam->get_component<Camera>() : nullptr;
    if (isEditMode) {
        if (Warp_Room* door = scr_Warp_Room.get()) {
            door->Enable_warp(false);
            if (Transform* player = orbit ? orbit->followed() : nullptr)
                player->set_position_and_rotation(door->transform()->position(), door->transform()->rotation());
        }
        // The orbit camera rests while camera_rot moves the camera, and is enabled again on
        // leaving.
        if (orbit) orbit->set_enabled(false);
        if (Transform* p = panel_editmode.get()) set_shown(p->game_object(), true);
        if (hud) hud->isHide_Controls = true;
        set_shown(limites, true);
        if (Transform* pose = pos_camera.get(); pose && cam)
            cam->transform()->set_position_and_rotation(pose->position(), pose->rotation());
        if (view) view->clearFlags = CameraClearFlags::SolidColor;
    } else {
        if (Transform* p = panel_butttons.get()) set_shown(p->game_object(), false);
        if (orbit) orbit->set_enabled(true);
        if (Transform* p = panel_editmode.get()) set_shown(p->game_object(), false);
        if (hud) hud->isHide_Controls = false;
        set_shown(limites, false);
        if (Transform* pivot = camera_point_tr.get(); pivot && cam)
            pivot->set_position_and_rotation(cam->transform()->position(), cam->transform()->rotation());
        if (view) view->clearFlags = CameraClearFlags::Skybox;
        // A request still pending is dropped, so no piece appears by itself the next time the
        // editor opens.
        cost = 0;
        isloadRes = false;
        if (Room_Sources* tab = scr_Room_Sources.get()) tab->show(false);
        // No tab is current after leaving, so a tab must be picked again before take_request
        // accepts a catalogue piece.
        scr_Room_Sources = nullptr;
        // Leaving counts as cancel: a bought piece goes back to where it was picked up, an
        // unbought one is destroyed.
        Buton_events(4);
    }
    if (UI_element* h = scr_UI_element.get())
        if (Animator* fade = h->anim_image_warp.get()) fade->Play("Locate_Disable");
}

// ---- the catalogue ----

void Room_customizer::Load_object_from_resources(const std::string& res_path, int t_cost,
                                                 const std::string& name_material) {
    // This only notes the request; update_free makes the piece in a later step of Update. A second
    // request before then replaces the first, and one made while a piece is held is dropped by
    // update_selected.
    load_path = std::string(kTemplateFolder) + res_path;
    load_name_material = name_material;
    cost = t_cost;
    isloadRes = true;
}

// Turns the piece in scr_Room_furniture into the held selection. It must run before anything uses
// target, tar_box_cast or half_box.
void Room_customizer::Get_sources() {
    Room_furniture* piece = scr_Room_furniture.get();
    if (!piece) return;
    // Button 4 appears only for a bought piece, in line with sell(), which refuses any other.
    if (buttons_action.size() > 4)
        if (Transform* sell = buttons_action[4].get()) set_shown(sell->game_object(), piece->isBuyed);
    piece->Take_material(tar_mat.get());
    // With a father set, the father is what gets moved, tested and saved in place of the piece's
    // own transform.
    target = piece->father ? piece->father.get() : piece->transform();
    MeshRenderer* box = piece->ray_box_mesh.get();
    tar_box_cast = box ? box->transform() : piece->transform();
    // The box cast takes half extents: a footprint scaled 2 by 1 by 3 gives 1, 0.5 and 1.5.
    half_box = tar_box_cast->local_scale() * 0.5f;
    if (Transform* buttons = panel_butttons.get()) {
        set_shown(buttons->game_object(), true);
        follow_buttons();
    }
    // cancel() puts a bought piece back to this pose.
    target_pos_start = target->position();
    target_rot_start = target->rotation();
}

// Switches the tab without moving the camera, for a piece picked in another room; Add_Room_Sources
// is the variant that also starts the camera's travel.
void Room_customizer::set_current_tab(Room_Sources* tab) {
    if (Room_Sources* cur = scr_Room_Sources.get()) cur->show(false);
    scr_Room_Sources = tab;
    if (tab) tab->show(true);
}

// ---- the frame ----

Room_furniture* Room_customizer::selected() const { return scr_Room_furniture.get(); }

void Room_customizer::Update() {
    if (!isEditMode) return;
    // The camera goes first because its travel to a room cancels a held piece; the test below then
    // sees the selection already gone.
    camera_rot();
    if (!target || !scr_Room_furniture) {
        if (target || scr_Room_furniture) end_selection();  // the piece went away under the editor
        update_free();
        return;
    }
    update_selected();
}

// Gives the ray from the camera through the pointer. On false, with no camera, the ray is not
// filled in and must not be used.
bool Room_customizer::pointer_ray(Ray& ray) const {
    GameObject* cam = main_camera_object();
    Camera* view = cam ? cam->get_component<Camera>() : nullptr;
    if (!view) return false;
    const Vec3 p = Input::mouse_position();
    ray = view->ScreenPointToRay(Vec2{p.x, p.y});
    return true;
}

// The placement casts and the button panel use the middle of the footprint box, which need not
// coincide with the pivot of target.
Vec3 Room_customizer::footprint_centre() const {
    if (Transform* box = tar_box_cast.get()) return box->position();
    return target ? target->position() : Vec3{0, 0, 0};
}

void Room_customizer::update_free() {
    click_selection();
    if (isloadRes) take_request();
}

void Room_customizer::click_selection() {
    Ray ray;
    // A press is noted only while no button action is current (cur_event is -1), and the collider
    // under it is remembered for the release.
    if (cur_event == -1 && !isCheck_obj_click && Input::get_mouse_button_down(0)) {
        hit_box_cast = RaycastHit{};
        if (pointer_ray(ray)) Physics::Raycast(ray.origin, ray.direction, hit_box_cast, 100, layer_mask_selection);
        isCheck_obj_click = true;
    }
    if (!isCheck_obj_click || !Input::get_mouse_button_up(0)) return;
    isCheck_obj_click = false;
    RaycastHit hit;
    if (!pointer_ray(ray) || !Physics::Raycast(ray.origin, ray.direction, hit, 100, layer_mask_selection)) return;
    // Press and release must meet the same collider. A press on a chair that is dragged to the
    // wall to pan the camera therefore selects nothing.
    if (!hit.collider || hit.collider.get() != hit_box_cast.collider.get()) return;
    Room_furniture* piece = piece_of(hit.collider.get());
    if (!piece) return;
    Room_Sources* tab = room_of(piece);
    if (tab && tab != scr_Room_Sources.get()) set_current_tab(tab);
    scr_Room_furniture = piece;
    Get_sources();
    play(2);
    // This flag picks the rules for the whole hold: small pieces go through test_small and take
    // their height from what is below, large ones go through test_large.
    isEnable_raycast_place = piece->is_small();
    if (piece->is_small()) {
        temp_layer_mask = layer_mask_set_obj;
        // For a small piece set_objects holds what it stands on. It is taken off that support
        // here, and place() or cancel() finds a support again through stand_on_support.
        if (!piece->set_objects.empty())
            if (Room_furniture* support = piece->set_objects.back().get()) support->Remove_set_obj(piece);
    } else {
        temp_layer_mask = layer_mask_big_appartments;
    }
}

void Room_customizer::take_request() {
    // Cleared before anything can fail, so a request that cannot be met is reported once and not
    // on each frame.
    isloadRes = false;
    const std::string material = load_name_material;
    // The material name is used up with this request, so it cannot colour the next piece.
    load_name_material.clear();
    Room_Sources* tab = scr_Room_Sources.get();
    if (!tab) {
        log_warning("Room_customizer: a catalogue request for '{}' with no room tab chosen is dropped", load_path);
        return;
    }
    if (Room_furniture* old = scr_Room_furniture.get(); old && !old->isBuyed) {
        destroy(old->game_object());
        end_selection();
    }
    Template* t = Resources::load_template(load_path);
    GameObject* go = t ? instantiate(t) : nullptr;
    Room_furniture* piece = go ? go->get_component<Room_furniture>() : nullptr;
    if (!piece) {
        log_error("Room_customizer: the catalogue piece '{}' cannot be made; nothing is bought", load_path);
        if (go) destroy(go);
        return;
    }
    scr_Room_furniture = piece;
    if (!material.empty()) {
        if (auto* m = Resources::load<Material>(std::string(kMaterialFolder) + material)) piece->Set_new_material(m);
    }
    Get_sources();
    piece->Enable_anim();
    // Positions are saved relative to the room tab, so the piece becomes its child before it is
    // placed.
    target->set_parent(tab->transform(), true);
    Vec3 at = camera_point_tr ? camera_point_tr->position() : tab->transform()->position();
    // The pivot rises to the camera when edit mode ends; a new piece still starts on the room's floor.
    at.y = tab->transform()->position().y;
    target->set_position(at);
    if (Transform* turn = tab->instance_place.get()) target->set_rotation(turn->rotation());
    isNewObj = true;
    // The shared cost can be overwritten by another catalogue call while this piece is held;
    // place() charges this copy.
    new_piece_cost_ = cost;
    if (Material* overlay = tar_mat.get()) {
        Color c = overlay->color();
        overlay->set_color({0, 1, 0, c.a});
    }
    isEnable_raycast_place = piece->is_small();
    temp_layer_mask = piece->is_small() ? layer_mask_set_obj : layer_mask_big_appartments;
    turn_toward_camera();
}

void Room_customizer::turn_toward_camera() {
    Room_furniture* piece = scr_Room_furniture.get();
    if (!piece || !camera_main_tr) return;
    // The camera's position in the piece's own frame decides the quarter turn. The front counts as
    // local -X: a camera there needs no turn, one at +X needs 180, at +Z 90 and at -Z -90. For a
    // camera at x 1, z -3 the z axis dominates and the piece turns by -90; on an exact tie it is
    // left alone.
    const Vec3 c = target->inverse_transform_point(camera_main_tr->position());
    const float ax = std::fabs(c.x), az = std::fabs(c.z);
    if (ax > az) {
        if (c.x > 0) piece->Rotate(180);
    } else if (ax < az) {
        piece->Rotate(c.z > 0 ? 90.f : -90.f);
    }
}

// One frame for a held piece. Dragging comes first, since snapping, the placement test and the
// buttons all work from the position it leaves.
void Room_customizer::update_selected() {
    if (isMoved) drag();
    const Vec3 local = target->local_position();
    // With a cell of 0.5, 1.3 becomes 2.6 cells, rounds to 3 and lands on 1.5; an exact half goes
    // to the even cell, so 1.25 lands on 1. A cell size of 0 or less turns snapping off on that
    // axis.
    auto snap = [](float v, float cell) { return cell > 0 ? round_half_even(v / cell) * cell : v; };
    // temp_pos is local to the parent of target, and cell_size.y is the cell's depth along z.
    temp_pos = {snap(local.x, cell_size.x), local.y, snap(local.z, cell_size.y)};
    // The glide to the grid is for the eye only: place() puts the piece exactly on temp_pos, even
    // if it has not arrived yet.
    if (!isMoved) target->set_local_position(lerp(local, temp_pos, 10 * Time::delta_time()));
    placement_test();
    follow_buttons();
    pulse_overlay();
    // Throws away requests made during the hold, or the next piece would appear as soon as this
    // one is put down.
    isloadRes = false;
}

void Room_customizer::drag() {
    Ray ray;
    if (!pointer_ray(ray)) return;
    // The shift is measured from the start of the drag, stored by button event 0, and not from the
    // last frame, so rounding does not build up. A ray origin that moved by 0.01 moves the piece
    // by 1.33 units.
    const float dx = (ray.origin.x - mouse_pos_old.x) * 133;
    const float dz = (ray.origin.z - mouse_pos_old.z) * 133;
    Vec3 p{target_pos_old.x + dx, target_pos_old.y, target_pos_old.z + dz};
    if (isEnable_raycast_place) {
        // A small piece keeps its current height until the ray below finds a surface. That ray
        // goes down from where the piece stands before this frame's move.
        p.y = target->position().y;
        RaycastHit hit;
        if (Physics::Raycast(footprint_centre() + kUp * 8.f, kDown, hit, 100, temp_layer_mask)) {
            GameObject* go = object_of(hit);
            if (go && go->layer() == kFurnitureLayer) {
                if (Room_furniture* under = piece_of(hit.collider.get())) {
                    // Another piece of furniture gives its height only if is_set() accepts it;
                    // otherwise the spot is refused and the height stays.
                    if (under->is_set()) p.y = hit.point.y;
                    set_place(under->is_set());
                }
            } else {
                p.y = hit.point.y;
                set_place(true);
            }
        }
    }
    target->set_position(p);
}

void Room_customizer::set_place(bool allowed) {
    isCanPlace = allowed;
    if (Image* img = image_apply.get()) img->color.a = allowed ? kAllowedAlpha : kRefusedAlpha;
}

void Room_customizer::placement_test() {
    RaycastHit hit;
    // The footprint box, turned with the piece, falls from 8 units above it, so the first thing
    // met is the topmost one under any part of the footprint, not just under its middle.
    const bool got = Physics::BoxCast(footprint_centre() + kUp * 8.f, half_box, kDown, hit, target->rotation(), 100,
                                      temp_layer_mask);
    if (isEnable_raycast_place) test_small(got ? &hit : nullptr);
    else test_large(got ? &hit : nullptr);
}

void Room_customizer::test_small(const RaycastHit* hit) {
    Vec3 p = target->position();
    GameObject* go = hit ? object_of(*hit) : nullptr;
    if (go && go->layer() == kFurnitureLayer) {
        Room_furniture* under = piece_of(hit->collider.get());
        // A furniture collider with no piece behind it leaves height and verdict as they were.
        if (!under) {
            target->set_position(p);
            return;
        }
        p.y = hit->point.y;
        set_place(under->is_set());
    } else if (go && go->name() == "Place_flor") {
        p.y = hit->point.y;
        set_place(true);
    } else {
        // A small piece may stand on the floor or on accepted furniture; any other surface, or
        // none at all, refuses it.
        set_place(false);
    }
    target->set_position(p);
}

void Room_customizer::test_large(const RaycastHit* hit) {
    Room_furniture* piece = scr_Room_furniture.get();
    MeshRenderer* footprint = piece ? piece->ray_box_mesh.get() : nullptr;
    GameObject* go = hit ? object_of(*hit) : nullptr;
    if (!go) {
        set_place(false);
        return;
    }
    // A large piece is allowed only if the first thing the falling box meets is the floor, meaning
    // nothing stands in its footprint. The footprint mesh is shown only while the spot is refused.
    if (go->name() == "Place_flor") {
        if (footprint && footprint->enabled()) footprint->set_enabled(false);
        set_place(true);
        return;
    }
    set_place(false);
    if (footprint && !footprint->enabled()) footprint->set_enabled(true);
    if (go->layer() != kObstacleLayer) {
        hide_highlight();
        return;
    }
    MeshRenderer* obstacle = go->get_component<MeshRenderer>();
    // The obstacle is already lit, so switching it off and on again is avoided.
    if (obstacle && obstacle == meshRend_box_cast_hit.get()) return;
    hide_highlight();
    if (obstacle) {
        obstacle->set_enabled(true);
        meshRend_box_cast_hit = obstacle;
    }
}

void Room_customizer::hide_highlight() {
    if (MeshRenderer* m = meshRend_box_cast_hit.get()) m->set_enabled(false);
    meshRend_box_cast_hit = nullptr;
}

void Room_customizer::follow_buttons() {
    Transform* buttons = panel_butttons.get();
    GameObject* cam = main_camera_object();
    Camera* view = cam ? cam->get_component<Camera>() : nullptr;
    if (!buttons || !view || !target) return;
    const Vec3 s = view->WorldToScreenPoint(footprint_centre());
    buttons->set_position({s.x, s.y, 0});
}

// The overlay's alpha swings between about 0.32 and 0.48. The lerp goals of 0.5 and 0.3 lie beyond
// those turning points because a lerp only creeps toward its goal and might never reach it. The
// hue is green for an allowed spot and red for a refused one.
void Room_customizer::pulse_overlay() {
    Material* overlay = tar_mat.get();
    if (!overlay) return;
    float a = overlay->color().a;
    const float s = 3 * Time::delta_time();
    if (isColor_Up) {
        a = lerp(a, 0.5f, s);
        if (a > 0.48f) isColor_Up = false;
    } else {
        a = lerp(a, 0.3f, s);
        if (a < 0.32f) isColor_Up = true;
    }
    overlay->set_color(isCanPlace ? Color{0, 1, 0, a} : Color{1, 0, 0, a});
}

void Room_customizer::play(size_t clip) {
    AudioSource* s = aSource.get();
    if (s && clip < clips.size())
        if (AudioClip* c = clips[clip].get()) s->PlayOneShot(c);
}

// ---- actions ----

void Room_customizer::Buton_events(int id_event) {
    // An id without a case of its own only stores itself. Sending -1 that way makes the editor
    // idle again, which click_selection and the panning in camera_rot both wait for.
    cur_event = id_event;
    // Placing, cancelling and selling take the highlight off first. If placing is refused, the
    // next test_large finds the obstacle again and lights it anew.
    if (id_event == 3 || id_event == 4 || id_event == 5) hide_highlight();
    const bool held = scr_Room_furniture && target;
    switch (id_event) {
        case 0:
            if (!held) return;
            // Without a pointer ray there is no starting point to measure from, so no drag begins.
            if (Ray ray; pointer_ray(ray)) {
                isMoved = true;
                target_pos_old = target->position();
                mouse_pos_old = ray.origin;
            }
            return;
        case 1: isMoved = false; return;
        case 2:
            if (!held) return;
            play(0);
            scr_Room_furniture->Rotate(90);
            return;
        case 3:
            if (held) place();
            return;
        case 4: cancel(); return;
        case 5:
            if (held) sell();
            return;
        default: return;
    }
}

void Room_customizer::place() {
    if (!isCanPlace) return;
    Room_furniture* piece = scr_Room_furniture.get();
    if (isNewObj) {
        const int money = Prefs::get_int("player_money");
        // Exactly enough is accepted: 500 for a piece at 500 leaves 0. With too little the piece
        // stays held and can still be cancelled.
        if (money < new_piece_cost_) {
            log_warning("Room_customizer: {} is not enough for '{}' at {}; nothing is bought", money,
                        piece->object_name(), new_piece_cost_);
            if (UI_element* hub = scr_UI_element.get()) hub->Not_enough_player_money();
            return;
        }
        Prefs::set_int("player_money", money - new_piece_cost_);
        // The price has to be on the piece before the save, because the record is written from it.
        piece->cost = new_piece_cost_;
        Prefs::set_string("id_complete_aim", "0404");
        // Snapped first, so that the piece is on the grid when its record is written from
        // temp_pos.
        target->set_local_position(temp_pos);
        Save_one_furniture(piece);
    } else {
        // Snapped before the save, so that the pieces standing on it are saved where they will stand.
        target->set_local_position(temp_pos);
        Save_move(piece);
        // Pieces standing on a large one moved along with it and need new records. A small piece
        // is left out because its set_objects names its support, not its load.
        if (!piece->is_small())
            for (const Ref<Room_furniture>& r : piece->set_objects)
                if (Room_furniture* s = r.get()) Save_move(s);
        target = piece->transform();
        play(2);
    }
    target->set_local_position(temp_pos);
    // Done after the final position is set, since the ray goes down from there; it fixes the
    // height and registers the piece with its support.
    if (piece->is_small()) stand_on_support(piece, true);
    piece->isBuyed = true;
    piece->Take_material(nullptr);
    end_selection();
}

void Room_customizer::cancel() {
    Room_furniture* piece = scr_Room_furniture.get();
    if (!piece) return;
    play(1);
    if (piece->isBuyed) {
        // Nothing has to be refunded in either branch, as money is taken only in place().
        if (target) target->set_position_and_rotation(target_pos_start, target_rot_start);
        piece->Take_material(nullptr);
        // A small piece lifted off a set piece goes back onto it.
        if (piece->is_small() && piece->set_objects.empty()) stand_on_support(piece, false);
    } else {
        destroy(piece->game_object());
    }
    end_selection();
}

void Room_customizer::sell() {
    Room_furniture* piece = scr_Room_furniture.get();
    if (!piece->isBuyed) {
        log_warning("Room_customizer: '{}' is not bought and cannot be sold", piece->object_name());
        return;
    }
    // A copy is walked, so the loop does not depend on the piece's own list staying unchanged
    // while it is taken apart.
    const std::vector<Ref<Room_furniture>> standing = piece->set_objects;
    // The records go before the object does, because Unload_one_furniture finds the entry by the
    // live piece.
    Unload_one_furniture(piece);
    if (!piece->is_small())
        for (const Ref<Room_furniture>& r : standing)
            if (Room_furniture* s = r.get()) Unload_one_furniture(s);
    // The amount paid back is what cost_calc() returns, not necessarily the price in the record.
    cost = piece->cost_calc();
    Prefs::set_int("player_money", Prefs::get_int("player_money") + cost);
    piece->Destroy_me();
    if (Transform* p = panel_butttons.get()) set_shown(p->game_object(), false);
    target = nullptr;
    tar_box_cast = nullptr;
    scr_Room_furniture = nullptr;
}

void Room_customizer::end_selection() {
    if (Transform* p = panel_butttons.get()) set_shown(p->game_object(), false);
    target = nullptr;
    tar_box_cast = nullptr;
    scr_Room_furniture = nullptr;
    // Without this reset, the next bought piece to be picked would be charged again in place() as
    // if it were new.
    isNewObj = false;
}

// ---- the camera ----

void Room_customizer::Add_Room_Sources(Room_Sources* t_scr) {
    if (!t_scr) return;
    if (Room_Sources* cur = scr_Room_Sources.get()) cur->show(false);
    scr_Room_Sources = t_scr;
    t_scr->show(true);
    GameObject* cam = main_camera_object();
    Transform* place = t_scr->camera_rot_place.get();
    if (!cam || !place) {
        log_error("Room_Sources {}: no camera or no viewpoint to travel to", t_scr->object_name());
        return;
    }
    Vec3 d = cam->transform()->position() - place->position();
    d.y = 0;
    // The camera stays on the side it comes from. From 8 units away along x the offset shrinks to
    // (1, 0, 0), so the goal lies 6 units out and 10.5 up; from half a unit away it lies only 3
    // units out.
    d = clamp_magnitude(d, 1);
    isLerp_cam_to_Room = true;
    new_pos_cam_room = place->position() + d * 6.f + Vec3{0, 10.5f, 0};
    // Closer than about 0.32 units there is practically no travel left to turn during, so the
    // camera faces the room at once.
    if (sqr_distance(cam->transform()->position(), new_pos_cam_room) < 0.1f) cam->transform()->look_at(place);
}

void Room_customizer::camera_rot() {
    Transform* cam = camera_main_tr.get();
    if (!cam) return;
    if (isLerp_cam_to_Room) {
        Room_Sources* tab = scr_Room_Sources.get();
        Transform* place = tab ? tab->camera_rot_place.get() : nullptr;
        if (!place) {
            // The tab or its viewpoint is gone, so the travel is given up where the camera stands.
            isLerp_cam_to_Room = false;
        } else {
            type_room = tab->type_room;
            // Only a held piece is cancelled: the cancel action would otherwise keep the editor busy.
            if (scr_Room_furniture) Buton_events(4);
            cam->set_position(lerp(cam->position(), new_pos_cam_room, 10 * Time::delta_time()));
            turn_toward(cam, place, 30);
            // The lerp never quite arrives, so within 0.1 units the camera is set on the goal and
            // the travel ends.
            if (sqr_distance(cam->position(), new_pos_cam_room) < 0.01f) {
                cam->set_position(new_pos_cam_room);
                // The pivot takes the camera's rotation because pan() moves both along their own
                // axes; with different rotations they would drift apart.
                if (Transform* pivot = camera_point_tr.get())
                    pivot->set_position_and_rotation(place->position(), cam->rotation());
                isLerp_cam_to_Room = false;
            }
        }
    }
    if (cur_event == -1) pan_and_turn();
}

void Room_customizer::pan_and_turn() {
    // The signs are reversed so that the room follows the pointer: dragging right moves the camera
    // left.
    if (!Application::is_mobile_platform() && Input::get_mouse_button(0))
        pan({-Input::get_axis("Mouse X"), -Input::get_axis("Mouse Y")});
    else if (Input::touch_count() == 1)
        if (Touch t = Input::get_touch(0); t.phase == TouchPhase::Moved) pan(t.deltaPosition * -0.1f);
    if (Input::touch_count() < 2) return;
    touches[0] = Input::get_touch(0);
    touches[1] = Input::get_touch(1);
    // A second finger landing sets a new reference angle; otherwise the first turn would jump by
    // the difference from the last gesture.
    if (touches[1].phase == TouchPhase::Began) {
        old_rotation = angleBetweenPoints(touches[0].position, touches[1].position);
        deltaRotation = 0;
    }
    if (touches[0].phase != TouchPhase::Moved && touches[1].phase != TouchPhase::Moved) return;
    const float now = angleBetweenPoints(touches[0].position, touches[1].position);
    // delta_angle wraps round the circle, so going from 359 to 1 degree counts as 2 degrees and
    // not as 358.
    deltaRotation = delta_angle(now, old_rotation);
    Transform* cam = camera_main_tr.get();
    Transform* pivot = camera_point_tr.get();
    if (cam && pivot) {
        cam->rotate_around(pivot->position(), kUp, -deltaRotation);
        pivot->set_rotation(cam->rotation());
    }
    old_rotation = now;
}

void Room_customizer::pan(Vec2 v) {
    Transform* pivot = camera_point_tr.get();
    Transform* cam = camera_main_tr.get();
    if (!pivot || !cam || !cam_min || !cam_max || (v.x == 0 && v.y == 0)) return;
    const Vec3 old_pivot = pivot->position(), old_cam = cam->position();
    pivot->translate({v.x, v.y, 0}, Space::Self);
    cam->translate({v.x, v.y, 0}, Space::Self);
    Vec3 p = pivot->position(), c = cam->position();
    const Vec3 lo = cam_min->position(), hi = cam_max->position();
    // Each axis is limited by itself and given back to pivot and camera alike, which keeps their
    // distance. At x 4.9 with a limit of 5, a step of 0.3 is undone on x while z still moves, so
    // the view slides along the edge.
    if (p.x < lo.x || p.x > hi.x) {
        p.x = old_pivot.x;
        c.x = old_cam.x;
    }
    if (p.z < lo.z || p.z > hi.z) {
        p.z = old_pivot.z;
        c.z = old_cam.z;
    }
    // A move along the tilted camera's own up axis also changes its height; restoring y keeps
    // panning level.
    p.y = old_pivot.y;
    c.y = old_cam.y;
    pivot->set_position(p);
    cam->set_position(c);
}

// Gives the direction from the first point to the second as 0 to 360 degrees from +x. A difference
// of (1, 1) gives 45; (1, -1) has the same arc cosine but a negative y, so it gives 315. Equal
// points give 0, and the clamp keeps rounding from pushing acos out of its range.
float Room_customizer::angleBetweenPoints(Vec2 position1, Vec2 position2) {
    const Vec2 v = position2 - position1;
    const float len = magnitude(v);
    if (len == 0) return 0;
    const float a = std::acos(clamp(v.x / len, -1.f, 1.f)) * 57.29578f;
    return v.y < 0 ? 360 - a : a;
}

// ---- layout helpers ----

void Room_customizer::Alignment_circle() {
    std::vector<Transform*> active;
    for (const Ref<Transform>& r : buttons_action)
        if (Transform* t = r.get(); t && t->game_object()->active_self()) active.push_back(t);
    if (active.empty()) return;
    // Only visible buttons share the circle. Four of them get a step of 90 and stand at 70, 160,
    // 250 and 340 degrees, clockwise from the top. The division drops the remainder: seven get 51
    // each, which leaves a slightly wider gap.
    const int step = 360 / static_cast<int>(active.size());
    for (size_t k = 0; k < active.size(); ++k) {
        const float a = (static_cast<float>(step * static_cast<int>(k + 1)) - 20) * 0.017453292f;
        active[k]->set_local_position(Vec3{std::sin(a), std::cos(a), 0} * 200.f);
    }
}

void Room_customizer::Generate_grid() {
    // The old markers hang below this root, so destroying it removes them before the lists are
    // filled again.
    if (Transform* old = cell_parent.get()) destroy_immediate(old->game_object());
    App& app = App::current();
    GameObject* root = app.create_object("cell_parent", transform());
    root->add_component<Gizmo_map_cells>()->gizmo_color = gizmo_color;
    cell_parent = root->transform();
    cell_parent_x = app.create_object("cell_parent_x", root->transform())->transform();
    cell_parent_y = app.create_object("cell_parent_y", root->transform())->transform();
    points_x.clear();
    points_x2.clear();
    points_y.clear();
    points_y2.clear();
    auto marker = [&](const std::string& name, Transform* parent, Vec3 at) {
        Transform* t = app.create_object(name, parent)->transform();
        // The position is set in world space after parenting, so the pose of the parent does not
        // shift the grid.
        t->set_position(at);
        return Ref<Transform>(t);
    };
    const int nx = static_cast<int>(cell_count.x), ny = static_cast<int>(cell_count.y);
    // points_x[i] and points_x2[i] are the two ends of one grid line. With 4 cells of size 2 the
    // lines start at x 0, 2, 4 and 6 from offset; there is none at the far edge, 8. The loop below
    // does the same along z.
    for (int i = 0; i < nx; ++i) {
        const float x = static_cast<float>(i) * cell_size.x;
        points_x.push_back(marker(std::to_string(i), cell_parent_x.get(), offset + Vec3{x, 0, 0}));
        points_x2.push_back(
            marker(std::to_string(i) + "_z", cell_parent_x.get(), offset + Vec3{x, 0, cell_size.y * cell_count.y}));
    }
    for (int j = 0; j < ny; ++j) {
        const float z = static_cast<float>(j) * cell_size.y;
        points_y.push_back(marker(std::to_string(j), cell_parent_y.get(), offset + Vec3{0, 0, z}));
        points_y2.push_back(
            marker(std::to_string(j) + "_z", cell_parent_y.get(), offset + Vec3{cell_size.x * cell_count.x, 0, z}));
    }
}

// ---- saved furniture ----

namespace {

// Limits how long load_family searches when the stored count is far larger than the number of
// records.
constexpr int kMissingRunLimit = 256;

bool parse_int(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // The whole text must be a number that fits an int: \"12a\", an empty field and an overflowing
    // value are all refused, while \"-3\" is accepted.
    return ec == std::errc() && p == end;
}

// A template name from a save stays inside the furniture folder.
bool plain_name(const std::string& s) {
    return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
           s.find("..") == std::string::npos;
}

std::string without_instance(std::string name) {
    static constexpr std::string_view kInstance = " (Instance)";
    // Repeated marks are all removed, so \"Oak (Instance) (Instance)\" becomes \"Oak\", a name
    // that can be loaded from the material folder again.
    for (size_t at = name.find(kInstance); at != std::string::npos; at = name.find(kInstance))
        name.erase(at, kInstance.size());
    return name;
}

// Removes one \"(Clone)\" from the end, so the record of \"Chair(Clone)\" names the template
// \"Chair\".
std::string template_name(const std::string& object_name) {
    static constexpr std::string_view kClone = "(Clone)";
    if (object_name.size() >= kClone.size() &&
        object_name.compare(object_name.size() - kClone.size(), kClone.size(), kClone) == 0)
        return object_name.substr(0, object_name.size() - kClone.size());
    return object_name;
}

}  // namespace

// No piece means the large family, which LoadAll relies on.
Room_customizer::Family Room_customizer::family_of(const Room_furniture* piece) {
    if (piece && piece->is_small())
        return {l_room_furniture_little, kept_little_, "furniture_count_little", "furn_lit", true};
    return {l_room_furniture_large, kept_large_, "furniture_count_large", "furn_lar", false};
}

Room_Sources* Room_customizer::room_of(const Room_furniture* piece) const {
    // Room types count from 1: type 1 is rooms[0]. Zero or a type beyond the list belongs to no
    // room and gives null.
    const int k = static_cast<int>(piece->type_room);
    if (k < 1 || k > static_cast<int>(rooms.size())) return nullptr;
    return rooms[static_cast<size_t>(k - 1)].get();
}

// Measured from the room tab even when the piece hangs below another object, because load_piece
// attaches each piece directly to the tab.
Vec3 Room_customizer::pos_in_room(const Room_furniture* piece) const {
    const Room_Sources* tab = room_of(piece);
    const Vec3 world = piece->transform()->position();
    return tab ? tab->transform()->inverse_transform_point(world) : piece->transform()->local_position();
}

// Describes the piece on target, so callers point target at theirs first. The fields are x, z,
// quarter turns, template, price and material, as in \"3/-2/1/Chair/250/Oak\". Height is left out,
// since loading puts a piece at 0 and lifts a small one onto its support.
std::string Room_customizer::Convert_pos_to_string(float t_conv_pos_x, float /*t_conv_pos_y*/, float t_conv_pos_z) {
    Transform* t = target.get();
    Room_furniture* piece = t ? t->game_object()->get_component<Room_furniture>() : nullptr;
    if (!piece) {
        log_error("Room_customizer: a furniture record asked for with no piece to describe");
        return "";
    }
    // The heading in the room tab's frame, also for a piece standing on a set piece; rounded, since a
    // read-back yaw of 269.99998 is three quarter turns, not two.
    const Room_Sources* tab = room_of(piece);
    const Quat rel = tab ? inverse(tab->transform()->rotation()) * t->rotation() : t->local_rotation();
    // A yaw just below a full turn, such as 359.9, rounds to 4 quarters, and the remainder brings
    // it back to 0.
    const int turns = static_cast<int>(round_half_even(repeat(euler_angles(rel).y, 360) / 90)) % 4;
    const Material* m = piece->my_material.get();
    // load_piece accepts only whole numbers here, hence the rounding.
    std::string s = to_text(round_half_even(t_conv_pos_x));
    s += '/';
    s += to_text(round_half_even(t_conv_pos_z));
    s += '/';
    s += std::to_string(turns);
    s += '/';
    s += template_name(t->game_object()->name());
    s += '/';
    s += std::to_string(piece->cost);
    s += '/';
    s += m ? without_instance(m->name) : "";
    return s;
}

void Room_customizer::write_record(Family& f, size_t i, Room_furniture* piece, Vec3 pos) {
    const std::string key = f.record_key + std::to_string(i);
    if (!piece) {
        // An entry that could not be loaded is written back with its original text, so rewriting
        // the list does not erase it from the save.
        Prefs::set_string(key, i < f.kept.size() ? f.kept[i] : "");
        return;
    }
    // The record writer reads target, so it is lent to this piece and given back; the selection
    // must not change during a save.
    Ref<Transform> held = target;
    target = piece->transform();
    Prefs::set_string(key, Convert_pos_to_string(pos.x, pos.y, pos.z));
    target = held;
}

// Writes the count and each record under its present index. Records numbered beyond the new count
// stay in Prefs but are no longer read.
void Room_customizer::rewrite_family(Family& f) {
    Prefs::set_int(f.count_key, static_cast<int>(f.list.size()));
    for (size_t i = 0; i < f.list.size(); ++i) {
        Room_furniture* p = f.list[i].get();
        write_record(f, i, p, p ? pos_in_room(p) : Vec3{0, 0, 0});
    }
}

void Room_customizer::Save_one_furniture(Room_furniture* t_furniture) {
    if (!t_furniture) return;
    Family f = family_of(t_furniture);
    f.list.emplace_back(t_furniture);
    // Both lists grow together, or the kept texts would slide against the pieces.
    f.kept.emplace_back();
    Prefs::set_int(f.count_key, static_cast<int>(f.list.size()));
    const std::string key = f.record_key + std::to_string(f.list.size() - 1);
    Ref<Transform> held = target;
    target = t_furniture->father ? t_furniture->father.get() : t_furniture->transform();
    Prefs::set_string(key, Convert_pos_to_string(temp_pos.x, temp_pos.y, temp_pos.z));
    target = held;
}

void Room_customizer::Save_move(Room_furniture* t_furniture) {
    if (!t_furniture) return;
    Family f = family_of(t_furniture);
    for (size_t i = 0; i < f.list.size(); ++i)
        if (f.list[i].get() == t_furniture) {
            // The position in the list has not changed, so one record is enough.
            write_record(f, i, t_furniture, pos_in_room(t_furniture));
            return;
        }
    log_error("Room_customizer: '{}' is not among the saved furniture; nothing is written", t_furniture->object_name());
}

void Room_customizer::Unload_one_furniture(Room_furniture* t_furniture) {
    if (!t_furniture) return;
    Family f = family_of(t_furniture);
    for (size_t i = 0; i < f.list.size(); ++i)
        if (f.list[i].get() == t_furniture) {
            f.list.erase(f.list.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < f.kept.size()) f.kept.erase(f.kept.begin() + static_cast<std::ptrdiff_t>(i));
            // Removing an entry moves the later ones down, so all are renumbered. With three
            // records, taking out number 1 makes the old number 2 the new number 1 and the count
            // 2.
            rewrite_family(f);
            return;
        }
    log_error("Room_customizer: '{}' is not among the saved furniture; nothing is removed", t_furniture->object_name());
}

// Builds a piece from one record, or returns null after logging why not. The caller then keeps the
// raw text, so no failure here loses saved data.
Room_furniture* Room_customizer::load_piece(const std::vector<std::string>& fields, const std::string& key) {
    int x = 0, z = 0, turns = 0, price = 0;
    if (fields.size() != 6 || !parse_int(fields[0], x) || !parse_int(fields[1], z) || !parse_int(fields[2], turns) ||
        !parse_int(fields[4], price) || !plain_name(fields[3])) {
        log_error("Room_customizer: the furniture record \"{}\" is damaged; it stays in the save and is skipped", key);
        return nullptr;
    }
    Template* t = Resources::load_template(std::string(kTemplateFolder) + fields[3]);
    GameObject* go = t ? instantiate(t) : nullptr;
    Room_furniture* piece = go ? go->get_component<Room_furniture>() : nullptr;
    Room_Sources* tab = piece ? room_of(piece) : nullptr;
    if (!tab) {
        log_error(
            "Room_customizer: the furniture record \"{}\" names '{}', which is no piece of these rooms; it stays "
            "in the save and is skipped",
            key, fields[3]);
        // Destroyed at once and not at the end of the frame, so the rays cast for the pieces
        // loaded after it cannot meet it.
        if (go) destroy_immediate(go);
        return nullptr;
    }
    piece->cost = price;
    if (!fields[5].empty()) {
        if (auto* m = Resources::load<Material>(std::string(kMaterialFolder) + fields[5])) piece->Set_new_material(m);
        else
            log_warning(
                "Room_customizer: the furniture record \"{}\" names the missing material '{}'; the piece "
                "keeps its own",
                key, fields[5]);
    }
    Transform* root = piece->transform();
    // The world pose does not matter, because the record's local position and rotation replace it
    // on the next lines.
    root->set_parent(tab->transform(), false);
    root->set_local_position({static_cast<float>(x), 0, static_cast<float>(z)});
    root->set_local_rotation(euler(0, static_cast<float>(turns) * 90.f, 0));
    piece->isBuyed = true;
    // A piece off the floor plan is an edited or damaged save: it is not put outside the walls.
    bool on_floor = false;
    // All hits are checked and not just the first, since other furniture may lie above the floor
    // at this point.
    for (const RaycastHit& h : Physics::RaycastAll(root->position() + kUp * 8.f, kDown, 100, Physics::kAllLayers))
        if (GameObject* o = object_of(h); o && o->name() == "Place_flor") on_floor = true;
    if (!on_floor) {
        log_error(
            "Room_customizer: the furniture record \"{}\" places '{}' outside the room; it stays in the save and "
            "is skipped",
            key, fields[3]);
        destroy_immediate(go);
        return nullptr;
    }
    return piece;
}

// Looks straight down from 8 units above the piece, puts it on a support found there and registers
// it with that support; the result tells whether there was one. With height_on_any_hit, used when
// placing, the floor or any other surface sets the height too. Loading and cancelling pass false,
// so without a support the pose stays untouched.
bool Room_customizer::stand_on_support(Room_furniture* piece, bool height_on_any_hit) {
    BoxCollider* body = piece->box_collider.get();
    Vec3 from = body ? body->transform()->transform_point(body->center()) : piece->transform()->position();
    from.y += 8;
    // The piece's own body is out of the way, so the ray finds what it stands on.
    const bool was_on = body && body->enabled();
    if (was_on) body->set_enabled(false);
    RaycastHit hit;
    const bool got = Physics::Raycast(from, kDown, hit);
    if (was_on) body->set_enabled(true);
    if (!got) return false;
    Room_furniture* support =
        hit.collider && object_of(hit)->layer() == kFurnitureLayer ? piece_of(hit.collider.get()) : nullptr;
    // The ray may still meet another collider of the same piece, which must not become its own
    // support.
    if (support == piece) support = nullptr;
    if (!support && !height_on_any_hit) return false;
    Transform* root = piece->transform();
    Transform* frame = root->parent();
    // The hit is in world space while the piece is set in its parent's frame, so the height is
    // converted first.
    const float y = frame ? frame->inverse_transform_point(hit.point).y : hit.point.y;
    const Vec3 local = root->local_position();
    root->set_local_position({local.x, y, local.z});
    if (height_on_any_hit) temp_pos.y = y;
    if (support) support->Add_set_obj(piece);
    return support != nullptr;
}

void Room_customizer::load_family(Family& f) {
    const int n = Prefs::get_int(f.count_key);
    if (n <= 0) return;
    bool holes = false;
    int missing_run = 0;
    for (int i = 0; i < n; ++i) {
        const std::string key = f.record_key + std::to_string(i);
        if (!Prefs::has_key(key)) {
            // A gap shifts the later pieces to lower list positions than their record numbers, so
            // the list has to be written again at the end.
            holes = true;
            if (++missing_run >= kMissingRunLimit) {
                log_error(
                    "Room_customizer: \"{}\" says {} pieces, but no record is found from \"{}{}\" on; the list "
                    "ends there",
                    f.count_key, n, f.record_key, i + 1 - kMissingRunLimit);
                break;
            }
            continue;
        }
        missing_run = 0;
        Room_furniture* piece = load_piece(Memory::Load(key), key);
        // A failed record adds a null piece with its text, which keeps both lists in step with the
        // record numbers.
        f.list.emplace_back(piece);
        f.kept.push_back(piece ? std::string() : Prefs::get_string(key));
        // A small piece is put on its support as soon as it is loaded; the large pieces it may
        // stand on are already there, as LoadAll loads them first.
        if (piece && f.small) stand_on_support(piece, false);
    }
    if (holes) {
        log_error(
            "Room_customizer: the furniture list \"{}\" is missing records; the {} found are saved again in order",
            f.count_key, f.list.size());
        // The new count is the number of records found, so the next load meets no gaps.
        rewrite_family(f);
    }
}

void Room_customizer::LoadAll() {
    if (Prefs::get_int("furniture_count_large") <= 0 && Prefs::get_int("furniture_count_little") <= 0) return;
    Family large = family_of(nullptr);
    load_family(large);
    // The large pieces were only just moved. Their colliders must reach the physics scene before
    // the small ones cast rays at them, or those rays would miss their supports.
    Physics::SyncTransforms();
    Family little{l_room_furniture_little, kept_little_, "furniture_count_little", "furn_lit", true};
    load_family(little);
}

}  // namespace qn
