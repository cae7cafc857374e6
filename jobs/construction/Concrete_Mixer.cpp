/*
 * Counts deliveries against limits, turns a full load into a timed batch and puts the buckets out
 * when it is done. A delivery goes from AddObj through AddCount to CompareCount, which moves state
 * on to 2 and 3; Update runs the batch, and ZeroingCount returns to state 1. addObject holds the
 * latest delivery so that it can be handed back when refused. A power cut only pauses the work:
 * counts, state and progress are kept.
 */
#include "jobs/construction/Concrete_Mixer.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/carrying/Pick_up_object.hpp"

#include <string>

namespace qn {

void Concrete_Mixer::bind(Binder<Concrete_Mixer>& b) {
    b.field("isTest", &Concrete_Mixer::isTest);
    b.field("isCanWork", &Concrete_Mixer::isCanWork);
    b.field("isWork", &Concrete_Mixer::isWork);
    b.field("isProcessing", &Concrete_Mixer::isProcessing);
    b.field("rotateTransform", &Concrete_Mixer::rotateTransform);
    b.field("text_counts", &Concrete_Mixer::text_counts);
    b.field("imageProcessing", &Concrete_Mixer::imageProcessing);
    b.field("text_need_energy", &Concrete_Mixer::text_need_energy);
    b.field("counts", &Concrete_Mixer::counts);
    b.field("limits", &Concrete_Mixer::limits);
    b.field("state", &Concrete_Mixer::state);
    b.field("aSource_loop", &Concrete_Mixer::aSource_loop);
    b.field("aClip_loop", &Concrete_Mixer::aClip_loop);
    b.field("aSource", &Concrete_Mixer::aSource);
    b.field("aClip_load", &Concrete_Mixer::aClip_load);
    b.field("percentComplete", &Concrete_Mixer::percentComplete);
    b.field("processingSpeed", &Concrete_Mixer::processingSpeed);
    b.field("parts", &Concrete_Mixer::parts);
    b.field("materials", &Concrete_Mixer::materials);
    b.field("buckets", &Concrete_Mixer::buckets);
    b.field("scr_Obj_stock", &Concrete_Mixer::scr_Obj_stock);
    b.field("addObject", &Concrete_Mixer::addObject);
    b.op("AddObj", &Concrete_Mixer::AddObj);
    b.op("PowerOn", &Concrete_Mixer::PowerOn);
    b.op("ZeroingCount", &Concrete_Mixer::ZeroingCount);
    b.op("AddCount", &Concrete_Mixer::AddCount);
    b.op("ConstructMixer", &Concrete_Mixer::ConstructMixer);
}

void Concrete_Mixer::Start() {
    scr_Obj_stock = get_component<Obj_stock>();
    if (!isCanWork) show_notice(true);
    percentComplete = 0;
    if (AudioSource* s = aSource_loop.get()) {
        s->clip = aClip_loop;
        s->loop = true;
    }
    bucket_places_.clear();
    for (Ref<Transform>& bucket : buckets) {
        Transform* t = bucket.get();
        // An empty bucket entry still gets a place, so that index i means the same bucket in both
        // lists.
        bucket_places_.push_back(t ? BucketPlace{t->parent(), t->local_position(), t->local_rotation()}
                                   : BucketPlace{});
    }
    // Moves state to 1; from here on PowerOn changes the display and not just its flag.
    ZeroingCount();
}

void Concrete_Mixer::show_buckets() {
    for (size_t i = 0; i < buckets.size(); ++i) {
        Transform* t = buckets[i].get();
        if (!t) continue;
        if (i < bucket_places_.size()) {
            const BucketPlace& at = bucket_places_[i];
            // The parent is restored first because the saved position and rotation are relative to
            // it.
            t->set_parent(at.parent.get(), false);
            t->set_local_position(at.position);
            t->set_local_rotation(at.rotation);
        }
        t->game_object()->set_active(true);
    }
}

void Concrete_Mixer::Update() {
    if (Transform* d = rotateTransform.get(); d && isWork) {
        Vec3 e = d->euler_angles_world();
        e.z += 0.4f;
        d->set_euler_angles_world(e);
    }
    if (!isProcessing) return;
    // Per rendered frame by design, like the generator's fuel.
    percentComplete += processingSpeed;
    if (percentComplete >= 1) {
        // The last delivery of a full load is water. ZeroingCount leads to CompareCount with a sum
        // of 0, which would hand that water back to the player, so it has to be forgotten first.
        addObject = nullptr;
        isProcessing = false;
        show_progress(false);
        percentComplete = 0;
        ZeroingCount();
        show_buckets();
    }
    if (Image* i = imageProcessing.get()) i->set_fill_amount(percentComplete);
}

void Concrete_Mixer::AddObj(GameObject* object) {
    // Stored before any test, because AddCount and CompareCount take the object to give back from
    // here.
    addObject = object;
    const Pick_up_object* p = object ? object->get_component<Pick_up_object>() : nullptr;
    if (!p) {
        log_warning("Concrete_Mixer '{}': a delivery that is no carried object; given back", object_name());
        give_back(object);
        return;
    }
    AddCount(static_cast<int>(p->type));
}

// The number of a material is also its index in counts, limits and text_counts. A material already
// at its limit falls through to give_back, as does anything delivered without power.
void Concrete_Mixer::AddCount(int id_Count) {
    if (isCanWork) {
        if (id_Count < 0 || id_Count > kWater) return;
        const size_t i = static_cast<size_t>(id_Count);
        if (counts[i] < limits[i]) {
            // Water brought during state 1 passes the limit test but adds nothing here;
            // CompareCount then hands it back.
            if (id_Count < kDry && state == 1) counts[i] += 1;
            // One delivery of water counts 2, so the default limit of 4 takes two. The limit has
            // to stay even: CompareCount looks for the exact full load, and with a limit of 3 the
            // water would go from 2 to 4 and miss it.
            if (id_Count == kWater && state == 2) counts[i] += 2;
            write_count(id_Count);
            CompareCount();
            if (id_Count == kWater) {
                play_load(1, 1);
            } else {
                play_load(0, 1);
            }
            return;
        }
    }
    give_back(addObject.get());
}

// Derives drum and state from the counts alone, so PowerOn can call it again at any point of a
// load. With the default limits the dry load is 2 + 2 + 3 = 7 and the full load 7 + 4 = 11.
void Concrete_Mixer::CompareCount() {
    int sum = 0;
    for (int c : counts)
        if (c > 0) sum += c;
    if (sum == 0) {
        drum(false);
    } else if (isCanWork) {
        drum(true);
    }
    const GameObject* last = addObject.get();
    const Pick_up_object* p = last ? last->get_component<Pick_up_object>() : nullptr;
    if (sum < dry_total() && p && p->type == Type_pick_Obj::Water) give_back(addObject.get());
    // Each dry count stops at its own limit and water stays at 0 during state 1, so this sum is
    // reached only when all three dry materials are full.
    if (sum == dry_total()) {
        for (const Ref<Text>& t : text_counts) show_row(t.get(), false);
        state = 2;
        if (text_counts.size() > kWater) show_row(text_counts[kWater].get(), true);
    }
    if (sum == dry_total() + limits[kWater]) {
        if (text_counts.size() > kWater) show_row(text_counts[kWater].get(), false);
        // Only the bar is emptied. When power returns in the middle of a batch, percentComplete
        // still holds the progress and the next Update draws it again.
        if (Image* i = imageProcessing.get()) i->set_fill_amount(0);
        isProcessing = true;
        state = 3;
        show_progress(true);
    }
}

void Concrete_Mixer::ZeroingCount() {
    for (int i = 0; i < 4; ++i) {
        counts[static_cast<size_t>(i)] = 0;
        write_count(i);
    }
    state = 1;
    CompareCount();
}

void Concrete_Mixer::PowerOn(bool on) {
    isCanWork = on;
    // State 0 means that Start has not run yet: only the flag is kept, and Start reads it to
    // decide on the power notice.
    if (state == 0) return;
    if (on) {
        show_notice(false);
        show_rows(true);
        if (state == 3) isProcessing = true;
        CompareCount();
    } else {
        drum(false);
        show_notice(true);
        show_rows(false);
        if (state == 3) isProcessing = false;
    }
}

void Concrete_Mixer::ConstructMixer(bool isConstruct) {
    Obj_stock* s = scr_Obj_stock.get();
    if (isConstruct) {
        // Called with the unchanged flag to bring rows, notice and drum into line with the present
        // power.
        PowerOn(isCanWork);
        if (s) s->type = Type_pick_Obj::ConcreteMixer;
        return;
    }
    if (s) {
        s->type = Type_pick_Obj::ConstructionBox;
        if (Text* t = s->text_count.get())
            if (Transform* p = t->transform()->parent(); p && p->parent()) p->parent()->game_object()->set_active(true);
    }
    Material* look = materials.size() > 1 ? materials[1].get() : nullptr;
    for (Ref<MeshRenderer>& r : parts) {
        MeshRenderer* m = r.get();
        if (!m) continue;
        // The material is set before the message goes out, so that a receiver finds the new one in
        // place.
        if (look) m->set_shared_material(look);
        m->game_object()->send_message("RefreshMaterial", Arg(), SendMode::Optional);
    }
    if (Text* t = text_need_energy.get())
        if (Transform* p = t->transform()->parent(); p && p->parent()) p->parent()->game_object()->set_active(false);
}

void Concrete_Mixer::write_count(int id) {
    const size_t i = static_cast<size_t>(id);
    if (i >= text_counts.size()) return;
    if (Text* t = text_counts[i].get()) t->text = std::to_string(counts[i]) + "/" + std::to_string(limits[i]);
}

void Concrete_Mixer::give_back(GameObject* object) {
    // Forgotten once given back: a later power-on must not take the object out of the player's hands.
    if (object == addObject.get()) addObject = nullptr;
    if (!object) return;
    GameObject* cam = game_object()->app().main_camera_object();
    // The object goes under the parent of the main camera, or to no parent when there is no
    // camera, and is then switched on again.
    object->transform()->set_parent(cam ? cam->transform()->parent() : nullptr);
    object->set_active(true);
}

void Concrete_Mixer::show_row(const Text* t, bool on) {
    if (!t) return;
    if (Transform* row = t->transform()->parent()) row->game_object()->set_active(on);
}

// Only the rows of the current state are touched, so power coming back during state 2 shows the
// water counter and not the dry ones.
void Concrete_Mixer::show_rows(bool on) {
    if (state == 1) {
        for (size_t i = 0; i < kDry && i < text_counts.size(); ++i) show_row(text_counts[i].get(), on);
    } else if (state == 2) {
        if (text_counts.size() > kWater) show_row(text_counts[kWater].get(), on);
    } else if (state == 3) {
        show_progress(on);
    }
}

void Concrete_Mixer::show_notice(bool on) { show_row(text_need_energy.get(), on); }

void Concrete_Mixer::show_progress(bool on) {
    if (Image* i = imageProcessing.get())
        if (Transform* row = i->transform()->parent()) row->game_object()->set_active(on);
}

void Concrete_Mixer::play_load(int clip, float volume) {
    AudioSource* s = aSource.get();
    if (!s || clip < 0 || static_cast<size_t>(clip) >= aClip_load.size()) return;
    if (!s->enabled() || !s->game_object()->active_in_hierarchy()) return;
    s->PlayOneShot(aClip_load[static_cast<size_t>(clip)].get(), volume);
}

void Concrete_Mixer::drum(bool on) {
    isWork = on;
    AudioSource* s = aSource_loop.get();
    if (!s) return;
    // CompareCount asks for the drum again on each accepted delivery; the isPlaying test keeps the
    // loop from starting over each time.
    if (!on) {
        s->Stop();
    } else if (!s->isPlaying() && s->enabled() && s->game_object()->active_in_hierarchy()) {
        s->Play();
    }
}

}  // namespace qn
