/*
 * Builds a construction site for tests without a scene file. Creating the fixture registers the
 * classes and empties the log; a test then calls machines() or building(), which wire their
 * objects inside a build block and run one step, so the site has had its first frame. After that
 * the test feeds the stocks with deliver() and advances time with frames(). These calls share one
 * app, and the machine and stock pointers are null until machines() has run.
 */
#pragma once
// A construction site built in code: a generator powering a concrete mixer, each on its own stock, with
// the panels, rows and bars they switch; a building of elements whose formwork pieces each carry one
// point (marker and pile at once), as the city's site has them.
#include "city/register.hpp"
#include "core/register.hpp"
#include "jobs/construction/Build_Element.hpp"
#include "jobs/construction/Build_Home.hpp"
#include "jobs/construction/Concrete_Mixer.hpp"
#include "jobs/construction/Generator.hpp"
#include "jobs/register.hpp"
#include "missions/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/Obj_stock.hpp"
#include "player/carrying/Pick_up_object.hpp"
#include "player/carrying/Plant_place.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qn::test {

struct SiteWorld {
    App app{{.seed = 3, .echo_log = false}};
    GameObject* cam = nullptr;
    Generator* generator = nullptr;
    Concrete_Mixer* mixer = nullptr;
    Obj_stock* mixer_stock = nullptr;
    Obj_stock* generator_stock = nullptr;
    std::unique_ptr<Material> plant_look = std::make_unique<Material>("Plant");
    std::unique_ptr<Material> place_look = std::make_unique<Material>("Place");

    SiteWorld() {
        register_platform_classes();
        register_core_classes();
        register_player_classes();
        register_city_classes();
        register_missions_classes();
        register_jobs_classes();
        // Cleared here so that log checks count lines from this world alone.
        log_capture::clear();
        cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
    }

    GameObject* child(const std::string& name, GameObject* parent, bool active = true) {
        GameObject* o = app.create_object(name, parent ? parent->transform() : nullptr);
        o->set_active(active);
        return o;
    }
    // A text on its row, the row under `panel`.
    Text* row_text(const std::string& name, GameObject* panel) {
        // Panel, row, text: a test that climbs one parent from the text reaches the row that gets
        // switched.
        return child("Text", child(name, panel))->add_component<Text>();
    }

    // A generator and the mixer it powers; both started.
    void machines(bool mixer_powered = false) {
        // The mixer is built first because the generator is given a pointer to it.
        app.begin_build();
        GameObject* m = child("Mixer", nullptr);
        m->set_tag("Stock");
        mixer_stock = m->add_component<Obj_stock>();
        mixer_stock->type = Type_pick_Obj::ConcreteMixer;
        mixer = m->add_component<Concrete_Mixer>();
        // Powers the mixer directly, without a running generator, so a mixer test isn't tied to
        // fuel.
        mixer->isCanWork = mixer_powered;
        GameObject* panel = child("Panel", m);
        // The order is that of the mixer's counts: cement, sand, stone, water. The mixer test
        // checks text 0 against count 0.
        for (const char* n : {"Cement", "Sand", "Stone", "Water"}) mixer->text_counts.emplace_back(row_text(n, panel));
        // The progress row, the notice row and the buckets start hidden, so a test that finds one
        // active knows the machine showed it.
        mixer->imageProcessing = child("Bar", child("Progress", panel, false))->add_component<Image>();
        GameObject* notice = child("Notice", child("Notice_row", panel, false));
        mixer->text_need_energy = notice->add_component<Text>();
        for (int i = 0; i < 3; ++i) mixer->buckets.emplace_back(child("Bucket", m, false)->transform());

        GameObject* g = child("Generator", nullptr);
        generator_stock = g->add_component<Obj_stock>();
        generator_stock->type = Type_pick_Obj::Generator;
        generator = g->add_component<Generator>();
        // A hundredth of a tank per frame: one canister adds 0.5 and lasts 50 frames.
        generator->speed = 0.01f;
        generator->scr_concrete_mixer = mixer;
        GameObject* gpanel = child("Panel", g);
        generator->fuel_line = child("Line", child("Fuel_row", gpanel))->add_component<Image>();
        generator->fuel_Empty = child("Empty", gpanel)->add_component<Image>();
        app.end_build();
        app.step();
    }

    GameObject* carried(Type_pick_Obj kind, const std::string& name = "Load") {
        GameObject* o = app.create_object(name);
        o->add_component<Pick_up_object>()->type = kind;
        return o;
    }
    // What the carrying controller does when the player puts a load into a stock.
    GameObject* deliver(Obj_stock* to, Type_pick_Obj kind) {
        // Returned so that the caller can see what became of the load: inactive when the stock
        // kept it, active when it was given back.
        GameObject* o = carried(kind, std::string(type_pick_obj_name(kind)));
        to->Add_Obj(o);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.step();
    }

    // A building of `elements` elements with `pieces` formwork pieces each.
    Build_Home* building(int elements, int pieces, int concrete_max = 6) {
        app.begin_build();
        GameObject* home = child("Building", nullptr);
        Build_Home* h = home->add_component<Build_Home>();
        for (int e = 0; e < elements; ++e) {
            GameObject* el = child("Element_" + std::to_string(e), home);
            el->add_component<MeshRenderer>()->set_enabled(false);  // the cast body, shown from state 4 on
            Build_Element* be = el->add_component<Build_Element>();
            be->concreteMaxCount = concrete_max;
            be->plant = plant_look.get();
            be->place = place_look.get();
            GameObject* panel = child("Panel", el);
            for (const char* n : {"Formwork", "Concrete", "Unused", "Dismantle"})
                be->texts.emplace_back(row_text(n, panel));
            for (int p = 0; p < pieces; ++p) {
                GameObject* piece = child("Piece_" + std::to_string(p), el);
                be->workforms.emplace_back(piece->add_component<MeshRenderer>());
                // The point must stay the piece's first child, because point() finds it with
                // get_child(0).
                GameObject* point = child("Point", piece);
                point->add_component<Plant_place>()->type = Type_pick_Obj::WorkForm;
                point->add_component<Obj_stock>()->isPickable = true;
            }
            h->scr_Build_Element.emplace_back(be);
        }
        app.end_build();
        app.step();
        return h;
    }
    static GameObject* point(Build_Element* e, int piece) {
        return e->workforms[static_cast<size_t>(piece)]->transform()->get_child(0)->game_object();
    }
    // Climbs `up` parents from the text and reads that object's own switch, not the state of its
    // parents: 0 is the text itself, 1 its row, 2 the panel. `up` must not go past the root.
    static bool active(const Text* t, int up) {
        const Transform* x = t->transform();
        for (int i = 0; i < up; ++i) x = x->parent();
        return x->game_object()->active_self();
    }
};

}  // namespace qn::test
