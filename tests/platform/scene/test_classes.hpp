/*
 * Gives the scene tests their shared types and a ready App. Each component's bind function lists
 * the names that JSON may set, and register_classes makes the types known under the strings used
 * as "type" in the files. ScProbe writes its hooks into the journal as "hook, object name", which
 * lets a test compare whole sequences. SceneFixtureBase joins these parts for each test and
 * empties the journal, which outlives a single test.
 */
#pragma once
// Component classes and asset kinds for the scene loader's tests: a field of every bindable kind and a
// journal of life-cycle hooks.
#include "platform/engine/App.hpp"
#include "platform/engine/Asset.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/Template.hpp"

#include <string>
#include <vector>

namespace qn::scene_test {

// The static in an inline function is one object for the whole program, so hooks and tests see the
// same list whichever source file they are in.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Angry is 2 and no enumerator has the value 1, so a value is not the same as a position in the
// list.
enum class Mood { Calm = 0, Angry = 2 };

struct Price {
    int amount = 0;
    std::string currency;
    static void bind(RecordBinder<Price>& b) { b.field("amount", &Price::amount).field("currency", &Price::currency); }
};

class ScOther : public Component {
 public:
    static void bind(Binder<ScOther>& b) { b.field("value", &ScOther::value); }
    int value = 0;
};

class ScSound : public Asset {
 public:
    float length = 0;
};

// An asset that refers to another asset (a material and its texture, say).
class ScBank : public Asset {
 public:
    // Filled by the ScBank reader in register_classes; this class has no bind function.
    Ref<ScSound> first;
};

class ScProbe : public Component {
 public:
    static void bind(Binder<ScProbe>& b) {
        b.field("count", &ScProbe::count)
            .field("speed", &ScProbe::speed)
            .field("label", &ScProbe::label)
            .field("flag", &ScProbe::flag)
            .field("offset", &ScProbe::offset)
            .field("tint", &ScProbe::tint)
            .field("turn", &ScProbe::turn)
            .field("mood", &ScProbe::mood)
            .field("target", &ScProbe::target)
            .field("other", &ScProbe::other)
            .field("prefab", &ScProbe::prefab)
            .field("sound", &ScProbe::sound)
            .field("numbers", &ScProbe::numbers)
            .field("targets", &ScProbe::targets)
            .field("price", &ScProbe::price)
            .field("prices", &ScProbe::prices)
            .field("on_click", &ScProbe::on_click);
        // Lets an event call Hit by name: an on_click entry with "op": "Hit" and "arg": 2 ends in
        // Hit(2).
        b.op("Hit", &ScProbe::Hit);
    }
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vec3 offset{0, 0, 0};
    Color tint{};
    Quat turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    Ref<GameObject> target;
    Ref<ScOther> other;
    Ref<Template> prefab;
    Ref<ScSound> sound;
    std::vector<int> numbers;
    std::vector<Ref<GameObject>> targets;
    Price price;
    std::vector<Price> prices;
    SceneEvent on_click;

    // These two are not bound, as they record what happened during a run and are not scene data.
    bool target_set_at_awake = false;
    int hits = 0;

    void Awake() override {
        // Must be read here and not later, as it tells whether the reference was already set when
        // Awake ran.
        target_set_at_awake = static_cast<bool>(target);
        journal().push_back("Awake " + game_object()->name());
    }
    void OnEnable() override { journal().push_back("OnEnable " + game_object()->name()); }
    void Start() override { journal().push_back("Start " + game_object()->name()); }
    void OnDestroy() override { journal().push_back("OnDestroy " + game_object()->name()); }
    void Hit(int n) { hits += n; }
};

// A specialised transform, as the UI's rectangles are.
class ScRect : public Transform {
 public:
    static void bind(Binder<ScRect>& b) {
        // Brings in the names bound by Transform, to which this class adds its own width.
        b.inherit<Transform>();
        b.field("width", &ScRect::width);
    }
    float width = 0;
};

// The fixture calls this for each test, so within one run the same names are added repeatedly, and
// the registries have to accept that.
inline void register_classes() {
    register_platform_classes();
    auto& r = ClassRegistry::instance();
    r.add<ScOther>("ScOther");
    r.add<ScProbe>("ScProbe");
    r.add<ScRect>("ScRect");
    AssetKinds::add("ScSound", [](const Json& j, const std::string&) {
        auto s = std::make_unique<ScSound>();
        // Without a "length" the sound keeps its default of 0. A float refers to nothing, so no
        // resolver is passed.
        if (j.contains("length")) Codec<float>::read(s->length, j["length"], nullptr);
        return std::unique_ptr<Asset>(std::move(s));
    });
    AssetKinds::add("ScBank", [](const Json& j, const std::string&) {
        auto b = std::make_unique<ScBank>();
        // A reference to another asset needs the resolver. If "first" is absent, a null Json is
        // read in its place.
        Codec<Ref<ScSound>>::read(b->first, j.value("first", Json()), &Resources::asset_resolver());
        return std::unique_ptr<Asset>(std::move(b));
    });
}

inline std::string fixture_data_dir() { return std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/scene/data"; }

// A fresh App on the fixture data; the settings go back when the test ends.
struct SceneFixtureBase {
    SceneFixtureBase() : app({.seed = 1, .echo_log = false}) {
        register_classes();
        Settings::set_data_dir(fixture_data_dir());
        journal().clear();
        log_capture::clear();
    }
    // The body runs before the members are destroyed, so the settings are already reset when the
    // App goes.
    ~SceneFixtureBase() { Settings::reset(); }
    App app;
};

}  // namespace qn::scene_test
