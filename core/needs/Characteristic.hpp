#pragma once
// The body values (muscles, fat) on the main camera: stored floats that decay step by step over game
// time and that training or eating raise, with a small popup of two bars whenever one changes. A value
// that has left the band between 0.1 and 1 no longer changes.
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Image;
class Text;

class Characteristic : public Component {
 public:
    static void bind(Binder<Characteristic>& b);

    struct GYM_characteristic {
        std::string name;
        std::string key_localization;
        float removed_time = 0;  // game seconds between decay steps; 0 or less: no decay
        float remove_value = 0;
        float time_value = 0;
        std::string pprefs_key;  // empty: neither stored nor changed

        static void bind(RecordBinder<GYM_characteristic>& b);
    };

    Ref<GameObject> disable_obj;
    Ref<Image> line_new;
    Ref<Image> line_old;
    Ref<Text> text_name;
    std::vector<Color> colors;  // [0] the lower bar, [1] the part gained, [2] the part lost
    std::vector<GYM_characteristic> gym_characteristics;

    void Start() override;
    void Update() override;

    void Show(float old_value, float new_value, int id);
    void Refresh_timers();
    void Add_Characteristic(int id, float amount);

 private:
    // Values strictly inside (0.1, 1) still change.
    static bool in_band(float v) { return v > 0.1f && v < 1.0f; }
    Color color_at(size_t i) const;

    float disable_time = 0;
};

}  // namespace qn
