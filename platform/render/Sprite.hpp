#pragma once
// A picture cut from a texture: the rectangle in texture pixels, the pivot as a fraction of that
// rectangle, and how many pixels make one world unit.
#include "platform/render/Rect.hpp"
#include "platform/render/Texture2D.hpp"

#include <memory>

namespace qn {

class Sprite : public Asset {
 public:
    Ref<Texture2D> texture;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;

    // The size in world units (rect size / pixelsPerUnit).
    Vec2 world_size() const;

    // A sprite made at run time (a downloaded picture, say); a pixelsPerUnit of 0 or less means 100.
    static std::unique_ptr<Sprite> create(Texture2D* texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixels_per_unit = 100);

    // JSON kind "Sprite": {"texture": {"asset": "..."}, "rect": {"x","y","width","height"},
    // "pivot": [0.5, 0.5], "pixelsPerUnit": 100}; the rect defaults to the whole texture.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);
};

}  // namespace qn
