// The player's figure in the player's car, seen from the side: seated it stays under the roof.
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/input/Screen.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "player/clothing/Figure.hpp"
#include "tests/window/window_test_util.hpp"

using namespace qn;
using namespace qn::test;

namespace {

// Finds the driver by colour: the figure wears a pure green material, a camera looks at the car
// from the side, and green pixels above the projected roof line are counted. The first count,
// standing, must exceed 20, which shows that the camera and the colour test do find the figure.
// Only then does a count of zero mean something, once DriveCar is set and 60 frames have passed.
TEST_F(DrawFixture, ASeatedFigureDrawsNothingAboveTheCarsRoof) {
    GameObject* car = instantiate(Resources::load_template("Prefabs/Vehicles/Player_cars/Car_player"), Vec3{0, 0, 0},
                                  Quat{1, 0, 0, 0});
    ASSERT_NE(car, nullptr) << (log_capture::lines().empty() ? "" : log_capture::lines().back().text);
    Transform* seat = car->transform()->find("Seats/SitPoint");
    Transform* cabin = car->transform()->find("Cabin");
    ASSERT_TRUE(seat && cabin);
    // The figure in a colour nothing else has.
    Material green{"Green"};
    green.set_color({0, 1, 0, 1});
    GameObject* driver = app.create_object("Driver", seat);
    auto* animator = driver->add_component<Animator>();
    animator->controller = Resources::load<AnimatorController>("Animators/Player");
    GameObject* model = app.create_object("Model", driver->transform());
    // Kept inactive until skin and cloth are set, so that the figure becomes active with both
    // materials in place.
    model->set_active(false);
    auto* figure = model->add_component<Figure>();
    figure->skin = &green;
    figure->cloth = &green;
    model->set_active(true);

    GameObject* c = app.create_object("Camera");
    auto* cam = c->add_component<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color{0, 0, 0, 1};
    RenderSettings::set_ambient_sky_color({1, 1, 1, 1});
    auto green_above_roof = [&] {
        app.step();
        // Six units to the car's left and one up; the target is raised by one as well, so the view
        // is level.
        const Vec3 side = car->transform()->position() + car->transform()->right() * -6.0f + Vec3{0, 1, 0};
        c->transform()->set_position(side);
        c->transform()->look_at(car->transform()->position() + Vec3{0, 1, 0});
        const Picture p = picture();
        // Half the cabin's scaled height above its centre is its top, as for a mesh one unit high.
        const float roof = cabin->position().y + cabin->lossy_scale().y / 2;
        // The projected point is in screen pixels, so it is scaled to the picture's width: a
        // picture half as wide as the screen halves it.
        const Vec3 roof_px = cam->WorldToScreenPoint(cabin->position() + Vec3{0, roof - cabin->position().y, 0}) *
                             (static_cast<float>(p.width) / static_cast<float>(Screen::width()));
        int n = 0;
        // Rows count upward; starting two above the roof line leaves out its blurred or rounded
        // edge.
        for (int y = static_cast<int>(roof_px.y) + 2; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Color k = p.at(x, y);
                n += k.g > 0.3f && k.r < 0.2f && k.b < 0.2f;
            }
        return n;
    };
    // Standing on the seat the head sticks out: the test sees the figure.
    EXPECT_GT(green_above_roof(), 20);
    animator->SetBool("DriveCar", true);
    for (int i = 0; i < 60; ++i) app.step();
    EXPECT_EQ(figure->pose(), Figure::Pose::Sit);
    EXPECT_EQ(green_above_roof(), 0);
}

}  // namespace
