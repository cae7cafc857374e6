/*
 * Records texture draws in the render system's list. GUI and Graphics share one recorder, which
 * copies the names and the current matrix into each entry, so a later matrix change affects only
 * later draws. Reads without a render system fall back to the identity and an empty list.
 */
#include "platform/render/GUI.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/RenderSystem.hpp"

#include <cmath>

namespace qn {

namespace {

// Returned by reference, so it has to outlive the call.
const std::vector<GuiDraw> kNoDraws;

void record(Rect rect, Texture* texture, Material* material) {
    RenderSystem& s = RenderSystem::get();
    if (!texture) {
        if (!s.reported_null_texture) log_error("GUI: DrawTexture with no texture; nothing drawn");
        s.reported_null_texture = true;
        return;
    }
    GuiDraw d;
    d.rect = rect;
    d.texture = texture->name;
    d.material = material ? material->name : std::string();
    d.matrix = s.gui_matrix;
    // The 2-D part of the matrix: a turn by `rotation` about its fixed point.
    const float c = d.matrix[0][0], sn = d.matrix[0][1];
    // glm indexes by column, so for a pure turn the first column holds the cosine and sine.
    const float angle = std::atan2(sn, c) * kRad2Deg;
    if (std::fabs(angle) > 1e-4f) {
        d.rotation = angle;
        // Solve (I - R) p = t for the fixed point p.
        const float tx = d.matrix[3][0], ty = d.matrix[3][1];
        const float a = 1 - c, b = sn;  // I - R = [[a, b], [-b, a]] for R = [[c, -s], [s, c]]
        const float det = a * a + b * b;
        // A 90 degree turn about (10, 0) has t = (10, -10) and a = b = 1, so det is 2 and the
        // pivot comes back as (10, 0).
        if (det > 1e-12f) d.pivot = {(a * tx - b * ty) / det, (b * tx + a * ty) / det};
    }
    s.draws.push_back(std::move(d));
}

}  // namespace

Mat4 GUI::matrix() {
    RenderSystem* s = RenderSystem::find();
    return s ? s->gui_matrix : Mat4(1.0f);
}

void GUI::set_matrix(const Mat4& m) { RenderSystem::get().gui_matrix = m; }

void GUI::DrawTexture(Rect rect, Texture* texture) { record(rect, texture, nullptr); }

const std::vector<GuiDraw>& GUI::draws() {
    RenderSystem* s = RenderSystem::find();
    return s ? s->draws : kNoDraws;
}

void GUIUtility::RotateAroundPivot(float angle, Vec2 pivot) {
    if (!std::isfinite(angle) || !std::isfinite(pivot.x) || !std::isfinite(pivot.y)) {
        log_error("GUIUtility: RotateAroundPivot with a value that is not a number; ignored");
        return;
    }
    RenderSystem& s = RenderSystem::get();
    const Mat4 to = glm::translate(Mat4(1.0f), Vec3{pivot, 0.0f});
    const Mat4 turn = glm::rotate(Mat4(1.0f), angle * kDeg2Rad, Vec3{0, 0, 1});
    const Mat4 back = glm::translate(Mat4(1.0f), Vec3{-pivot, 0.0f});
    // The rightmost factor applies first, so `pivot` is a point in the already transformed pixels,
    // not in the rectangle's own.
    s.gui_matrix = to * turn * back * s.gui_matrix;
}

void Graphics::DrawTexture(Rect rect, Texture* texture, Material* material) { record(rect, texture, material); }

}  // namespace qn
