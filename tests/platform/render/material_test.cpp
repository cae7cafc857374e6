/*
 * Covers materials, the renderers that hold them, sprites, blend shape weights and the global
 * render settings. The material tests follow a value from being set or parsed out of JSON to being
 * read back by property name, including what a missing name yields. The renderer test separates a
 * shared material from the copy a renderer makes on first access. Logged messages are counted, so
 * the fixture clears the log before each of its tests.
 */
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/Texture2D.hpp"
#include "platform/scene/Resources.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace qn;

namespace {
class MaterialTest : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    void SetUp() override { log_capture::clear(); }
};
}  // namespace

TEST_F(MaterialTest, NamedPropertiesAndMissingOnes) {
    Material m("car_body");
    // A new material reads as white before any colour has been set.
    EXPECT_EQ(m.color(), Color::white());
    m.SetColor("_ReflectColor", {0.36f, 0.36f, 0.36f, 0.5f});
    m.SetColor("_TintColor", {255, 0, 0, 0.2f});  // not clamped
    m.SetFloat("_Glossiness", 0.25f);
    m.SetVector("_Offset", {1, 2, 3, 4});
    Texture2D tex(1, 1);
    tex.name = "stripes";
    m.set_main_texture(&tex);
    EXPECT_EQ(m.GetColor("_ReflectColor"), (Color{0.36f, 0.36f, 0.36f, 0.5f}));
    EXPECT_EQ(m.GetColor("_TintColor").r, 255);
    EXPECT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(m.GetVector("_Offset"), Vec4(1, 2, 3, 4));
    EXPECT_EQ(m.main_texture(), &tex);
    // set_main_texture stores under "_MainTex", so the shortcut and the named property are the
    // same slot.
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_EmissionColor"));

    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::clear());
    // Read a second time on purpose: the fallback stays the same, but the message is expected only
    // once.
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::clear());
    EXPECT_EQ(m.GetFloat("_Missing"), 0);
    EXPECT_EQ(log_capture::count("Material 'car_body' has no colour property '_EmissionColor'"), 1);
    EXPECT_EQ(log_capture::count("Material 'car_body' has no float property '_Missing'"), 1);
    EXPECT_EQ(m.GetTexture("_BumpMap"), nullptr);
}

TEST_F(MaterialTest, RendererInstancesAreMadeOnceAndLeaveTheAssetAlone) {
    Material shared("male_3");
    shared.SetColor("_Color", Color::gray());
    auto* a = app.create_object("A")->add_component<MeshRenderer>();
    auto* b = app.create_object("B")->add_component<MeshRenderer>();
    a->set_shared_material(&shared);
    b->set_shared_material(&shared);

    Material* inst = a->material();
    EXPECT_EQ(inst->name, "male_3 (Instance)");
    // A second call must return the same copy; a new one each time would lose the colour changes
    // made to the first.
    EXPECT_EQ(a->material(), inst);
    EXPECT_EQ(a->shared_material(), inst);  // the renderer now uses its copy
    inst->set_color(Color::red());
    EXPECT_EQ(shared.color(), Color::gray());
    EXPECT_EQ(b->shared_material(), &shared);
    // b copies the untouched shared material, so it is grey although a's copy is already red.
    EXPECT_EQ(b->material()->color(), Color::gray());
    EXPECT_NE(b->material(), inst);

    // Every slot gets its copy; an empty renderer still hands out something to colour.
    Material second("glass");
    // This replaces a's earlier copy with two shared materials, so the materials() call has to
    // make copies for both slots.
    a->set_materials({&shared, &second});
    auto all = a->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->name, "glass (Instance)");
    EXPECT_EQ(a->shared_materials()[1], all[1]);
    auto* empty = app.create_object("C")->add_component<MeshRenderer>();
    // With no material assigned, the renderer copies a default one instead of returning null, so
    // callers can use the result directly.
    EXPECT_EQ(empty->material()->name, "Default-Material (Instance)");
    // A copy made by hand is the same thing.
    EXPECT_EQ(second.instantiate_copy()->name, "glass (Instance)");
}

TEST_F(MaterialTest, MaterialAndSpriteAssetsFromJson) {
    auto tex = std::make_unique<Texture2D>(64, 32);
    // Ownership moves into Resources on the next line; the raw pointer is kept to check that the
    // loaded material refers to this very texture.
    Texture2D* tex_raw = tex.get();
    Resources::add("Textures/icons", std::move(tex));

    // The texture reference is looked up by its Resources path, so the texture has to be
    // registered before this load.
    auto loaded = Material::load(Json::parse(R"({"type": "Material", "shader": "Mobile/Diffuse",
        "colors": {"_Color": [1, 0, 0], "_ReflectColor": "#FF000080"},
        "floats": {"_Shininess": 0.7}, "vectors": {"_Wind": [1, 0, 0, 2]},
        "textures": {"_MainTex": {"asset": "Textures/icons"}}})"), "Materials/male_3");
    auto* m = dynamic_cast<Material*>(loaded.get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader, "Mobile/Diffuse");
    // The JSON gave three components, so alpha was filled in as 1.
    EXPECT_EQ(m->color(), Color::red());
    // The last two hex digits are alpha: 0x80 is 128, about 0.502 after dividing by 255.
    EXPECT_NEAR(m->GetColor("_ReflectColor").a, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m->GetFloat("_Shininess"), 0.7f);
    EXPECT_EQ(m->GetVector("_Wind"), Vec4(1, 0, 0, 2));
    EXPECT_EQ(m->main_texture(), tex_raw);

    auto sprite = Sprite::load(Json::parse(R"({"type": "Sprite", "texture": {"asset": "Textures/icons"},
        "pivot": [0, 1], "pixelsPerUnit": 32})"), "Sprites/icon");
    auto* s = dynamic_cast<Sprite*>(sprite.get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rect, (Rect{0, 0, 64, 32}));  // the whole texture
    // Size is pixels divided by pixelsPerUnit: 64 / 32 = 2 and 32 / 32 = 1.
    EXPECT_EQ(s->world_size(), Vec2(2, 1));

    // In turn: an unknown key, a colour name where components or hex are expected, a number given
    // as a string, a list in place of an object, and a texture that is not registered. Loading
    // must throw instead of falling back to defaults.
    const char* bad_materials[] = {
        R"({"colour": {}})",
        R"({"colors": {"_Color": "red"}})",
        R"({"floats": {"_X": "1"}})",
        R"({"colors": [1, 0, 0]})",
        R"({"textures": {"_MainTex": {"asset": "Textures/none"}}})",
        R"({"textures": {"_MainTex": {"asset": "Textures/icons", "tint": 1}}})",  // a key a scene would refuse
    };
    for (const char* j : bad_materials) EXPECT_THROW(Material::load(Json::parse(j), "M"), FieldError) << j;
    // A pixelsPerUnit of zero is refused because it is the divisor in the world size. The others
    // are a negative width, an unknown key, and texture references with keys besides "asset".
    const char* bad_sprites[] = {
        R"({"pixelsPerUnit": 0})",
        R"({"rect": {"x": 0, "y": 0, "width": -1, "height": 2}})",
        R"({"border": [0, 0, 0, 0]})",
        R"({"texture": {"asset": "Textures/icons", "ref": "/A"}})",
        R"({"texture": {"asset": "Textures/icons", "size": 2}})",
    };
    for (const char* j : bad_sprites) EXPECT_THROW(Sprite::load(Json::parse(j), "S"), FieldError) << j;
}

TEST_F(MaterialTest, BlendShapeWeightsByIndex) {
    auto* face = app.create_object("Face")->add_component<SkinnedMeshRenderer>();
    face->SetBlendShapeWeight(3, -40);  // no names: any index grows the list
    EXPECT_EQ(face->GetBlendShapeWeight(3), -40);
    // Writing index 3 filled the slots before it with zero.
    EXPECT_EQ(face->GetBlendShapeWeight(1), 0);
    // Once names exist they bound the index: two names allow only 0 and 1.
    face->blendShapeNames = {"Fat", "Muscles"};
    // Drops the entries left by the write to index 3, so the reads below see only what is written
    // from here on.
    face->blendShapeWeights.clear();
    face->SetBlendShapeWeight(1, 100);
    face->SetBlendShapeWeight(2, 5);
    face->SetBlendShapeWeight(-1, 5);
    face->SetBlendShapeWeight(0, std::nanf(""));
    EXPECT_EQ(face->GetBlendShapeWeight(1), 100);
    EXPECT_EQ(face->GetBlendShapeWeight(2), 0);
    // The NaN was rejected, so the weight still reads as zero.
    EXPECT_EQ(face->GetBlendShapeWeight(0), 0);
    EXPECT_EQ(face->GetBlendShapeIndex("Muscles"), 1);
    EXPECT_EQ(face->GetBlendShapeIndex("Thin"), -1);
    // The two messages belong to the writes to 2 and -1.
    EXPECT_EQ(log_capture::count("no blend shape"), 2);
    EXPECT_EQ(log_capture::count("is not a number"), 1);
}

TEST(RenderSettingsTest, EachAppStartsFromTheDefaults) {
    // Declared outside the block so that the first App's default can be compared with the second's
    // after the first is gone.
    Color fresh;
    {
        App app({.seed = 1, .echo_log = false});
        fresh = RenderSettings::ambient_sky_color();
        // The material dies with this block while the settings were pointing at it, so the next
        // App must start with no skybox or it would hold a dangling pointer.
        Material sky("sky_night");
        RenderSettings::set_ambient_sky_color(Color::blue());
        RenderSettings::set_skybox(&sky);
        RenderSettings::set_fog(true);
        EXPECT_EQ(RenderSettings::ambient_light(), Color::blue());
        EXPECT_EQ(RenderSettings::skybox(), &sky);
    }
    App app({.seed = 1, .echo_log = false});
    EXPECT_EQ(RenderSettings::ambient_sky_color(), fresh);
    EXPECT_EQ(RenderSettings::skybox(), nullptr);
    EXPECT_FALSE(RenderSettings::fog());
}
