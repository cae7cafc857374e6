#pragma once
// The site's generator: canisters delivered to its stock refill the tank and start it; while it runs it
// burns fuel every rendered frame and powers its concrete mixer ("PowerOn"). Planted on its marker it
// becomes a stock that takes canisters.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class AudioClip;
class AudioSource;
class Concrete_Mixer;
class Image;

class Generator : public Component {
 public:
    static void bind(Binder<Generator>& b);

    bool isWork = false;
    float fuel = 0;
    // Fuel burnt per rendered frame while running.
    float speed = 0.0005f;
    Ref<Image> fuel_line;
    Ref<Image> fuel_Empty;
    Ref<GameObject> plant_place;
    Ref<AudioSource> ASource;
    // 0 starting, 1 running (looped), 2 stopping.
    std::vector<Ref<AudioClip>> clips;
    // 1 from a refill until the generator stops.
    int state = 0;
    Ref<Concrete_Mixer> scr_concrete_mixer;

    void Start() override;
    void Update() override;

    void Refill();
    void Plant_generator();
    void Stop_generator();
    void transform_object(const std::string& text);

 private:
    void power_mixer(bool on);
    void show_fuel_row(bool on);
    void show_empty_icon(bool on);
    void play_clip(int index, bool loop);
};

}  // namespace qn
