#pragma once
// Streams a layer of the city's static objects by grid cells around a followed object: cells entering
// a window around it are queued for placing, cells leaving it for parking, and the queues are worked
// off one placing and one parking per tick while they are short. A longer queue (a fast car) is worked
// off faster, by a share of the backlog per tick, so the cells ahead are placed before the car reaches them.
// A record waits in each queue at most once. Free objects wait at a far parking position; the pool
// makes a few spare objects per type ahead of need, one per frame, so placing rarely has to make one.
#include "city/pool/main_pool.hpp"
#include "core/hub/CarLayerLink.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

struct Temp_Transform {
    bool isLoaded = false;
    bool isDelete = false;
    Ref<GameObject> go;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 localScale{1};
    // Waiting in the placing or the parking queue (not scene data).
    bool queued_place = false;
    bool queued_park = false;
    static void bind(RecordBinder<Temp_Transform>& b);
};

struct Temp_map_source {
    std::string target_name;
    std::vector<Temp_Transform> target_transform;
    static void bind(RecordBinder<Temp_map_source>& b);
};

struct Temp_map_sell_source {
    bool isLoad = false;
    std::vector<Temp_map_source> source;
    static void bind(RecordBinder<Temp_map_sell_source>& b);
};

struct Phased_load {
    int id_cell = 0;
    int id_source = 0;
    int id_transform = 0;
    bool operator==(const Phased_load&) const = default;
    static void bind(RecordBinder<Phased_load>& b);
};

struct Temp_map_cell_obj {
    std::string target_name;
    Ref<GameObject> father_target_objects;
    static void bind(RecordBinder<Temp_map_cell_obj>& b);
};

class map_generator : public CarLayerLink {
 public:
    static void bind(Binder<map_generator>& b);

    bool isWorking = true;
    Vec2 cell_count{0};
    Vec2 cell_size{1};
    float min_gen_heigh = 0;
    float max_gen_heigh = 0;
    Color gizmo_color{0, 0, 1, 1};
    Vec3 unused_position{0};
    Ref<GameObject> pre_target;
    std::vector<Temp_map_cell_obj> map_cell_obj;
    std::vector<Temp_map_sell_source> map_source;
    std::vector<Phased_load> load_go;
    std::vector<Phased_load> unload_go;
    float intermediate_time = 0.03f;
    bool isGenerate_in_forward_cells = false;
    bool isDebug_mod = false;
    Ref<GameObject> cell_parent;
    Ref<GameObject> cell_parent_x;
    Ref<GameObject> cell_parent_y;
    std::vector<Ref<GameObject>> points_x, points_x2, points_y, points_y2;
    std::vector<main_pool> pool;

    void Awake() override;
    void Update() override;

    void HideAll(bool _isWorking) override;
    GameObject* Instantiate_obj(const std::string& name);
    int calculated_id_cell(Transform* target) const;

    // Bake commands: they build the baked scene data from hand-placed samples.
    void Generate_grid();
    void Generate_sources();
    void ReGenerate_sources();
    void Recreate_source();

    // Read-only views for tests and tools.
    int current_cell() const { return id_cell; }
    const std::vector<int>& window() const { return old_id_cells; }
    const std::vector<int>& new_window() const { return new_id_cells; }
    GameObject* followed() const { return target.get(); }
    int facing_sector() const { return temp_id_rotation; }
    size_t queued_placings() const { return load_go.size() - load_head_; }
    size_t queued_parkings() const { return unload_go.size() - unload_head_; }

 private:
    int cell_of(Vec3 p) const;
    bool is_cell(int id) const { return id >= 0 && static_cast<size_t>(id) < map_source.size(); }
    void fill_3x3(int id);
    void fill_sector_table(int id);
    void change_window();
    void tick();
    // Queue work for this tick: one record, plus a share of the backlog once the queue is long.
    static size_t tick_quota(size_t backlog);
    static void drop_worked_off(std::vector<Phased_load>& queue, size_t& head);
    void place_next();
    void park_next();
    void make_spare();
    void prepare_pools();
    void mark_queued();
    bool at_parking(const GameObject* go) const;
    GameObject* make_pooled(const std::string& name);
    Temp_Transform* record_of(const Phased_load& r);
    // Which record a pooled object stands for now, so a stale parking leaves a reused object alone.
    void set_owner(const GameObject* go, const Phased_load& r);
    bool owns(const GameObject* go, const Phased_load& r) const;

    Vec2 cell_size_decimal{0};
    Ref<GameObject> target;
    int id_cell = 0;
    int id_cell_old = 0;
    std::vector<int> new_id_cells = std::vector<int>(9, 0);
    std::vector<int> old_id_cells = std::vector<int>(9, 0);
    std::vector<int> temp_id_cells;
    int temp_id_rotation = 0;
    float temp_rotation = 0;
    float t_time = 1;
    // The queues pop from the front by moving a head index, so a warm streamer never allocates.
    size_t load_head_ = 0;
    size_t unload_head_ = 0;
    struct Owner {
        uint32_t gen = 0;
        Phased_load record;
    };
    std::vector<Owner> owners_;  // by object slot
    // Free objects each pool entry had left after its last hand-out; below the reserve, one spare is made
    // at the parking position in a later frame.
    std::vector<int> spare_;
};

}  // namespace qn
