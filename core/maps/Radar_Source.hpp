#pragma once
// A map mark's record. The mark and the registry share the one record: the registry writes the icon
// and the list position into it, and the mark reads them back from it.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"
#include "platform/math/Math.hpp"

#include <functional>
#include <vector>

namespace qn {

class Sprite;
class Transform;

struct Radar_Source {
    Ref<Transform> target;
    Ref<Sprite> sprite;
    Ref<Transform> radar_icon;
    Vec3 scale{30, 30, 30};
    int sortingOrder = -1;
    int id_radar = 0;

    using Hook = std::function<void(Transform*, bool)>;
    std::vector<Hook> hookIsInBorderChange;

    bool IsInBorder() const { return isInBorder; }
    // Every write reaches the listeners, also when the value stays the same.
    void set_IsInBorder(bool on);
    void AddHook(Hook h) { hookIsInBorderChange.push_back(std::move(h)); }

    static void bind(RecordBinder<Radar_Source>& b);

 private:
    bool isInBorder = false;
};

}  // namespace qn
