#pragma once
// The arrest screen, a HUD panel: the game slows down in two steps with a heartbeat and a grey picture,
// holds 8 seconds of real time, then lets the player go on foot at a fixed place with the car parked at
// another, ends the night's mission unpaid, takes a fine and sets the clock to the morning.
#include "platform/engine/Component.hpp"

namespace qn {

class AudioSource;
class GrayscaleEffect;
class Text;
class UI_element;

class Wasted : public Component {
 public:
    static void bind(Binder<Wasted>& b);

    static constexpr float kHoldSeconds = 8;
    static constexpr int kFine = 200;
    static constexpr int kReleaseHour = 9;
    static constexpr int kReleaseMinute = 59;

    bool isMissionFail = false;
    Ref<Text> Text_Wasted;
    Ref<GameObject> GamePlay;
    Ref<Text> text_fade;
    Ref<Transform> posPlayer_after_arrest;
    Ref<Transform> posCar_arrest;
    bool isArrest = false;
    float timer_arrest = 0;
    Ref<UI_element> scr_UI_element;
    Ref<GrayscaleEffect> grayscale;
    Ref<AudioSource> AudioSource_SlowMo;
    Ref<AudioSource> AudioSource_Heart;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Arest();
    void First_Slow();
    void Second_Slow();
    void Check();
    void ExitWasted();

    // The arrest screen of the city's hub (its panel_wasted) starts; logged when there is none.
    static void arrest_now();

 private:
    void find_parts();
    AudioSource* make_source(const char* name);
    void set_gray(bool on);
};

}  // namespace qn
