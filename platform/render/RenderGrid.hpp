#pragma once
// Renderers that stand still, filed in columns of the ground by the centre of their world box, so that
// a view looks only at the columns it reaches. A column's box holds every box filed in it (it grows and
// never shrinks until the grid is emptied).
#include "platform/render/Bounds.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qn {

class Renderer;

class RenderGrid {
 public:
    static constexpr float kCell = 32;  // metres a side

    RenderGrid();

    void insert(Renderer* r, const Bounds& world);
    void remove(Renderer* r);
    void clear();
    size_t size() const { return count_; }

    // Calls f(column box, its renderers) for each filed column that meets `area` across the ground.
    template <class F>
    void visit(const Bounds& area, F&& f) const {
        if (count_ == 0) return;
        const Vec3 lo = area.min(), hi = area.max();
        // The filing goes by centres: a column's boxes reach out by at most half the largest one filed.
        const int x0 = coord(lo.x - reach_), x1 = coord(hi.x + reach_);
        const int z0 = coord(lo.z - reach_), z1 = coord(hi.z + reach_);
        if (static_cast<int64_t>(x1 - x0 + 1) * (z1 - z0 + 1) > static_cast<int64_t>(cells_.size())) {
            for (const Cell& c : cells_)
                if (!c.members.empty() && c.box.intersects(area)) f(c.box, c.members);
            return;
        }
        for (int x = x0; x <= x1; ++x)
            for (int z = z0; z <= z1; ++z) {
                auto it = index_.find(key(x, z));
                if (it == index_.end()) continue;
                const Cell& c = cells_[it->second];
                if (!c.members.empty() && c.box.intersects(area)) f(c.box, c.members);
            }
    }

 private:
    struct Cell {
        Bounds box;
        std::vector<Renderer*> members;
    };
    static int coord(float v);
    static int64_t key(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }

    using Index = std::unordered_map<int64_t, int>;
    Index index_;
    std::vector<Cell> cells_;
    // Columns made up front (their index entries and member lists): things coming to rest on new
    // ground in a running city file into one of these rather than touching the heap.
    std::vector<Index::node_type> spare_entries_;
    std::vector<std::vector<Renderer*>> spare_members_;
    size_t count_ = 0;
    float reach_ = 0;  // half the widest box filed so far, across the ground
};

}  // namespace qn
