/*
 * Checks how a camera maps between world, screen and viewport, which camera counts as the main
 * one, and how layers are masked and culled. The fixture builds an App per test and writes a 1920
 * by 1080 screen into Settings, so expected pixels for cameras without a target texture rest on
 * those two numbers. The mapping test feeds a table of cameras through one sequence: fixed anchors
 * with the camera at the origin, then round trips and rays with it moved. The other tests set up
 * single cameras by hand.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/RenderTexture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qn;

namespace {

struct CameraCase {
    const char* name;
    bool ortho;
    float size;  // orthographic size
    // Fractions of the target's width and height, not pixels.
    Rect viewport;
    int target_w, target_h;  // 0: the screen
};

void expect_near(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraTest : public ::testing::Test {
 protected:
    // Being a member, the App exists before SetUp runs and outlives TearDown, so the settings are
    // written and reset while it is alive.
    App app{{.seed = 1, .echo_log = false}};
    void SetUp() override {
        Settings::set("screen_width", 1920);
        Settings::set("screen_height", 1080);
    }
    void TearDown() override { Settings::reset(); }
};

}  // namespace

// Known anchors of each kind of camera, then world -> screen -> world round trips and rays through the
// points, from a camera that is turned and moved so that axis mix-ups show.
TEST_F(CameraTest, ScreenMappingsAcrossKindsAndViewports) {
    const CameraCase cases[] = {
        {"perspective", false, 5, {0, 0, 1, 1}, 0, 0},
        {"orthographic", true, 5, {0, 0, 1, 1}, 0, 0},
        {"negative orthographic", true, -300, {0, 0, 1, 1}, 0, 0},
        {"perspective viewport", false, 5, {0.5f, 0.25f, 0.5f, 0.5f}, 0, 0},
        {"orthographic viewport", true, -5, {0.1f, 0.2f, 0.3f, 0.4f}, 0, 0},
        {"render texture", false, 5, {0, 0, 1, 1}, 256, 128},
        {"render texture viewport", true, 5, {0.5f, 0, 0.5f, 1}, 256, 128},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* go = app.create_object(c.name);
        auto* cam = go->add_component<Camera>();
        cam->orthographic = c.ortho;
        cam->orthographicSize = c.size;
        cam->rect = c.viewport;
        std::unique_ptr<RenderTexture> rt;
        if (c.target_w) {
            rt = std::make_unique<RenderTexture>(c.target_w, c.target_h);
            cam->targetTexture = rt.get();
        }
        // For the last case W is 256 and H is 128, so the viewport {0.5, 0, 0.5, 1} becomes the
        // pixel rect {128, 0, 128, 128}.
        const float W = c.target_w ? c.target_w : 1920.0f, H = c.target_h ? c.target_h : 1080.0f;
        const Rect px{c.viewport.x * W, c.viewport.y * H, c.viewport.width * W, c.viewport.height * H};
        const Rect got = cam->pixel_rect();
        expect_near({got.x, got.y, 0}, {px.x, px.y, 0}, 1e-3f, "pixel rect corner");
        expect_near({got.width, got.height, 0}, {px.width, px.height, 0}, 1e-3f, "pixel rect size");

        // Looking down +z from the origin: the axis lands in the middle, "up" at the top edge (bottom
        // edge when a negative size mirrors the view) and "right" at the right edge.
        const float d = 10;
        // The field of view is never set here, so the 30 degrees rely on a default of 60
        // vertically. At depth 10 that gives a half height of about 5.77.
        const float half_h = c.ortho ? c.size : std::tan(30 * kDeg2Rad) * d;
        // The aspect comes from the viewport in pixels, not from the whole screen. The
        // orthographic viewport is 576 by 432, so a size of -5 gives a half width of about -6.67.
        const float half_w = half_h * px.width / px.height;
        // The third component is the depth along the view direction in world units, which is why d
        // comes back unchanged.
        expect_near(cam->WorldToScreenPoint({0, 0, d}), {px.x + px.width / 2, px.y + px.height / 2, d}, 1e-2f,
                    "centre");
        // With a size of -300 this point lies at y = -300 and must still land on the top edge.
        expect_near(cam->WorldToScreenPoint({0, half_h, d}), {px.x + px.width / 2, px.y + px.height, d}, 1e-2f, "top");
        expect_near(cam->WorldToScreenPoint({half_w, 0, d}), {px.x + px.width, px.y + px.height / 2, d}, 1e-2f,
                    "right");
        expect_near(cam->WorldToViewportPoint({half_w, half_h, d}), {1, 1, d}, 1e-4f, "viewport corner");

        // The camera may only move now, since the anchors above assume that it sits unrotated at
        // the origin.
        go->transform()->set_position({3, -2, 7});
        go->transform()->set_rotation(euler(20, 35, 0));
        const Vec3 world[] = {{5, 1, 30}, {-2, 4, 12}, {10, -3, 50}};
        for (Vec3 p : world) {
            Vec3 s = cam->WorldToScreenPoint(p);
            // The way back needs the depth stored in s.z; x and y alone would only give a line of
            // points.
            expect_near(cam->ScreenToWorldPoint(s), p, 2e-3f, "round trip");
            Ray ray = cam->ScreenPointToRay(s);
            EXPECT_NEAR(magnitude(ray.direction), 1.0f, 1e-5f);
            // The ray passes through the point, starting at the near plane.
            Vec3 to_p = p - ray.origin;
            // Taking away the part of to_p that runs along the ray leaves its perpendicular
            // distance from the point. This holds only for a unit direction, which is checked
            // first.
            EXPECT_LT(magnitude(to_p - ray.direction * dot(to_p, ray.direction)), 2e-3f);
            // The offset is measured along forward, not as a plain distance: away from the centre,
            // a perspective ray starts further from the eye than the near plane's depth.
            EXPECT_NEAR(dot(ray.origin - go->transform()->position(), go->transform()->forward()),
                        cam->nearClipPlane, 1e-4f);
            if (c.ortho) expect_near(ray.direction, go->transform()->forward(), 1e-5f, "parallel rays");
        }
        // The object goes before rt leaves scope, so the camera does not outlive the texture it
        // points to.
        app.destroy_immediate(go);
    }
}

TEST_F(CameraTest, HandednessAndPointsBehind) {
    auto* go = app.create_object("Cam");
    auto* cam = go->add_component<Camera>();
    go->transform()->set_rotation(euler(0, 90, 0));  // facing +x; its right is -z
    Vec3 ahead = cam->WorldToScreenPoint({10, 0, 0});
    Vec3 right = cam->WorldToScreenPoint({10, 0, -1});
    Vec3 up = cam->WorldToScreenPoint({10, 1, 0});
    // 960 is the middle of the 1920 pixel wide screen.
    EXPECT_NEAR(ahead.x, 960, 1e-3f);
    EXPECT_GT(right.x, ahead.x);
    EXPECT_GT(up.y, ahead.y);
    // Behind the camera the depth is negative and the values stay finite, even in the eye's plane.
    EXPECT_LT(cam->WorldToScreenPoint({-10, 0, 0}).z, 0);
    // This point has depth zero, where a plain perspective divide would divide by zero. Only
    // finiteness is required, not a particular position.
    Vec3 flat = cam->WorldToScreenPoint({0, 1, 0});
    EXPECT_TRUE(std::isfinite(flat.x) && std::isfinite(flat.y));
    cam->orthographic = true;
    // A zero size gives a view without height, the orthographic counterpart of that division by
    // zero.
    cam->orthographicSize = 0;
    Vec3 o = cam->WorldToScreenPoint({10, 1, 0});
    EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y));
}

TEST_F(CameraTest, MainIsTheCameraOfTheFirstActiveMainCameraObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    // This camera stays active and untagged throughout, so each null below also shows that main()
    // does not fall back to it.
    auto* other = app.create_object("Other")->add_component<Camera>();
    auto* first = app.create_object("First");
    first->set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), nullptr);  // tagged, but no camera
    auto* second = app.create_object("Second");
    second->set_tag("MainCamera");
    auto* cam2 = second->add_component<Camera>();
    // An inactive tagged object is passed over, which lets the lookup reach Second.
    first->set_active(false);
    EXPECT_EQ(Camera::main(), cam2);
    second->set_active(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)other;
}

TEST_F(CameraTest, LayerMaskAndCullDistances) {
    auto* cam = app.create_object("Cam")->add_component<Camera>();
    // -1 has all 32 bits set, so both the lowest and the highest layer are visible.
    cam->cullingMask = -1;
    EXPECT_TRUE(cam->sees_layer(0) && cam->sees_layer(31));
    // Bit 31 is the sign bit, so this mask is a negative int; layer 31 must still be tested
    // correctly.
    cam->cullingMask = (1 << 9) | (1 << 31);
    EXPECT_TRUE(cam->sees_layer(9));
    EXPECT_TRUE(cam->sees_layer(31));
    EXPECT_FALSE(cam->sees_layer(0));
    // A 32-bit mask has no bit for layer 32, and shifting an int that far is undefined in C++, so
    // the index has to be ruled out beforehand.
    EXPECT_FALSE(cam->sees_layer(32));
    cam->farClipPlane = 200;
    cam->layerCullDistances[15] = 130;
    cam->layerCullDistances[16] = 300;  // beyond the far plane: the far plane wins
    EXPECT_EQ(cam->far_for_layer(15), 130);
    EXPECT_EQ(cam->far_for_layer(16), 200);
    // Layer 0 was given no distance and therefore uses the far plane.
    EXPECT_EQ(cam->far_for_layer(0), 200);
}
