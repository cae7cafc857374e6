/*
 * Burns fuel frame by frame and keeps sound, gauges and mixer power in step with the tank. Refill
 * starts the generator, Update drains the tank, and Stop_generator ends the run once it is empty.
 * isWork decides whether fuel burns, while state lets Update follow the starting sound with the
 * running loop.
 */
#include "jobs/construction/Generator.hpp"

#include "jobs/construction/Concrete_Mixer.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Image.hpp"

#include <algorithm>

namespace qn {

void Generator::bind(Binder<Generator>& b) {
    b.field("isWork", &Generator::isWork);
    b.field("fuel", &Generator::fuel);
    b.field("speed", &Generator::speed);
    b.field("fuel_line", &Generator::fuel_line);
    b.field("fuel_Empty", &Generator::fuel_Empty);
    b.field("plant_place", &Generator::plant_place);
    b.field("ASource", &Generator::ASource);
    b.field("clips", &Generator::clips);
    b.field("state", &Generator::state);
    b.field("scr_concrete_mixer", &Generator::scr_concrete_mixer);
    b.op("Refill", &Generator::Refill);
    b.op("Plant_generator", &Generator::Plant_generator);
    b.op("Stop_generator", &Generator::Stop_generator);
    b.op("transform_object", &Generator::transform_object);
}

void Generator::Start() {
    show_fuel_row(false);
    show_empty_icon(false);
}

void Generator::Update() {
    if (!isWork) return;
    // The starting clip is not looped, so silence means it has ended and the running loop can take
    // over.
    if (state == 1 && ASource && !ASource->isPlaying()) {
        play_clip(1, true);
    }
    // Per rendered frame by design: the tank burns at the machine's pace, not the clock's.
    fuel -= speed;
    if (fuel_line) fuel_line->set_fill_amount(std::max(fuel, 0.0f));
    if (fuel <= 0) {
        // A tank read below 0 would show less than half after the next canister.
        fuel = 0;
        Stop_generator();
    }
}

void Generator::Refill() {
    // One canister is half a tank, about 1000 frames at the default speed. Anything above full is
    // lost: 0.7 + 0.5 gives 1.
    fuel = std::min(fuel + 0.5f, 1.0f);
    // Tested before isWork is set, so a canister added while running neither repeats the starting
    // sound nor sends PowerOn again.
    if (!isWork) {
        play_clip(0, false);
        state = 1;
        power_mixer(true);
    }
    isWork = true;
    if (fuel_line) fuel_line->set_fill_amount(fuel);
    show_fuel_row(true);
    show_empty_icon(false);
}

// Leaves fuel as it is; Update sets it to 0 before calling.
void Generator::Stop_generator() {
    if (ASource) ASource->Stop();
    play_clip(2, false);
    state = 0;
    isWork = false;
    show_fuel_row(false);
    show_empty_icon(true);
    power_mixer(false);
}

void Generator::Plant_generator() {
    game_object()->set_tag("Stock");
    show_empty_icon(true);
}

void Generator::transform_object(const std::string& /*text*/) {}

void Generator::power_mixer(bool on) {
    if (Concrete_Mixer* m = scr_concrete_mixer.get()) {
        // Sent as a message to the mixer's object, so other components there that answer to
        // PowerOn receive it too.
        m->game_object()->send_message("PowerOn", Arg(on));
    } else {
        log_warning("Generator '{}': no concrete mixer to power", object_name());
    }
}

void Generator::show_fuel_row(bool on) {
    if (Image* i = fuel_line.get())
        if (Transform* row = i->transform()->parent()) row->game_object()->set_active(on);
}

void Generator::show_empty_icon(bool on) {
    if (Image* i = fuel_Empty.get()) i->game_object()->set_active(on);
}

void Generator::play_clip(int index, bool loop) {
    AudioSource* s = ASource.get();
    // An index outside the list or an empty entry means no sound, and whatever was playing goes
    // on.
    if (!s || index < 0 || static_cast<size_t>(index) >= clips.size() || !clips[static_cast<size_t>(index)]) return;
    if (!s->enabled() || !s->game_object()->active_in_hierarchy()) return;
    s->clip = clips[static_cast<size_t>(index)];
    s->loop = loop;
    s->Play();
}

}  // namespace qn
