#pragma once
// A self-contained arrow radar: a top-down camera follows the main target, and every other registered
// target gets an arrow at its place and one on the radar's rim when it is out of reach. Police arrows
// blink red and blue during a chase.
#include "platform/engine/GameObject.hpp"
#include "platform/math/Color.hpp"
#include "platform/math/Math.hpp"
#include "platform/render/GuiDrawer.hpp"

#include <vector>

namespace qn {

class Camera;
class Material;
class RenderTexture;
class Template;
class Texture2D;

enum class RadarType { Circle = 0, Rectangle = 1 };

class Radar : public Component, public GuiDrawer {
 public:
    static void bind(Binder<Radar>& b);

    Ref<GameObject> mainTarget;
    std::vector<Ref<GameObject>> enemyTargets;
    std::vector<Ref<GameObject>> target;
    std::vector<Ref<GameObject>> borders;
    bool Cops = false;
    bool CopsSearch = false;
    bool PoliceOnRadarDistance = false;
    Ref<Template> arrowPrefab;
    Ref<Material> arrowMat;
    float changeArrowAxis = 0;
    Color mainArrowColor = Color::white();
    bool isRandomColors = false;
    std::vector<Color> enemyArrowColors;
    float ArrowsTransparency = 1;
    RadarType radarType = RadarType::Circle;
    Ref<RenderTexture> miniMapTexture;
    Ref<Texture2D> radarSkin;
    bool ratateSkin = false;
    Ref<Material> miniMapMat;
    float renderSize = 50;
    float radarDistance = 40;
    float arrowsScale = 1;
    float radarBGSize = 1;
    float posX = 0;
    float posY = 0;
    float radarScale = 0.3f;
    bool isDisableRadar = false;

    void Start() override;
    void Update() override;
    void OnGUI() override;

    void Initialisation();
    void createEnemieArows();
    void createMainArrow();
    // Appends a target with its two arrows (created from the arrow template).
    void add_enemy(GameObject* go);
    void remove_enemy(GameObject* go);
    void PoliceFollowing(GameObject* PoliceTarget, GameObject* PoliceBorders);

 private:
    GameObject* make_arrow(Vec3 at);
    void limit_position();
    Color random_colour() const;
    Ref<GameObject> MainArrow;
    Ref<Transform> helpTransform;
    Ref<Camera> radarCam;
    Ref<GameObject> radarBG;
    Vec2 pivot{0, 0};
    float temptime = 0;
    int layer_radar_ = -1;
    int layer_invisible_ = -1;
};

}  // namespace qn
