#pragma once
// The aims and needs component on the minimap panel. Every two seconds of game time it ticks the needs,
// reads the aim code that the game's features write into "id_complete_aim", completes the slot that shows
// it (a mood reward) and checks the money goals; it prepares a new aim for a slot after a random delay.
// It also carries the needs gates that jobs and missions call.
#include "core/aims/AIM_source.hpp"
#include "core/aims/Aim.hpp"
#include "core/aims/Aims_type.hpp"
#include "core/mission_panel/Mission_Message.hpp"
#include "core/needs/Dream_manager.hpp"
#include "core/needs/Needs.hpp"
#include "core/timers/Timer_simple.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/GameObject.hpp"

#include <array>
#include <string>
#include <vector>

namespace qn {

class GameUI;

class Objectives_manager : public Component {
 public:
    static void bind(Binder<Objectives_manager>& b);

    // The aim prepared for a slot, placed when its delay has passed.
    struct next_aim {
        int id_array_aim = 0;
        int id_element_aim = 0;
    };

    // A slot that shows no aim.
    static inline const std::string kEmpty = "-2";
    // The mailbox holds nothing.
    static inline const std::string kNothing = "-1";

    Needs needs;
    Dream_manager dream_manager;
    bool isRemoving_needs = true;
    std::vector<Aim> aims;
    std::vector<Aims_type> aim_types;
    std::array<std::string, 3> id_aim{kEmpty, kEmpty, kEmpty};
    static inline std::string id_complete_aim = "-1";
    int cur_aim_disable = 0;
    std::array<AIM_source, 3> aim_sources{};
    Ref<GameObject> panel_congratulation;
    // Advice 0 is the hungry advice, 1 the tired one.
    Mission_Message message_manager;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Subtract v while the need is above the low mark; false, with the tired or hungry advice, when the
    // need is then at or below it. Jobs call them with 0 as a gate.
    bool Remove_energy(float v);
    bool Remove_hungry(float v);
    void Add_energy(float v);
    void Add_hungry(float v);
    void SetNeeds(float v);

    // Fills the empty aim slots.
    void GenerationAims();
    void GenerateAIM(int id_gen_aim);
    void Take_aim(int number_aim, int id_array_aim, int id_element_aim);
    void Complete_aim(int id_aim_compl);

    // The aim code of a type and an element: two digits each ("0105").
    static std::string aim_code(int type, int element);
    // The type and element of a four-digit code; false for anything else.
    static bool parse_aim_code(const std::string& code, int& type, int& element);
    bool aim_pending(int slot) const;

 private:
    const Aim* find_aim(int type, int element) const;
    Routine place_aim(int slot, int delay);
    void clear_slot_widgets(int slot);
    Routine end_enable_effect(int slot);

    bool isAim_disable = false;
    Color color_white_alpha{1, 1, 1, 0};
    Timer_simple timer{2};
    std::array<RoutineHandle, 3> aim_corotines{};
    std::array<next_aim, 3> next_aims{};
    Ref<GameUI> scr_GameUI;
};

}  // namespace qn
