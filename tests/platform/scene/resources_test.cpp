/*
 * Tests finding assets by path, unloading the unused ones and registering assets built in code,
 * against the fixture data folder. Each test takes a fresh App from the shared fixture and watches
 * assets through Ref handles, which turn false once their asset is gone, while captured log lines
 * show what was reported. A local Ref does not keep an asset loaded; references held by live
 * objects do, and so do a live instance of a template and adding an asset by hand. The tests
 * therefore set up holders, call the unload and look at which handles still hold.
 */
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/SceneManager.hpp"
#include "tests/platform/scene/test_classes.hpp"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::scene_test;

namespace {

// SceneFixtureBase is the first base, so the App is built before the gtest part and destroyed
// after it.
struct SceneResources : SceneFixtureBase, ::testing::Test {};

// Assets held only deep inside a component: in records, lists of records, a record in a record, and a
// property.
struct Jingle {
    Ref<ScSound> sound;
    std::vector<Ref<ScSound>> more;
    static void bind(RecordBinder<Jingle>& b) { b.field("sound", &Jingle::sound).field("more", &Jingle::more); }
};
struct Show {
    int length = 0;
    Jingle opening;
    static void bind(RecordBinder<Show>& b) { b.field("length", &Show::length).field("opening", &Show::opening); }
};
class ScPlaylist : public Component {
 public:
    static void bind(Binder<ScPlaylist>& b) {
        b.field("jingles", &ScPlaylist::jingles)
            .field("show", &ScPlaylist::show)
            .property("current", &ScPlaylist::current);
    }
    std::vector<Jingle> jingles;
    Show show;
    // Not bound as a field. The getter below, bound as the property "current", is what exposes it.
    Ref<Asset> playing;
    Ref<Asset> current() const { return playing; }
};

TEST_F(SceneResources, LoadsByPathOnceAndReportsWhatIsMissingOrWrong) {
    auto* horn = Resources::load<ScSound>("Sounds/Horn");
    ASSERT_TRUE(horn);
    EXPECT_EQ(horn->name, "Horn");
    EXPECT_EQ(horn->path, "Sounds/Horn");
    EXPECT_FLOAT_EQ(horn->length, 1.5f);
    EXPECT_EQ(Resources::load<ScSound>("/Sounds/Horn.json"), horn);  // cached, whatever the spelling
    EXPECT_EQ(Resources::load_asset("Sounds/Horn"), horn);

    struct Case {
        const char* path;
        const char* log;
    };
    const std::vector<Case> cases = {
        {"Sounds/UI/Gone", "no asset at 'Sounds/UI/Gone'"},
        {"Sounds/Strange", "Strange.json: unknown asset type 'NoSuchKind'"},
        {"Prefabs/Broken", "Broken.json: broken JSON"},
        {"../scenes/Menu", "bad asset path '../scenes/Menu'"},
        {"", "empty asset path"},
    };
    // The log is cleared for each case and the line counted, so an error reported twice fails just
    // as one that is missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log_capture::clear();
        EXPECT_EQ(Resources::load_asset(c.path), nullptr);
        EXPECT_EQ(log_capture::count(c.log), 1);
    }
    log_capture::clear();
    // Horn is already cached as an ScSound, so asking for a Template yields null and a log line
    // instead of a wrongly typed pointer.
    EXPECT_EQ(Resources::load<Template>("Sounds/Horn"), nullptr);
    EXPECT_TRUE(log_capture::contains("'Sounds/Horn' is not of the kind asked for"));

    // A folder, sub-folders included, in path order; broken files are skipped.
    std::vector<ScSound*> sounds = Resources::load_all<ScSound>("Sounds");
    // Two, because Strange.json in the same folder has an unknown type and drops out. Bell sorts
    // before Horn, and Horn is the object cached above, not a second copy.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]->name, "Bell");
    EXPECT_EQ(sounds[1], horn);
}

TEST_F(SceneResources, UnloadKeepsWhatLiveObjectsStillUse) {
    ASSERT_TRUE(SceneManager::load_scene_json_now(R"({"objects": [
      {"name": "Radio", "active": false, "components": [{"type": "ScProbe", "fields": {"sound": {"asset": "Sounds/Bell"}}}]}
    ]})", "radio.json"));
    Ref<Asset> bell = Resources::load_asset("Sounds/Bell");
    Ref<Asset> horn = Resources::load_asset("Sounds/Horn");           // loaded, held by nothing
    Ref<Asset> bank = Resources::load_asset("Banks/Street");          // holds Horn through its own field
    Ref<Template> car = Resources::load_template("Prefabs/Car");      // its instance below holds it
    Ref<Template> loop = Resources::load_template("Prefabs/Loop");
    auto fake = std::make_unique<ScSound>();
    // The asset itself is moved into Resources; `added` only watches it.
    Ref<Asset> added = Resources::add("Sounds/Fake", std::move(fake));
    GameObject* instance = instantiate(car.get());
    ASSERT_TRUE(bell && horn && bank && car && loop && added && instance);
    // The car's own probe refers to Horn as well; drop that so that only the bank keeps it.
    instance->get_component<ScProbe>()->sound.reset();

    Resources::unload_unused_assets();
    EXPECT_TRUE(bell);   // a field of a component of an inactive object
    EXPECT_TRUE(car);    // a live instance
    EXPECT_TRUE(added);  // put in by hand
    EXPECT_FALSE(bank);
    EXPECT_FALSE(horn);  // went with the bank
    EXPECT_FALSE(loop);
    EXPECT_FALSE(Resources::is_loaded("Prefabs/Loop"));
    // The three are Banks/Street, Sounds/Horn and Prefabs/Loop. Horn counts although the bank
    // refers to it, since a holder that is itself unused keeps nothing.
    EXPECT_TRUE(log_capture::contains("Resources: unloaded 3 unused assets"));

    // Kept while the bank is: the loader's own load counts.
    bank = Resources::load_asset("Banks/Street");
    horn = Resources::load_asset("Sounds/Horn");
    app.destroy(instance);
    // The step lets the destroy finish before the unload looks for instances of the car.
    app.step();
    Resources::unload_unused_assets();
    EXPECT_FALSE(car);  // its last instance went
    EXPECT_FALSE(bank);
    EXPECT_FALSE(horn);
    bank = Resources::load_asset("Banks/Street");
    ASSERT_TRUE(bank);
    auto* probe = app.find_by_path("/Radio")->get_component<ScProbe>();
    // The probe takes Horn straight from the bank. Horn then has a live holder while the bank has
    // none, so the bank goes and its sound stays.
    probe->sound = static_cast<ScBank*>(bank.get())->first.get();
    Resources::unload_unused_assets();
    EXPECT_TRUE(Resources::is_loaded("Sounds/Horn"));
    EXPECT_FALSE(Resources::is_loaded("Banks/Street"));
    horn = Resources::load_asset("Sounds/Horn");
    // Getting the same object back shows that the survivor also stayed in the cache and was not
    // read a second time.
    EXPECT_EQ(probe->sound.get(), horn.get());

    // A fresh asset is read again from its file after unloading.
    probe->sound.reset();
    Resources::unload_unused_assets();
    EXPECT_FALSE(horn);
    EXPECT_TRUE(Resources::load_asset("Sounds/Horn"));
}

TEST_F(SceneResources, UnloadFindsAssetsInsideRecordsListsAndProperties) {
    // Registered here because register_classes adds only the shared classes, and this one is local
    // to the test.
    ClassRegistry::instance().add<ScPlaylist>("ScPlaylist");
    struct Case {
        const char* where;
        void (*hold)(ScPlaylist& p, ScSound* s);
    };
    const std::vector<Case> cases = {
        {"a list of records", [](ScPlaylist& p, ScSound* s) { p.jingles[1].sound = s; }},
        {"a list in a list of records", [](ScPlaylist& p, ScSound* s) { p.jingles[0].more.emplace_back(s); }},
        {"a record in a record", [](ScPlaylist& p, ScSound* s) { p.show.opening.sound = s; }},
        {"a property", [](ScPlaylist& p, ScSound* s) { p.playing = s; }},
    };
    auto* playlist = app.create_object("Radio")->add_component<ScPlaylist>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Two jingles are needed, as the first case writes jingles[1] and the second jingles[0].
        // Resetting all three members drops the reference left by the case before, which would
        // otherwise keep Bell loaded and hide a miss.
        playlist->jingles.assign(2, Jingle{});
        playlist->show = Show{};
        playlist->playing.reset();
        Ref<Asset> bell = Resources::load_asset("Sounds/Bell");
        Ref<Asset> horn = Resources::load_asset("Sounds/Horn");  // held by nothing
        ASSERT_TRUE(bell && horn);
        c.hold(*playlist, static_cast<ScSound*>(bell.get()));
        Resources::unload_unused_assets();
        EXPECT_TRUE(bell);
        // The control: Horn has to go in each case, or Bell's survival would prove nothing.
        EXPECT_FALSE(horn);
    }
}

TEST_F(SceneResources, AssetsAndTemplatesCanBeMadeFromJsonInCode) {
    std::string error;
    Asset* t = Resources::add_from_json("Prefabs/Missions/Taxi", Json::parse(R"({"type": "Template",
        "object": {"components": [{"type": "ScOther", "fields": {"value": 3}}]}})"), &error);
    ASSERT_TRUE(t) << error;
    // The asset is found under the path it was added with, and its name is the last part of that
    // path, hence "Taxi(Clone)".
    GameObject* taxi = instantiate(Resources::load_template("Prefabs/Missions/Taxi"));
    ASSERT_TRUE(taxi);
    EXPECT_EQ(taxi->name(), "Taxi(Clone)");
    EXPECT_EQ(taxi->get_component<ScOther>()->value, 3);
    // The key is "objects" where a template has "object", so the call returns null and explains
    // itself through `error` instead of adding an incomplete template.
    EXPECT_EQ(Resources::add_from_json("Prefabs/Bad", Json{{"type", "Template"}, {"objects", Json::array()}}, &error), nullptr);
    EXPECT_NE(error.find("unknown key in a template file"), std::string::npos) << error;
}

}  // namespace
