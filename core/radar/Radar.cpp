/*
 * Draws a minimap with two arrows for each tracked object: one at the object's place and one on
 * the edge of the radar's range. enemyTargets, target and borders are parallel lists, where index
 * i means the same object in all three. Initialisation finds the scene's helpers and builds the
 * arrows; Update then aims the camera, places the arrows, moves the radar to the main target and
 * decides which arrow of each pair is seen. OnGUI draws the camera's texture and the skin on the
 * screen.
 */
#include "core/radar/Radar.hpp"

#include "core/radar/RadarTarget.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Screen.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GUI.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/render/Texture2D.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Layers.hpp"
#include "platform/scene/Template.hpp"

#include <algorithm>

namespace qn {

void Radar::bind(Binder<Radar>& b) {
    b.field("mainTarget", &Radar::mainTarget);
    b.field("enemyTargets", &Radar::enemyTargets);
    b.field("Cops", &Radar::Cops);
    b.field("CopsSearch", &Radar::CopsSearch);
    b.field("PoliceOnRadarDistance", &Radar::PoliceOnRadarDistance);
    b.field("arrowPrefab", &Radar::arrowPrefab);
    b.field("arrowMat", &Radar::arrowMat);
    b.field("changeArrowAxis", &Radar::changeArrowAxis);
    b.field("mainArrowColor", &Radar::mainArrowColor);
    b.field("isRandomColors", &Radar::isRandomColors);
    b.field("enemyArrowColors", &Radar::enemyArrowColors);
    b.field("ArrowsTransparency", &Radar::ArrowsTransparency);
    b.field("radarType", &Radar::radarType);
    b.field("miniMapTexture", &Radar::miniMapTexture);
    b.field("radarSkin", &Radar::radarSkin);
    b.field("ratateSkin", &Radar::ratateSkin);
    b.field("miniMapMat", &Radar::miniMapMat);
    b.field("renderSize", &Radar::renderSize);
    b.field("radarDistance", &Radar::radarDistance);
    b.field("arrowsScale", &Radar::arrowsScale);
    b.field("radarBGSize", &Radar::radarBGSize);
    b.field("posX", &Radar::posX);
    b.field("posY", &Radar::posY);
    b.field("radarScale", &Radar::radarScale);
    b.field("isDisableRadar", &Radar::isDisableRadar);
    b.property("target", &Radar::target);
    b.property("borders", &Radar::borders);
    b.op("Initialisation", &Radar::Initialisation);
}

namespace {
// Also searches inactive children, so a hidden arrow can still be given a colour or an icon.
SpriteRenderer* sprite_of(GameObject* go) { return go ? go->get_component_in_children<SpriteRenderer>(true) : nullptr; }
void set_colour(GameObject* go, Color c) {
    if (SpriteRenderer* r = sprite_of(go)) r->color = c;
}
Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}
}  // namespace

void Radar::Start() { Initialisation(); }

// Without a prefab it builds a bare object with a sprite renderer, so callers get an arrow that
// can take a colour or an icon either way.
GameObject* Radar::make_arrow(Vec3 at) {
    Template* t = arrowPrefab.get();
    GameObject* go = t ? instantiate(t, at, identity_quat()) : game_object()->app().create_object("Arrow");
    if (!t) {
        go->transform()->set_position(at);
        go->add_component<SpriteRenderer>();
    }
    go->transform()->set_local_scale({arrowsScale, arrowsScale, arrowsScale});
    go->transform()->set_parent(transform());
    return go;
}

// One channel is full, one is zero and the third is random, which keeps the colours vivid. x may
// fall to 0, while y starts at 128 / 255, about 0.5, so that those mixes stay clear of the pure
// colour.
Color Radar::random_colour() const {
    auto x = [] { return static_cast<float>(random_int(0, 254)) / 255; };
    auto y = [] { return static_cast<float>(random_int(128, 254)) / 255; };
    Color c;
    switch (random_int(0, 5)) {
        case 0: c = {1, 0, x()}; break;
        case 1: c = {1, x(), 0}; break;
        case 2: c = {0, 1, x()}; break;
        case 3: c = {0, y(), 1}; break;
        case 4: c = {x(), 1, 0}; break;
        default: c = {y(), 0, 1}; break;
    }
    return with_alpha(c, ArrowsTransparency);
}

void Radar::Initialisation() {
    App& app = game_object()->app();
    if (GameObject* h = app.find("helpTransform")) helpTransform = h->transform();
    if (GameObject* c = app.find("RadarCamera")) radarCam = c->get_component<Camera>();
    if (GameObject* bg = app.find("radarBG")) radarBG = bg;
    // Only reported. Update manages without either, leaving out the camera setup or computing the
    // direction itself.
    if (!helpTransform || !radarCam) log_error("Radar: the scene lacks \"helpTransform\" or \"RadarCamera\"");
    layer_radar_ = layer_from_name("Radar");
    layer_invisible_ = layer_from_name("Invisible");
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    const float half = (radarScale * sh + 1) * 0.5f;
    // Centre of the skin, which OnGUI draws one pixel larger on each side. With a 1080 pixel high
    // screen, radarScale 0.25 and posX and posY 0, half is 135.5 and the pivot is (134.5, 134.5).
    pivot = {posX * sw - 1 + half, posY * sh - 1 + half};
    createEnemieArows();
}

void Radar::createEnemieArows() {
    target.clear();
    borders.clear();
    for (const Ref<GameObject>& e : enemyTargets) {
        // An empty entry still gets its two arrows, placed at the origin; skipping it would shift
        // the indexes of all later ones.
        const Vec3 at = e ? e->transform()->position() : Vec3{0, 0, 0};
        target.emplace_back(make_arrow(at));
        borders.emplace_back(make_arrow(at));
    }
    for (size_t i = 0; i < enemyTargets.size(); ++i) {
        GameObject* e = enemyTargets[i].get();
        RadarTarget* rt = e ? e->get_component<RadarTarget>() : nullptr;
        // Ordinary targets show their own icon. Police and objects without a RadarTarget get a
        // colour: random, from the list at the same index, or white when the list is too short.
        if (rt && !rt->Cops) {
            for (GameObject* a : {target[i].get(), borders[i].get()})
                if (SpriteRenderer* r = sprite_of(a)) r->sprite = rt->TargetIcon;
        } else {
            Color c = isRandomColors ? random_colour()
                      : i < enemyArrowColors.size() ? with_alpha(enemyArrowColors[i], ArrowsTransparency)
                                                    : with_alpha(Color::white(), ArrowsTransparency);
            set_colour(target[i].get(), c);
            set_colour(borders[i].get(), c);
        }
    }
}

void Radar::createMainArrow() {
    // A second call keeps the existing arrow.
    if (MainArrow) return;
    GameObject* a = make_arrow(transform()->position());
    a->set_name("MainArrow");
    if (layer_radar_ >= 0) a->set_layer(layer_radar_);
    if (SpriteRenderer* r = sprite_of(a)) {
        if (Material* m = arrowMat.get()) r->set_shared_material(m);
        r->color = with_alpha(mainArrowColor, ArrowsTransparency);
    }
    MainArrow = a;
}

// Appends to all three lists, so the indexes stay in step. The object must not be null. Without a
// RadarTarget the arrows keep the look make_arrow gave them.
void Radar::add_enemy(GameObject* go) {
    RadarTarget* rt = go->get_component<RadarTarget>();
    enemyTargets.emplace_back(go);
    GameObject* a = make_arrow(go->transform()->position());
    GameObject* b = make_arrow(go->transform()->position());
    target.emplace_back(a);
    borders.emplace_back(b);
    if (rt)
        for (GameObject* x : {a, b})
            if (SpriteRenderer* r = sprite_of(x)) r->sprite = rt->TargetIcon;
}

// Removes the first match, with both arrows, at the same index in each list. The size tests cover
// an object listed before its arrows were made. An object listed twice stays tracked once.
void Radar::remove_enemy(GameObject* go) {
    for (size_t i = 0; i < enemyTargets.size(); ++i) {
        if (enemyTargets[i].get() != go) continue;
        if (i < target.size()) {
            if (GameObject* a = target[i].get()) destroy(a);
            target.erase(target.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (i < borders.size()) {
            if (GameObject* b = borders[i].get()) destroy(b);
            borders.erase(borders.begin() + static_cast<std::ptrdiff_t>(i));
        }
        enemyTargets.erase(enemyTargets.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// Keeps the square from leaving the screen at its far edges. The scale is a share of the height,
// so the width share is smaller: at 1920 by 1080 with radarScale 0.25 it is about 0.14, which caps
// posX near 0.86 and posY at 0.75.
void Radar::limit_position() {
    const float sw = std::max(1.0f, static_cast<float>(Screen::width()));
    const float sh = static_cast<float>(Screen::height());
    posX = std::min(posX, 1 - radarScale * sh / sw);
    posY = std::min(posY, 1 - radarScale);
}

// During a chase the arrows flash, red for the first second and blue for the next, then the clock
// restarts. The chase also sets CopsSearch, which keeps them steadily red after Cops goes false,
// until that flag is cleared elsewhere. With both flags false they are fully transparent.
void Radar::PoliceFollowing(GameObject* PoliceTarget, GameObject* PoliceBorders) {
    Color c{1, 0, 0, 1};
    float alpha = 0;
    if (Cops) {
        temptime += Time::delta_time();
        if (temptime > 1 && temptime < 2) c = {0, 0, 1, 1};
        if (temptime > 2) temptime = 0.01f;
        alpha = ArrowsTransparency;
        CopsSearch = true;
    } else if (CopsSearch) {
        alpha = ArrowsTransparency;
    }
    set_colour(PoliceTarget, with_alpha(c, alpha));
    // With PoliceOnRadarDistance set, police out of range do not appear on the edge.
    set_colour(PoliceBorders, with_alpha(c, PoliceOnRadarDistance ? 0 : alpha));
}

void Radar::Update() {
    const float sw = std::max(1.0f, static_cast<float>(Screen::width()));
    const float sh = static_cast<float>(Screen::height());
    if (Camera* cam = radarCam.get()) {
        if (radarType == RadarType::Circle) {
            // The circular radar renders the whole view into a texture for OnGUI to draw; the
            // other kind renders straight into its rectangle of the screen, so its target texture
            // is cleared.
            if (miniMapTexture) cam->targetTexture = miniMapTexture;
            cam->rect = {0, 0, 1, 1};
        } else {
            limit_position();
            cam->targetTexture.reset();
            // The width is scaled by height over width to make the area square in pixels: 0.25 at
            // 1920 by 1080 gives 270 by 270.
            cam->rect = {posX, posY, radarScale * sh / sw, radarScale};
            if (GameObject* bg = radarBG.get()) bg->transform()->set_local_scale({radarBGSize, radarBGSize, 1});
        }
        cam->orthographicSize = renderSize;
    }
    GameObject* main = mainTarget.get();
    // The shortest list sets the limit, so an object without a full pair of arrows is not indexed.
    const size_t n = std::min({enemyTargets.size(), target.size(), borders.size()});
    const Vec3 scale{arrowsScale, arrowsScale, arrowsScale};
    for (size_t i = 0; i < n; ++i) {
        GameObject* e = enemyTargets[i].get();
        GameObject* a = target[i].get();
        GameObject* b = borders[i].get();
        if (!e || !a || !b) continue;
        RadarTarget* rt = e->get_component<RadarTarget>();
        const Vec3 p = e->transform()->position();
        a->transform()->set_position({p.x, 1, p.z});
        // Icons of ordinary targets turn with the main target, and so does the radar, which keeps
        // them upright on it. Police and objects without a RadarTarget show their own heading. The
        // pitch of 90 lays the sprite flat.
        GameObject* heading_of = rt && !rt->Cops && main ? main : e;
        const Quat turn = euler(90, heading_of->transform()->euler_angles_world().y + changeArrowAxis, 0);
        a->transform()->set_rotation(turn);
        b->transform()->set_rotation(turn);
        a->transform()->set_local_scale(scale);
        b->transform()->set_local_scale(scale);
        if (rt && rt->enabled()) {
            if (rt->Cops) {
                PoliceFollowing(a, b);
            } else if (!rt->MainTarget) {
                const SpriteRenderer* br = sprite_of(b);
                // The hue is taken from the edge arrow and the alpha written anew, which brings
                // back a target whose arrows were made transparent while its RadarTarget was
                // disabled.
                const Color c = with_alpha(br ? br->color : Color::white(), ArrowsTransparency);
                set_colour(a, c);
                set_colour(b, c);
            }
        } else if (rt) {
            if (SpriteRenderer* r = sprite_of(a)) r->color.a = 0;
            if (SpriteRenderer* r = sprite_of(b)) r->color.a = 0;
        }
    }
    if (main) {
        const Vec3 p = main->transform()->position();
        const float yaw = main->transform()->euler_angles_world().y;
        if (GameObject* arrow = MainArrow.get()) {
            arrow->transform()->set_position({p.x, 1, p.z});
            arrow->transform()->set_rotation(euler(90, yaw + changeArrowAxis, 0));
            arrow->transform()->set_local_scale(scale);
        }
        transform()->set_position({p.x, transform()->position().y, p.z});
        transform()->set_rotation(euler(0, yaw, 0));
    }
    // Read after the radar has moved to the main target, so that ranges are measured from this
    // frame's position and not the last one's.
    const Vec3 centre = transform()->position();
    for (size_t i = 0; i < n; ++i) {
        GameObject* a = target[i].get();
        GameObject* b = borders[i].get();
        if (!a || !b) continue;
        const Vec3 ap = a->transform()->position();
        const bool out = distance(ap, centre) > radarDistance;
        if (out) {
            Vec3 dir = ap - centre;
            if (Transform* h = helpTransform.get()) {
                h->set_position(centre);
                // look_at gives a unit direction towards the target, as normalized does in the
                // other branch. With radarDistance 50, a target 120 units away gets its edge arrow
                // 50 units out on the same line.
                h->look_at(ap);
                dir = h->forward();
            } else {
                dir = normalized(dir);
            }
            b->transform()->set_position(centre + dir * radarDistance);
        }
        if (layer_radar_ >= 0 && layer_invisible_ >= 0) {
            // Exactly one arrow of the pair goes on the Radar layer: the edge arrow beyond the
            // range, the placed arrow within it. Both layers must exist, or neither arrow is
            // moved.
            b->set_layer(out ? layer_radar_ : layer_invisible_);
            a->set_layer(out ? layer_invisible_ : layer_radar_);
        }
    }
}

void Radar::OnGUI() {
    if (isDisableRadar) return;
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    // OnGUI is called for input and layout events too; drawing belongs to the repaint alone.
    if (Event::current().type == EventType::Repaint) {
        const Rect r{posX * sw, posY * sh, radarScale * sh, radarScale * sh};
        if (RenderTexture* tex = miniMapTexture.get()) Graphics::DrawTexture(r, tex, miniMapMat.get());
        if (radarType == RadarType::Circle)
            if (Texture2D* skin = radarSkin.get()) {
                // The rotation changes the matrix for all later GUI drawing, so it is saved and
                // put back. A heading of 90 turns the skin by 270 degrees, against the main
                // target's turn.
                const Mat4 saved = GUI::matrix();
                if (ratateSkin)
                    if (GameObject* main = mainTarget.get())
                        GUIUtility::RotateAroundPivot(360 - main->transform()->euler_angles_world().y, pivot);
                GUI::DrawTexture({r.x - 1, r.y - 1, r.width + 2, r.height + 2}, skin);
                GUI::set_matrix(saved);
            }
    }
    // Update limits the position only for the non-circular radar; here it is done for both, and
    // takes effect from the next drawing.
    limit_position();
}

}  // namespace qn
