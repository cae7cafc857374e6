#pragma once
// The room editor of the player's flat, inside the flat's interior. Out of edit mode it only recreates
// the saved furniture when the interior starts. In edit mode the orbit camera and the HUD's controls give
// way to an editor camera above the room (pan with one finger, turn with two, travel to a room tab), and
// the editor's own panel shows the tabs and their catalogues. A catalogue entry asks for a piece through
// the class-level request fields; the next frame creates it at the camera's pivot. The selected piece is
// dragged over the grid, turned by quarter turns and placed where the downward box cast finds the floor
// (large pieces) or the floor or a set piece (small pieces); placing buys and saves it. A placed piece can
// be selected again to be moved, turned or sold.
//
// Saved furniture: one "/"-joined record per piece under "furn_lar" + i (large) and "furn_lit" + i (small),
// with "furniture_count_large" and "furniture_count_little"; the lists below hold the pieces in record
// order. A record that cannot be loaded keeps its place and its text in the save (its list entry is
// none), so that no later write loses or shifts it.
#include "city/property/Type_apartment_room.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/math/Color.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/render/Ray.hpp"

#include <array>
#include <string>
#include <vector>

namespace qn {

class AudioClip;
class AudioSource;
class Image;
class Material;
class MeshRenderer;
class Room_furniture;
class Room_Sources;
class Text;
class UI_element;
class Warp_Room;

class Room_customizer : public Component {
 public:
    static void bind(Binder<Room_customizer>& b);

    static constexpr const char* kTemplateFolder = "Prefabs/Room_customization/";
    static constexpr const char* kMaterialFolder = "Prefabs/Room_customization/Materials/";
    static constexpr int kFurnitureLayer = 13;
    static constexpr int kObstacleLayer = 21;

    bool isEditMode = false;
    Ref<Transform> panel_editmode;
    Ref<Transform> pos_camera;
    Ref<Warp_Room> scr_Warp_Room;
    Vec2 cell_count{0, 0};
    Vec2 cell_size{1, 1};
    Color gizmo_color{0, 0, 1, 1};
    Vec3 offset{0, 0, 0};
    Ref<GameObject> limites;
    Ref<Material> tar_mat;
    Ref<Transform> panel_butttons;
    Ref<Image> image_apply;
    Ref<Text> text_money_buy;
    int layer_mask_big_appartments = 0;
    int layer_mask_set_obj = 0;
    int layer_mask_selection = 0;
    Ref<AudioSource> aSource;
    std::vector<Ref<AudioClip>> clips;
    int temp_layer_mask = 0;
    int cur_event = 0;
    std::vector<Ref<Transform>> buttons_action;
    std::vector<Ref<Room_Sources>> rooms;
    std::vector<Ref<Room_furniture>> l_room_furniture_large;
    std::vector<Ref<Room_furniture>> l_room_furniture_little;
    Ref<Transform> camera_point_tr;
    Ref<Transform> cam_min;
    Ref<Transform> cam_max;
    Ref<Transform> cell_parent;
    Ref<Transform> cell_parent_x;
    Ref<Transform> cell_parent_y;
    std::vector<Ref<Transform>> points_x;
    std::vector<Ref<Transform>> points_x2;
    std::vector<Ref<Transform>> points_y;
    std::vector<Ref<Transform>> points_y2;

    // The catalogue request and the current tab, shared by all editors (one exists at a time).
    static inline bool isLerp_cam_to_Room = false;
    static inline Vec3 new_pos_cam_room{0, 0, 0};
    static inline std::string load_path;
    static inline bool isloadRes = false;
    static inline int cost = 0;
    static inline std::string load_name_material;
    static inline Ref<Room_Sources> scr_Room_Sources;

    void Start() override;
    void OnDisable() override;
    void Update() override;

    void EditMode();
    void Buton_events(int id_event);
    static void Load_object_from_resources(const std::string& res_path, int t_cost, const std::string& name_material);
    void Get_sources();
    static void Add_Room_Sources(Room_Sources* t_scr);
    void camera_rot();
    static float angleBetweenPoints(Vec2 position1, Vec2 position2);
    void Alignment_circle();
    void Generate_grid();

    void LoadAll();
    void Save_one_furniture(Room_furniture* t_furniture);
    void Save_move(Room_furniture* t_furniture);
    void Unload_one_furniture(Room_furniture* t_furniture);
    std::string Convert_pos_to_string(float t_conv_pos_x, float t_conv_pos_y, float t_conv_pos_z);

    Room_furniture* selected() const;
    bool can_place() const { return isCanPlace; }
    float turn_step() const { return deltaRotation; }

 private:
    struct Family;
    Family family_of(const Room_furniture* piece);
    Room_Sources* room_of(const Room_furniture* piece) const;
    Vec3 pos_in_room(const Room_furniture* piece) const;
    void write_record(Family& f, size_t i, Room_furniture* piece, Vec3 pos);
    void rewrite_family(Family& f);
    void load_family(Family& f);
    Room_furniture* load_piece(const std::vector<std::string>& fields, const std::string& key);
    // Puts a small piece on what lies below it (linking it onto a piece there); true when linked.
    bool stand_on_support(Room_furniture* piece, bool height_on_any_hit);

    void update_free();
    void update_selected();
    void click_selection();
    void take_request();
    void turn_toward_camera();
    void drag();
    void placement_test();
    void test_small(const RaycastHit* hit);
    void test_large(const RaycastHit* hit);
    void set_place(bool allowed);
    void hide_highlight();
    void pulse_overlay();
    void place();
    void cancel();
    void sell();
    void end_selection();
    void play(size_t clip);
    void set_current_tab(Room_Sources* tab);
    bool pointer_ray(Ray& ray) const;
    Vec3 footprint_centre() const;
    void pan_and_turn();
    void pan(Vec2 v);
    void follow_buttons();

    Ref<UI_element> scr_UI_element;
    Ref<Transform> target;
    Vec3 half_box{2.15f, 0.82f, 2.505f};
    Ref<Transform> tar_box_cast;
    Type_apartment_room type_room = Type_apartment_room::none;
    Ref<MeshRenderer> meshRend_box_cast_hit;
    RaycastHit hit_box_cast;
    Vec3 temp_pos{0, 0, 0};
    Vec3 target_pos_old{0, 0, 0};
    Vec3 target_pos_start{0, 0, 0};
    Quat target_rot_start{1, 0, 0, 0};
    Vec3 mouse_pos_old{0, 0, 0};
    bool isCanPlace = false;
    bool isColor_Up = false;
    bool isMoved = false;
    bool isNewObj = false;
    bool isEnable_raycast_place = false;
    bool isCheck_obj_click = false;
    Ref<Room_furniture> scr_Room_furniture;
    Ref<Transform> camera_main_tr;
    std::array<Touch, 2> touches{};
    float deltaRotation = 0;
    float old_rotation = 0;
    Vec3 old_touch_pos{0, 0, 0};
    // The price of the piece being placed, bound when its request was taken: a later request that the
    // editor drops must not change what the player pays.
    int new_piece_cost_ = 0;
    // Per saved record that could not be loaded, its text (kept so rewrites carry it along).
    std::vector<std::string> kept_large_;
    std::vector<std::string> kept_little_;
};

}  // namespace qn
