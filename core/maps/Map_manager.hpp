#pragma once
// The big-map legend: a fixed set of map marks, each with a picture and a toggle. A toggle that is on
// tracks its mark on the minimap's rim and the screen edge; each entry's choice is saved.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Image;
class Radar_target;
class Toggle;

class Map_manager : public Component {
 public:
    static void bind(Binder<Map_manager>& b);

    std::vector<Ref<Radar_target>> ratar_targets;
    std::vector<Ref<Toggle>> toggles;
    std::vector<Ref<Image>> icons;
    std::vector<Localization_module> localization_module;
    Localization_module localization_module2;

    static std::string status_key(int entry) { return "map_status_" + std::to_string(entry); }

    void Start() override;
    void Hide(bool isHide);
    void Take_id_toggle(int id_toggle) { temp_id_toggle = id_toggle; }
    void Change(bool isTrue);
    void Place_in_border(int id_element);
    void UnPlace_in_border(int id_element);

 private:
    // The entry's mark, or none with a log line for an entry that names no mark.
    Radar_target* mark(int entry) const;
    void set_toggle(int entry, bool on) const;
    void place(int id_element, bool tracked);
    int temp_id_toggle = 0;
};

}  // namespace qn
