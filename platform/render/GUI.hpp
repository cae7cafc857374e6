#pragma once
// Immediate-mode texture drawing, recorded headless: every draw of the frame is kept in a list (from the
// start of the frame on) that tests and a window front end read. Rectangles are pixels with the origin
// at the top left. The drawing matrix (GUI::matrix) applies to the rectangles; it is the identity at the
// start of each frame and of each OnGUI call.
#include "platform/math/Types.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Rect.hpp"
#include "platform/render/Texture.hpp"

#include <string>
#include <vector>

namespace qn {

struct GuiDraw {
    Rect rect;
    std::string texture;   // the texture's name
    std::string material;  // empty for GUI::DrawTexture
    Mat4 matrix{1.0f};
    // The matrix's turn in degrees, in (-180, 180], as RotateAroundPivot's angles add up, and the point
    // it turns about; (0, 0) when it does not turn.
    float rotation = 0;
    Vec2 pivot{0, 0};
};

class GUI {
 public:
    static Mat4 matrix();
    static void set_matrix(const Mat4& m);
    // No texture logs an error (once per App) and draws nothing.
    static void DrawTexture(Rect rect, Texture* texture);
    // The draws of the current frame so far (or, between frames, of the last one).
    static const std::vector<GuiDraw>& draws();
};

class GUIUtility {
 public:
    // The drawing matrix turns by `angle` degrees about `pivot` (pixels, top-left origin), on top of
    // what it already does.
    static void RotateAroundPivot(float angle, Vec2 pivot);
};

class Graphics {
 public:
    static void DrawTexture(Rect rect, Texture* texture, Material* material = nullptr);
};

}  // namespace qn
