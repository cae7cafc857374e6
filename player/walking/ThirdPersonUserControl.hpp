#pragma once
// The player's input on foot: reads the keyboard or the on-screen stick, keeps the stamina with its
// sprint and recovery, slows the player down when the energy need is low, and hands a camera-relative
// move to the character each physics step.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class AudioSource;
class Image;
class ThirdPersonCharacter;

class ThirdPersonUserControl : public Component {
 public:
    static void bind(Binder<ThirdPersonUserControl>& b);

    float move_multipler = 1;
    bool isCanInput = true;
    Ref<Image> image_run_line;  // its parent object is the whole bar
    float fatigue_value = 1;
    float fatigue_max_value = 1;
    float run_value = 1;        // above 1: sprinting
    std::vector<Color> colors;  // [0] exhausted, [1] normal
    Ref<AudioSource> aSource_1; // breathing
    Ref<AudioSource> aSource_2; // exhaustion
    Localization_module localization_module;

    // 0 or less: full stamina at the resting speed factor; otherwise adds, capped at the maximum.
    void Restore_fatigue_value(float restore_value);
    // No lower bound: the recovery rule lifts it again.
    void Remove_fatigue_value(float remove_value);
    void Button_Add_Speed();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

    // Read by tests and other components.
    bool is_recovering() const { return isRecover_fatigue; }
    bool is_rested() const { return isShow_energy; }
    bool jump_pending() const { return m_Jump; }
    Vec3 last_move() const { return m_Move; }
    ThirdPersonCharacter* character() const;

 private:
    void update_stamina(float dt);
    void desktop_sprint();
    void update_energy();
    void show_bar(bool on);
    void set_bar_color(size_t index);
    void set_bar_fill();
    void flash_tired_text(float fade_seconds);
    static void stop(const Ref<AudioSource>& s);
    static void start(const Ref<AudioSource>& s);

    Ref<ThirdPersonCharacter> m_Character;
    Ref<Transform> m_Cam;
    Vec3 m_CamForward{0, 0, 1};
    Vec3 m_Move{0, 0, 0};
    bool m_Jump = false;
    bool isRecover_fatigue = false;
    float h = 0;
    float v = 0;
    bool isShow_energy = true;
    bool warned_colors_ = false;
};

}  // namespace qn
