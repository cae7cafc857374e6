/*
 * Files still renderers in ground columns and takes them out without a search. insert finds or
 * makes the column, widens its box and writes the column and slot into the renderer; remove relies
 * on those two numbers. cells_ only grows until clear, so the column indices held by renderers
 * stay valid.
 */
#include "platform/render/RenderGrid.hpp"

#include "platform/render/Renderer.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
constexpr size_t kReserved = 32;
constexpr size_t kSpareCells = 512;  // a city 700 m square, in 32 m columns
}  // namespace

RenderGrid::RenderGrid() {
    cells_.reserve(kSpareCells);
    index_.reserve(kSpareCells);
    // Entries are made in a throwaway map and extracted, since a node can later be given its real
    // key and inserted without allocating a new one.
    Index made;
    for (size_t i = 0; i < kSpareCells; ++i) made.try_emplace(static_cast<int64_t>(i), 0);
    spare_entries_.reserve(kSpareCells);
    while (!made.empty()) spare_entries_.push_back(made.extract(made.begin()));
    spare_members_.resize(kSpareCells);
    for (std::vector<Renderer*>& m : spare_members_) m.reserve(kReserved);
}

// Floor, not truncation: at 32 a column, -0.5 goes to column -1 and 31.9 to 0. The clamp keeps
// far-off values within int.
int RenderGrid::coord(float v) {
    const float c = std::floor(v / kCell);
    return static_cast<int>(std::clamp(c, -1e9f, 1e9f));
}

void RenderGrid::insert(Renderer* r, const Bounds& world) {
    const int64_t k = key(coord(world.center.x), coord(world.center.z));
    auto it = index_.find(k);
    if (it == index_.end()) {
        const int cell = static_cast<int>(cells_.size());
        if (!spare_entries_.empty()) {
            Index::node_type entry = std::move(spare_entries_.back());
            spare_entries_.pop_back();
            entry.key() = k;
            entry.mapped() = cell;
            it = index_.insert(std::move(entry)).position;
        } else {
            it = index_.try_emplace(k, cell).first;
        }
        cells_.push_back({world, {}});
        if (!spare_members_.empty()) {
            cells_.back().members = std::move(spare_members_.back());
            spare_members_.pop_back();
        } else {
            // A column's members come one at a time as things stand still: room for a street's worth.
            cells_.back().members.reserve(kReserved);
        }
    }
    Cell& c = cells_[it->second];
    // A column emptied by remove starts its box afresh from the newcomer.
    if (c.members.empty()) {
        c.box = world;
    } else {
        c.box = Bounds::from_min_max(glm::min(c.box.min(), world.min()), glm::max(c.box.max(), world.max()));
    }
    r->grid_cell_ = it->second;
    r->grid_slot_ = static_cast<int>(c.members.size());
    c.members.push_back(r);
    reach_ = std::max({reach_, world.extents().x, world.extents().z});
    ++count_;
}

void RenderGrid::remove(Renderer* r) {
    const int ci = r->grid_cell_;
    if (ci < 0 || ci >= static_cast<int>(cells_.size())) return;
    std::vector<Renderer*>& m = cells_[ci].members;
    const int i = r->grid_slot_;
    if (i < 0 || i >= static_cast<int>(m.size()) || m[i] != r) return;
    // The last member fills the gap, so its slot must be rewritten.
    m[i] = m.back();
    m[i]->grid_slot_ = i;
    m.pop_back();
    r->grid_cell_ = r->grid_slot_ = -1;
    --count_;
}

void RenderGrid::clear() {
    // Reset first, while cells_ still says who is filed.
    for (Cell& c : cells_)
        for (Renderer* r : c.members) r->grid_cell_ = r->grid_slot_ = -1;
    index_.clear();
    cells_.clear();
    count_ = 0;
    reach_ = 0;
}

}  // namespace qn
