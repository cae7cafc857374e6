#pragma once
// The warehouse job: 5 s after it starts it brings one load out of one of its lifts and draws the
// place in one of its stock areas where the load is to go. While the load rides the forklift's fork
// the place's marker shows; a trigger at the places reports a filled place ("Take_message" "Place"),
// which counts down the free places.
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class Forklift_obj;
class Sprite;
class SpriteRenderer;
class Template;

class Storage_mission : public Component {
 public:
    static void bind(Binder<Storage_mission>& b);

    struct Lift_sources {
        Ref<Animator> anim;
        std::vector<Ref<Transform>> spawn_points;
        Ref<Transform> spawn_point;
        Ref<SpriteRenderer> sprite_color;
        Ref<SpriteRenderer> sprite_number;
        Ref<SpriteRenderer> sprite_arrow;
        static void bind(RecordBinder<Lift_sources>& b);
    };
    struct Stock_place {
        std::vector<int> place_state;
        std::vector<Ref<Transform>> place;
        static void bind(RecordBinder<Stock_place>& b);
    };
    struct Stock {
        std::string name;
        Color color = Color::white();
        Ref<Sprite> sprite;
        std::vector<Stock_place> stock_places;
        static void bind(RecordBinder<Stock>& b);
    };

    std::vector<Lift_sources> lifts;
    std::vector<Stock> stocks;
    int all_free_stock_places = 0;
    Ref<Template> prefab_load;
    Ref<Forklift_obj> temp_object;

    void Start() override;

    void Take_message(const std::string& text);
    void Take_object(Forklift_obj* load);
    void Generate_action();

    // The marker of a load's destination place; none when its numbers name no place.
    GameObject* place_marker(const Forklift_obj& load) const;

    static constexpr float kFirstLoadDelay = 5;

 private:
    Routine first_load();
};

}  // namespace qn
