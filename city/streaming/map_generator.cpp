/*
 * Streams a baked city around a target by moving pooled objects between their places and a parking
 * position. The map is a grid of cells holding placement records by type; Update finds the window
 * of cells around the target, change_window turns a changed window into entries on a placing and a
 * parking queue, and tick works these off a few at a time. Flags in each record say whether it is
 * placed or waiting in a queue, and they must change together with the queues. The bake commands
 * at the end make the grid and the records from authored objects and turn them back.
 */
#include "city/streaming/map_generator.hpp"

#include "city/streaming/Gizmo_map_cells.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"

#include <algorithm>

namespace qn {

namespace {
// Queue work per tick: past this many waiting records, a tick takes one more for each as many again.
constexpr size_t kBacklogShare = 8;
// A tick works off at most this many records of each queue, however long the backlog: a count, not a
// time, so that the city streams the same on every machine.
constexpr size_t kMostPerTick = 32;
// Spare free objects a pooled type keeps ready at the parking position.
constexpr int kSpareObjects = 4;
}  // namespace

void Temp_Transform::bind(RecordBinder<Temp_Transform>& b) {
    b.field("isLoaded", &Temp_Transform::isLoaded);
    b.field("isDelete", &Temp_Transform::isDelete);
    b.field("go", &Temp_Transform::go);
    b.field("position", &Temp_Transform::position);
    b.field("rotation", &Temp_Transform::rotation);
    b.field("localScale", &Temp_Transform::localScale);
}
void Temp_map_source::bind(RecordBinder<Temp_map_source>& b) {
    b.field("target_name", &Temp_map_source::target_name);
    b.field("target_transform", &Temp_map_source::target_transform);
}
void Temp_map_sell_source::bind(RecordBinder<Temp_map_sell_source>& b) {
    b.field("isLoad", &Temp_map_sell_source::isLoad);
    b.field("source", &Temp_map_sell_source::source);
}
void Phased_load::bind(RecordBinder<Phased_load>& b) {
    b.field("id_cell", &Phased_load::id_cell);
    b.field("id_source", &Phased_load::id_source);
    b.field("id_transform", &Phased_load::id_transform);
}
void Temp_map_cell_obj::bind(RecordBinder<Temp_map_cell_obj>& b) {
    b.field("target_name", &Temp_map_cell_obj::target_name);
    b.field("father_target_objects", &Temp_map_cell_obj::father_target_objects);
}

void map_generator::bind(Binder<map_generator>& b) {
    b.field("isWorking", &map_generator::isWorking);
    b.field("cell_count", &map_generator::cell_count);
    b.field("cell_size", &map_generator::cell_size);
    b.field("min_gen_heigh", &map_generator::min_gen_heigh);
    b.field("max_gen_heigh", &map_generator::max_gen_heigh);
    b.field("gizmo_color", &map_generator::gizmo_color);
    b.field("unused_position", &map_generator::unused_position);
    b.field("pre_target", &map_generator::pre_target);
    b.field("map_cell_obj", &map_generator::map_cell_obj);
    b.field("map_source", &map_generator::map_source);
    b.field("load_go", &map_generator::load_go);
    b.field("unload_go", &map_generator::unload_go);
    b.field("intermediate_time", &map_generator::intermediate_time);
    b.field("isGenerate_in_forward_cells", &map_generator::isGenerate_in_forward_cells);
    b.field("isDebug_mod", &map_generator::isDebug_mod);
    b.field("cell_parent", &map_generator::cell_parent);
    b.field("cell_parent_x", &map_generator::cell_parent_x);
    b.field("cell_parent_y", &map_generator::cell_parent_y);
    b.field("points_x", &map_generator::points_x);
    b.field("points_x2", &map_generator::points_x2);
    b.field("points_y", &map_generator::points_y);
    b.field("points_y2", &map_generator::points_y2);
    b.field("pool", &map_generator::pool);
    b.property("id_cell", &map_generator::id_cell);
    b.property("id_cell_old", &map_generator::id_cell_old);
    b.property("temp_id_rotation", &map_generator::temp_id_rotation);
    b.property<int>("queued_placings", [](const map_generator& m) { return static_cast<int>(m.queued_placings()); });
    b.property<int>("queued_parkings", [](const map_generator& m) { return static_cast<int>(m.queued_parkings()); });
    b.op("HideAll", &map_generator::HideAll);
    b.op("Generate_grid", &map_generator::Generate_grid);
    b.op("Generate_sources", &map_generator::Generate_sources);
    b.op("ReGenerate_sources", &map_generator::ReGenerate_sources);
    b.op("Recreate_source", &map_generator::Recreate_source);
}

void map_generator::Awake() {
    // cell_of multiplies by these inverses on each Update, so neither side of a cell may be 0.
    cell_size_decimal = Vec2(1.0f / cell_size.x, 1.0f / cell_size.y);
    if (isGenerate_in_forward_cells) {
        // The facing mode uses six window cells picked from a table of nine. fill_3x3 writes nine
        // window cells, so the mode must not be switched after this.
        new_id_cells.assign(6, 0);
        old_id_cells.assign(6, 0);
        temp_id_cells.assign(9, 0);
    }
    mark_queued();
    // The templates are read now, in the scene's load, rather than by the first placings.
    for (const main_pool& e : pool) Resources::load_template("Prefabs/Map_generator/" + e.inspector_name);
    // Room for the records of a few windows, so the queues do not grow while the game runs.
    size_t fullest = 0;
    for (const Temp_map_sell_source& cell : map_source) {
        size_t n = 0;
        for (const Temp_map_source& type : cell.source) n += type.target_transform.size();
        fullest = std::max(fullest, n);
    }
    // Four windows with every cell as full as the fullest: 6 cells and 50 records make room for
    // 1200 entries.
    load_go.reserve(4 * new_id_cells.size() * fullest);
    unload_go.reserve(4 * new_id_cells.size() * fullest);
    prepare_pools();
}

// Every pooled type gets, while the scene loads, as many objects as any 4 x 4 block of cells holds of
// it (a window and the window one cell over, while the cells left behind wait for parking), and the
// spares: so that streaming in play makes no objects, and a warm frame does not touch the heap.
void map_generator::prepare_pools() {
    const int cx = cut(cell_count.x), cz = cut(cell_count.y);
    // The sums below index cells as z * cx + x, so a map baked for another grid size is left alone
    // and its pools grow in play instead.
    if (cx <= 0 || cz <= 0 || static_cast<size_t>(cx) * static_cast<size_t>(cz) != map_source.size()) return;
    constexpr int kBlock = 4;
    // A table of running sums with an extra row and column of zeros: at(x, z) holds the objects of
    // this type in the cells below x and below z, so the total of a block takes four reads instead
    // of sixteen.
    std::vector<int> sums(static_cast<size_t>((cx + 1) * (cz + 1)));
    auto at = [&](int x, int z) -> int& { return sums[static_cast<size_t>(z * (cx + 1) + x)]; };
    for (size_t e = 0; e < pool.size(); ++e) {
        main_pool& entry = pool[e];
        // A count of 0 marks a type with one shared object, which Instantiate_obj makes when first
        // asked.
        if (entry.count_in_pool == 0) continue;
        std::fill(sums.begin(), sums.end(), 0);
        for (int z = 0; z < cz; ++z) {
            for (int x = 0; x < cx; ++x) {
                int n = 0;
                for (const Temp_map_source& type : map_source[static_cast<size_t>(z * cx + x)].source)
                    if (type.target_name == entry.inspector_name) n += static_cast<int>(type.target_transform.size());
                at(x + 1, z + 1) = n + at(x, z + 1) + at(x + 1, z) - at(x, z);
            }
        }
        int most = 0;
        // A grid narrower than four cells is measured over its full width; the loops would
        // otherwise never run.
        const int bx = std::min(kBlock, cx), bz = std::min(kBlock, cz);
        // (x, z) is the block's far corner. The strips to its left and below are taken off, and
        // the corner they share, taken off twice, is added back.
        for (int z = bz; z <= cz; ++z)
            for (int x = bx; x <= cx; ++x)
                most = std::max(most, at(x, z) - at(x - bx, z) - at(x, z - bz) + at(x - bx, z - bz));
        if (most == 0) continue;
        const size_t want = static_cast<size_t>(most + kSpareObjects);
        // With 26 as the largest block, 30 objects are made and 34 places reserved, so the first
        // four that make_spare adds do not move the list.
        entry.objects.reserve(want + static_cast<size_t>(kSpareObjects));
        while (entry.objects.size() < want) {
            GameObject* go = make_pooled(entry.inspector_name);
            // A missing template would fail again for each further object, so the type is given up
            // here.
            if (!go) break;
            entry.objects.emplace_back(go);
        }
    }
}

// Ids run along x first: with cells of 50 and 20 columns, (130, 220) is in column 2 and row 4, so
// 2 + 4 * 20 = 82. The range is not checked here; users of an id test it with is_cell.
int map_generator::cell_of(Vec3 p) const {
    const float fx = p.x * cell_size_decimal.x;
    const float fz = p.z * cell_size_decimal.y;
    return cut(fx) + cut(fz) * cut(cell_count.x);
}

// The same numbering as cell_of, but from cell_size itself, so that the bake commands do not
// depend on Awake having filled the inverses.
int map_generator::calculated_id_cell(Transform* t) const {
    if (!t) return 0;
    const Vec3 p = t->position();
    return cut(p.x / cell_size.x) + cut(cell_count.x) * cut(p.z / cell_size.y);
}

void map_generator::fill_3x3(int id) {
    const int cx = cut(cell_count.x);
    // The row at higher z comes first: for cell 45 in a grid 20 wide, 64 to 66, then 44 to 46,
    // then 24 to 26. Ids that fall outside the grid are skipped by change_window.
    const int cells[9] = {id + cx - 1, id + cx, id + cx + 1, id - 1, id, id + 1, id - cx - 1, id - cx, id - cx + 1};
    for (int i = 0; i < 9; ++i) new_id_cells[static_cast<size_t>(i)] = cells[i];
}

void map_generator::fill_sector_table(int id) {
    const int cx = cut(cell_count.x);
    // Entries 0 to 7 go round the cell in steps of 45 degrees, from the neighbour at higher z by
    // way of the one at higher x; entry 8 is the cell itself. Update uses its sector number as an
    // index here, so the two orders must agree.
    const int cells[9] = {id + cx, id + cx + 1, id + 1, id - cx + 1, id - cx, id - cx - 1, id - 1, id + cx - 1, id};
    for (int i = 0; i < 9; ++i) temp_id_cells[static_cast<size_t>(i)] = cells[i];
}

void map_generator::Update() {
    if (!isWorking) return;
    const float now = Time::time();
    if (!target) {
        // The target is taken over only after the wait, and the first tick comes one more interval
        // later.
        if (now > t_time) {
            target = pre_target;
            t_time = now + intermediate_time;
        }
        return;
    }
    Transform* t = target->transform();
    const Vec3 p = t->position();
    // Outside the height band everything rests: the window stays as it is and the queues are not
    // worked off either.
    if (p.y < min_gen_heigh || p.y > max_gen_heigh) return;
    id_cell = cell_of(p);

    if (isGenerate_in_forward_cells) {
        // The factor is 1 / 360; dropping the whole turns keeps the angle within one turn, so 725
        // becomes 5.
        float yaw = t->euler_angles_world().y * 0.0027777778f;
        yaw = (yaw - static_cast<float>(cut(yaw))) * 360.0f;
        temp_rotation = yaw;
        // Adding half a sector centres each on its direction, and the factor is 1 / 45: 80 gives
        // 102.5 / 45 = 2.28, sector 2. From 337.5 up the result is 8, which is sector 0 again.
        int s = cut((yaw + 22.5f) * 0.022222223f);
        if (s >= 8) s = 0;
        temp_id_rotation = s;
        // The facing cell is read before the table is refilled, so a change of cell shows a frame late.
        new_id_cells[1] = temp_id_cells[static_cast<size_t>(s)];
        if (id_cell != id_cell_old) fill_sector_table(id_cell);
        if (new_id_cells[1] != old_id_cells[1]) {
            // The added 8 keeps the index from going negative: from sector 0, one step back is 7.
            auto sector = [&](int k) { return temp_id_cells[static_cast<size_t>(((s + k) % 8 + 8) % 8)]; };
            // The window is the target's own cell and the five neighbours from 90 degrees left to
            // 90 degrees right of the facing; the three behind are let go.
            new_id_cells[0] = sector(-1);
            new_id_cells[2] = sector(1);
            new_id_cells[3] = sector(-2);
            new_id_cells[4] = temp_id_cells[8];
            new_id_cells[5] = sector(2);
            if (isDebug_mod) {
                for (int k = -2; k <= 2; ++k) log_info("{}", ((s + k) % 8 + 8) % 8);
            }
            change_window();
            // Copied only after change_window, which finds the cells that left by comparing the
            // two lists.
            old_id_cells = new_id_cells;
        }
    } else if (id_cell != id_cell_old) {
        fill_3x3(id_cell);
        change_window();
        old_id_cells = new_id_cells;
    }
    id_cell_old = id_cell;
    // Spares are made only in frames without queue work, so that making an object does not add to
    // the cost of a tick.
    if (now > t_time) tick();
    else make_spare();
}

// Queues the work for a changed window in two passes, first the cells that left it and then those
// that joined. A cell's isLoad says that it belongs to the window, not that its objects already
// stand.
void map_generator::change_window() {
    for (int old_id : old_id_cells) {
        if (std::find(new_id_cells.begin(), new_id_cells.end(), old_id) != new_id_cells.end()) continue;
        if (!is_cell(old_id)) continue;
        Temp_map_sell_source& cell = map_source[static_cast<size_t>(old_id)];
        for (size_t s = 0; s < cell.source.size(); ++s) {
            auto& records = cell.source[s].target_transform;
            for (size_t k = 0; k < records.size(); ++k) {
                Temp_Transform& rec = records[k];
                // The queued flag keeps a record from entering the parking queue twice when its
                // cell leaves, returns and leaves again before its turn.
                if (rec.isLoaded && !rec.queued_park) {
                    unload_go.push_back({old_id, static_cast<int>(s), static_cast<int>(k)});
                    rec.queued_park = true;
                }
                // Set on records that are not placed yet as well: place_next then spends one step
                // clearing it before it places them.
                rec.isDelete = true;
            }
        }
        cell.isLoad = false;
    }
    for (int new_id : new_id_cells) {
        if (!is_cell(new_id)) continue;
        Temp_map_sell_source& cell = map_source[static_cast<size_t>(new_id)];
        // Cells that stayed in the window were queued when they joined it.
        if (cell.isLoad) continue;
        for (size_t s = 0; s < cell.source.size(); ++s) {
            auto& records = cell.source[s].target_transform;
            for (size_t k = 0; k < records.size(); ++k) {
                Temp_Transform& rec = records[k];
                // The object still stands and waits for parking. Its queue entry remains, and
                // park_next passes over it because the cell is in the window again.
                if (rec.isLoaded) {
                    rec.isDelete = false;
                } else if (!rec.queued_place) {
                    // A record still waiting from an earlier visit keeps its old place in the
                    // queue.
                    load_go.push_back({new_id, static_cast<int>(s), static_cast<int>(k)});
                    rec.queued_place = true;
                }
            }
        }
        cell.isLoad = true;
    }
}

// Checks all three indexes, so an entry that no longer fits the map gives null instead of a read
// outside the lists. The pointer holds only until the records are baked or cleared again.
Temp_Transform* map_generator::record_of(const Phased_load& r) {
    if (!is_cell(r.id_cell)) return nullptr;
    auto& cell = map_source[static_cast<size_t>(r.id_cell)];
    if (r.id_source < 0 || static_cast<size_t>(r.id_source) >= cell.source.size()) return nullptr;
    auto& recs = cell.source[static_cast<size_t>(r.id_source)].target_transform;
    if (r.id_transform < 0 || static_cast<size_t>(r.id_transform) >= recs.size()) return nullptr;
    return &recs[static_cast<size_t>(r.id_transform)];
}

// Notes which record an object was last placed for, at the object's engine slot. The generation is
// kept with it, so a later object in the same slot does not inherit the entry.
void map_generator::set_owner(const GameObject* go, const Phased_load& r) {
    const size_t slot = go->slot_index();
    // Growing by 1024 beyond the slot keeps this from reallocating for each new object.
    if (owners_.size() <= slot) owners_.resize(slot + 1024);
    owners_[slot] = {go->slot_generation(), r};
}

// A record keeps its reference after its object has moved on. When a shared object goes from
// record A to record B, this is false for A, so clearing A does not take the object away from B.
bool map_generator::owns(const GameObject* go, const Phased_load& r) const {
    const size_t slot = go->slot_index();
    return slot < owners_.size() && owners_[slot].gen == go->slot_generation() && owners_[slot].record == r;
}

// An empty queue still gets 1. A backlog of 20 gives 3, one of 100 gives 13, and from 248 on the
// limit of 32 holds.
size_t map_generator::tick_quota(size_t backlog) { return std::min(1 + backlog / kBacklogShare, kMostPerTick); }

// A queue that never runs dry (a long drive) still keeps to its storage: once the records worked off
// are half of it, they go.
void map_generator::drop_worked_off(std::vector<Phased_load>& queue, size_t& head) {
    if (head >= queue.size()) {
        queue.clear();
        head = 0;
    } else if (head >= 64 && head * 2 >= queue.size()) {
        // Erasing shifts the rest forward, and the minimum of 64 keeps short queues from doing so
        // all the time. With 64 of 100 worked off, 36 entries move.
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

// A record queued from scene data (a saved queue) counts as waiting.
void map_generator::mark_queued() {
    for (const Phased_load& r : load_go)
        if (Temp_Transform* rec = record_of(r)) rec->queued_place = true;
    for (const Phased_load& r : unload_go)
        if (Temp_Transform* rec = record_of(r)) rec->queued_park = true;
}

// One placing step: places the head record, or only clears its delete-pending flag (the record is
// placed at the next step). A record whose object already stands in the world (queued twice) is dropped, so no object is left
// standing that nothing will park.
void map_generator::place_next() {
    while (load_head_ < load_go.size()) {
        const Phased_load r = load_go[load_head_];
        Temp_Transform* rec = record_of(r);
        // Entries dropped here do not use up the step; the loop goes on to the next one.
        if (!rec || rec->isLoaded) {
            if (rec) rec->queued_place = false;
            ++load_head_;
            continue;
        }
        if (rec->isDelete) {
            rec->isDelete = false;  // placed at the next step
            return;
        }
        const std::string& type = map_source[static_cast<size_t>(r.id_cell)].source[static_cast<size_t>(r.id_source)].target_name;
        GameObject* go = Instantiate_obj(type);
        ++load_head_;
        rec->queued_place = false;
        if (!go) return;  // logged by the pool; the record is dropped so the queue moves on
        Transform* t = go->transform();
        // Leaving the parking position is also what marks the object as taken, since the pool
        // knows free objects by where they stand.
        t->set_position(rec->position);
        t->set_rotation(rec->rotation);
        t->set_local_scale(rec->localScale);
        rec->go = go;
        rec->isLoaded = true;
        // Must follow every placing: without it owns would be false and the object would never be
        // parked.
        set_owner(go, r);
        // Its cell left the window while the record waited: it is placed all the same, and parked in
        // turn, so that objects of cells passed by do not stay standing for good.
        if (!map_source[static_cast<size_t>(r.id_cell)].isLoad && !rec->queued_park) {
            unload_go.push_back(r);
            rec->queued_park = true;
            rec->isDelete = true;
        }
        return;
    }
}

// One parking. An object that went to another record since (a switch parked it) stays where it is, and
// a record whose cell came back into the window while it waited stays placed: its cell counts as placed.
void map_generator::park_next() {
    if (unload_head_ >= unload_go.size()) return;
    // The head moves on before any check, so an entry that fits no record cannot block the queue.
    const Phased_load r = unload_go[unload_head_++];
    if (Temp_Transform* rec = record_of(r)) {
        // The pending flag is cleared although the object stays, so that the record can be queued
        // again when its cell next leaves.
        if (rec->isLoaded && map_source[static_cast<size_t>(r.id_cell)].isLoad) {
            rec->queued_park = false;
            return;
        }
        GameObject* go = rec->go.get();
        // Only the record that owns the object may move it; the flags below are reset either way,
        // so the record is free to be placed again.
        if (rec->isLoaded && go && owns(go, r)) go->transform()->set_position(unused_position);
        rec->isDelete = false;
        rec->isLoaded = false;
        rec->queued_park = false;
    }
}

void map_generator::tick() {
    // Both shares are fixed before the work starts, so parkings that place_next adds during this
    // tick do not enlarge it.
    const size_t places = tick_quota(queued_placings());
    const size_t parks = tick_quota(queued_parkings());
    // Placings and parkings take turns, so that objects are freed while others are being asked
    // for.
    for (size_t i = 0; i < std::max(places, parks); ++i) {
        if (i < places) place_next();
        if (i < parks) park_next();
        if (load_head_ >= load_go.size() && unload_head_ >= unload_go.size()) break;
    }
    drop_worked_off(load_go, load_head_);
    drop_worked_off(unload_go, unload_head_);
    t_time = Time::time() + intermediate_time;
}

// Parks the objects of the last window at once, without the queues. Entries already queued stay
// there and are sorted out by the flags if streaming goes on.
void map_generator::HideAll(bool _isWorking) {
    isWorking = _isWorking;
    for (int id : old_id_cells) {
        if (!is_cell(id)) continue;
        Temp_map_sell_source& cell = map_source[static_cast<size_t>(id)];
        for (size_t s = 0; s < cell.source.size(); ++s) {
            auto& records = cell.source[s].target_transform;
            for (size_t k = 0; k < records.size(); ++k) {
                Temp_Transform& rec = records[k];
                if (rec.isLoaded) {
                    GameObject* go = rec.go.get();
                    if (go && owns(go, {id, static_cast<int>(s), static_cast<int>(k)}))
                        go->transform()->set_position(unused_position);
                    rec.isLoaded = false;
                    rec.isDelete = false;
                }
            }
            for (Temp_Transform& rec : records) rec.isDelete = true;
        }
        cell.isLoad = false;
    }
    // No cell of the grid has the id -1, so the next Update sees a change of cell; the 3 x 3 mode
    // then queues its whole window again.
    if (isWorking) id_cell_old = -1;
}

// Free means standing within 0.00001 units of the parking position; there is no other mark.
// Nothing else may therefore be left there, and a parked object must not be moved by other code.
bool map_generator::at_parking(const GameObject* go) const {
    return sqr_magnitude(go->transform()->position() - unused_position) < 1e-10f;
}

// A new object starts at the parking position and so counts as free at once. A missing template
// gives null.
GameObject* map_generator::make_pooled(const std::string& name) {
    Template* t = Resources::load_template("Prefabs/Map_generator/" + name);
    if (!t) return nullptr;
    return instantiate(t, unused_position, identity_quat(), nullptr);
}

// Hands out a free object of a type, or makes one when none is free, and counts the spares left
// for make_spare. Null means that the type has no pool entry or no template.
GameObject* map_generator::Instantiate_obj(const std::string& name) {
    size_t index = pool.size();
    for (size_t i = 0; i < pool.size(); ++i) {
        if (pool[i].inspector_name == name) {
            index = i;
            break;
        }
    }
    if (index == pool.size()) {
        log_error("Please enter pool for this object '{}' in {}/Pool scr/pool", name, object_name());
        return nullptr;
    }
    main_pool* entry = &pool[index];
    // The type has a single object that all its records share; each placing moves it on from the
    // last place.
    if (entry->count_in_pool == 0) {
        if (entry->objects.empty() || !entry->objects[0]) {
            GameObject* go = make_pooled(name);
            if (!go) return nullptr;
            if (entry->objects.empty()) entry->objects.emplace_back(go);
            else entry->objects[0] = go;
        }
        return entry->objects[0].get();
    }
    // The counts start full, so make_spare does nothing for a type until its list has been gone
    // through once.
    if (spare_.size() < pool.size()) spare_.resize(pool.size(), kSpareObjects);
    GameObject* found = nullptr;
    int spare = 0;
    for (Ref<GameObject>& slot : entry->objects) {
        if (found) {
            // Past the one handed out only free objects are counted, up to the reserve.
            if (slot && at_parking(slot.get()) && ++spare >= kSpareObjects) break;
            continue;
        }
        // The slot's object has been destroyed elsewhere; a new one takes its place in the list.
        if (!slot) {
            GameObject* fresh = make_pooled(name);
            if (!fresh) return nullptr;
            slot = fresh;
        }
        if (at_parking(slot.get())) found = slot.get();
    }
    // The object handed out is not counted. If none was free the count is 0, and make_spare adds
    // up to four over the next free frames.
    spare_[index] = spare;
    if (found) {
        // Taken off the parking position at once, so that the next request does not find the same
        // object.
        found->transform()->set_position(Vec3(0));
        return found;
    }
    // Unlike one found in the list, this object is still at the parking position when returned, so
    // the caller must place it before asking again.
    GameObject* grown = make_pooled(name);
    if (grown) entry->objects.emplace_back(grown);
    return grown;
}

// At most one per frame, for the first pooled type short of spares.
void map_generator::make_spare() {
    for (size_t i = 0; i < spare_.size() && i < pool.size(); ++i) {
        if (spare_[i] >= kSpareObjects || pool[i].count_in_pool == 0) continue;
        if (GameObject* go = make_pooled(pool[i].inspector_name)) pool[i].objects.emplace_back(go);
        ++spare_[i];  // a template that yields nothing is not tried again and again
        return;
    }
}

// --- bake commands ---------------------------------------------------------------------------------

void map_generator::Recreate_source() {
    // Leaves every cell without records. Generate_sources only adds to the cells made here, so
    // this comes before a bake from scratch or after a change of grid size.
    const int n = cut(cell_count.x * cell_count.y);
    map_source.assign(static_cast<size_t>(std::max(n, 0)), Temp_map_sell_source{});
}

void map_generator::Generate_grid() {
    App& app = game_object()->app();
    // The old lines hang under this parent, so they go with it before new ones are made.
    if (cell_parent) app.destroy_immediate(cell_parent.get());
    GameObject* parent = app.create_object("cell_parent", transform());
    parent->add_component<Gizmo_map_cells>()->gizmo_color = gizmo_color;
    GameObject* px = app.create_object("cell_parent_x", parent->transform());
    GameObject* py = app.create_object("cell_parent_y", parent->transform());
    cell_parent = parent;
    cell_parent_x = px;
    cell_parent_y = py;
    points_x.clear();
    points_x2.clear();
    points_y.clear();
    points_y2.clear();
    // Each line is a pair of points, one at z 0 and one at the far side of the grid. With 20
    // columns of 50 the lines stand at x 0 to 950.
    for (int i = 0; static_cast<float>(i) < cell_count.x; ++i) {
        GameObject* a = app.create_object(std::to_string(i), px->transform());
        a->transform()->set_position({i * cell_size.x, 0, 0});
        GameObject* b = app.create_object(std::to_string(i) + "_z", px->transform());
        b->transform()->set_position({i * cell_size.x, 0, cell_size.y * cell_count.y});
        points_x.emplace_back(a);
        points_x2.emplace_back(b);
    }
    for (int j = 0; static_cast<float>(j) < cell_count.y; ++j) {
        GameObject* a = app.create_object(std::to_string(j), py->transform());
        a->transform()->set_position({0, 0, j * cell_size.y});
        GameObject* b = app.create_object(std::to_string(j) + "_z", py->transform());
        b->transform()->set_position({cell_size.x * cell_count.x, 0, j * cell_size.y});
        points_y.emplace_back(a);
        points_y2.emplace_back(b);
    }
}

void map_generator::Generate_sources() {
    App& app = game_object()->app();
    for (const Temp_map_cell_obj& authoring : map_cell_obj) {
        GameObject* father = authoring.father_target_objects.get();
        if (!father) continue;
        for (Transform* child : father->transform()->children()) {
            const int id = calculated_id_cell(child);
            log_info("id_cell = {}", id);
            if (!is_cell(id)) {
                log_error("'{}' at {} {} lies outside the grid (cell {}); not baked", child->object_name(),
                          child->position().x, child->position().z, id);
                continue;
            }
            auto& cell = map_source[static_cast<size_t>(id)];
            Temp_map_source* type = nullptr;
            // Records are grouped by type within a cell, so the name is looked up before a new
            // group is added.
            for (Temp_map_source& s : cell.source)
                if (s.target_name == authoring.target_name) type = &s;
            if (!type) {
                cell.source.push_back({authoring.target_name, {}});
                type = &cell.source.back();
            }
            Temp_Transform rec;
            rec.position = child->position();
            rec.rotation = child->rotation();
            // The scale is taken in world terms because the parent is destroyed below, and the
            // pooled object is later placed without it.
            rec.localScale = child->lossy_scale();
            type->target_transform.push_back(rec);
        }
        // The authored objects are used up by the bake; ReGenerate_sources makes them again from
        // the records.
        app.destroy_immediate(father);
    }
    pool.clear();
    for (const Temp_map_cell_obj& authoring : map_cell_obj) {
        main_pool e;
        e.inspector_name = authoring.target_name;
        // Any count but 0 makes the type pooled with as many objects as needed; 0 would leave it a
        // single shared one.
        e.count_in_pool = 1;
        pool.push_back(std::move(e));
    }
}

// The bake in reverse: each record becomes an object again under a parent for its type, ready to
// be edited and baked anew. Types without an entry in map_cell_obj are passed over.
void map_generator::ReGenerate_sources() {
    App& app = game_object()->app();
    for (auto& cell : map_source) {
        for (auto& type : cell.source) {
            if (type.target_name.empty()) continue;
            Temp_map_cell_obj* authoring = nullptr;
            for (auto& a : map_cell_obj)
                if (a.target_name == type.target_name) authoring = &a;
            if (!authoring) continue;
            if (!authoring->father_target_objects)
                authoring->father_target_objects = app.create_object("Father_" + type.target_name, transform());
            for (const Temp_Transform& rec : type.target_transform) {
                GameObject* go = Instantiate_obj(type.target_name);
                if (!go) continue;
                go->transform()->set_parent(authoring->father_target_objects->transform());
                go->transform()->set_position(rec.position);
                go->transform()->set_rotation(rec.rotation);
                go->transform()->set_local_scale(rec.localScale);
                go->set_name(type.target_name);
            }
        }
    }
    // The pool lets go of the objects without destroying them, as they now belong to the authored
    // parents.
    for (main_pool& e : pool) e.objects.clear();
    // The records go as well, or the next bake would add each object a second time.
    Recreate_source();
}

}  // namespace qn
