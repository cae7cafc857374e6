#pragma once
// A map mark: announces its object to the mark registry on the main camera, then shows, hides and
// removes its icon there by its current position in the registry's list.
#include "core/maps/Radar_Source.hpp"
#include "platform/engine/GameObject.hpp"

namespace qn {

class Radar_target : public Component {
 public:
    static void bind(Binder<Radar_target>& b);

    Radar_Source radar_source;
    bool isAddInStart = false;
    bool isAdded_to_radar = false;
    // 1 tracked on the big-map legend, 0 not.
    int map_status = 0;

    bool is_registered() const { return isAdded_to_radar; }
    int id_radar() const { return radar_source.id_radar; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Add_Remove_Target(bool isAdd);
    void Enable();
    // Hides the icon, then switches the mark's object off.
    void Disable();
    void Disable_non_deactive();
    // The big map opens (true) or closes (false).
    void Hide(bool isHide);

 private:
    void send(const char* message);
    bool isStayInHide = false;
};

}  // namespace qn
