// The legacy clip player: clips from assets or inline, play by name, wrap modes, bad names.
#include "platform/anim/Animation.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// Clips reach the component from the asset store or inline in its fields, and the tests then step
// the app and read back what plays and at what time. The fixture registers the classes before a
// test body runs, and make builds an object whose fields are set from JSON before the build
// closes. Steps are 0.125 s, exact in binary, so times land on clip ends without rounding.
struct AnimLegacy : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    AnimLegacy() { register_platform_classes(); }

    // Sets fields as scene data would.
    Animation* make(const char* fields) {
        app.begin_build();
        auto* anim = app.create_object("Seller")->add_component<Animation>();
        const Json j = Json::parse(fields);
        // Each key must name a field of the component, since the result of find_field is used
        // directly.
        for (auto it = j.begin(); it != j.end(); ++it)
            anim->class_info()->find_field(it.key())->set(static_cast<Component*>(anim), it.value(), &Resources::asset_resolver());
        // Automatic play is expected right after make, before any frame has run, so the fields
        // have to be set by this point.
        app.end_build();
        return anim;
    }
};

TEST_F(AnimLegacy, PlaysNamedClipsByTheirWrapMode) {
    std::string error;
    // Added before make, because the clips list refers to it by path.
    ASSERT_TRUE(Resources::add_from_json("Animations/Add_animation",
                                         Json::parse(R"({"type": "AnimationClip", "length": 0.5})"), &error))
        << error;
    Animation* anim = make(R"({
      "clip": {"name": "LowBoneIdle", "length": 2, "wrapMode": "Loop"},
      "clips": [{"asset": "Animations/Add_animation"}, {"name": "Hold", "length": 0.25, "wrapMode": 8},
                {"name": "LowBoneWalk", "length": 1}],
      "wrapMode": 2
    })");
    // The default clip counts too: one plus the three in clips.
    EXPECT_EQ(anim->GetClipCount(), 4);
    EXPECT_FLOAT_EQ(anim->clip_length("Add_animation"), 0.5f);
    EXPECT_TRUE(anim->IsPlaying("LowBoneIdle"));  // played automatically when enabled

    anim->wrapMode = WrapMode::Once;
    ASSERT_TRUE(anim->Play("Add_animation"));  // the asset's mode is Default: the component's
    // Three steps reach 0.375 of 0.5 s; the fourth, below, reaches 0.5 and ends the clip.
    app.run_frames(3, 0.125f);
    EXPECT_TRUE(anim->isPlaying());
    app.step(0.125f);
    EXPECT_FALSE(anim->isPlaying());  // once: stops at its end

    anim->wrapMode = WrapMode::Loop;
    ASSERT_TRUE(anim->Play("LowBoneWalk"));  // its own mode is Default: the component's
    app.run_frames(20, 0.125f);
    EXPECT_TRUE(anim->IsPlaying("LowBoneWalk"));
    // 20 steps of 0.125 s are 2.5 s over a length of 1. Normalised time counts whole loops and is
    // not wrapped to 0.5.
    EXPECT_NEAR(anim->normalized_time(), 2.5f, 1e-5f);
    EXPECT_FALSE(anim->IsPlaying("LowBoneIdle"));  // one clip at a time

    ASSERT_TRUE(anim->Play("Hold"));
    app.run_frames(8, 0.125f);
    EXPECT_TRUE(anim->IsPlaying("Hold"));
    // After 1 s the time is held at the clip's length, yet the clip still counts as playing.
    EXPECT_FLOAT_EQ(anim->time(), 0.25f);

    anim->set_enabled(false);  // paused
    anim->Play("LowBoneWalk");
    app.run_frames(4, 0.125f);
    // Frames run while disabled add nothing, and the new clip stands at 0 rather than at the 0.25
    // where Hold was.
    EXPECT_FLOAT_EQ(anim->time(), 0);
    anim->set_enabled(true);
    app.step(0.125f);
    EXPECT_FLOAT_EQ(anim->time(), 0.125f);
    anim->Stop("Hold");  // not the one playing
    EXPECT_TRUE(anim->isPlaying());
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());

    EXPECT_EQ(anim->game_object()->send_message("Play", Arg("Hold")), 1);
    EXPECT_TRUE(anim->IsPlaying("Hold"));
}

TEST_F(AnimLegacy, BadNamesAndBadDataAreRefused) {
    Animation* anim = make(R"({"clips": [{"name": "Sell_animation", "length": 1}], "playAutomatically": true})");
    EXPECT_FALSE(anim->isPlaying());  // no default clip: nothing to start
    // Drops earlier messages so the log checks below see just those of the calls that follow.
    log_capture::clear();
    EXPECT_FALSE(anim->Play("Nope"));
    EXPECT_FALSE(anim->Play());
    EXPECT_FLOAT_EQ(anim->clip_length("Nope"), 0);
    EXPECT_TRUE(log_capture::contains("Animation on 'Seller': no clip 'Nope'"));
    EXPECT_TRUE(log_capture::contains("has no default clip"));

    struct Case {
        const char* json;
        const char* where;
    };
    const std::vector<Case> cases = {
        {R"({"name": "A", "length": -1})", "length"},
        {R"({"name": "A"})", "length"},
        {R"({"length": 1})", "name"},
        {R"({"name": "A", "length": 1, "wrapMode": "Sometimes"})", "wrapMode"},
        {R"({"name": "A", "length": 1, "speed": 2})", "speed"},
    };
    const FieldInfo* clips = anim->class_info()->find_field("clips");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The field takes a list, so the clip is wrapped in an array. No resolver is passed,
            // as these inline clips refer to no asset.
            clips->set(static_cast<Component*>(anim), Json::array({Json::parse(c.json)}), nullptr);
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            EXPECT_NE(e.where.find(c.where), std::string::npos) << e.where;
        }
    }
    std::string error;
    EXPECT_FALSE(Resources::add_from_json("Animations/Bad", Json::parse(R"({"type": "AnimationClip", "length": 0})"), &error));
    EXPECT_NE(error.find("length"), std::string::npos) << error;
}

}  // namespace
