/*
 * Makes sprites from code or JSON and gives their size in world units. load reads the fields in
 * whatever order they come, then checks the numbers and fills in a missing rect.
 */
#include "platform/render/Sprite.hpp"

#include "platform/scene/Resources.hpp"

#include <nlohmann/json.hpp>
#include <cmath>

namespace qn {

Vec2 Sprite::world_size() const {
    // The field is public and can change after creation, so the fallback is repeated here. A rect
    // of 200 x 50 pixels at 100 gives 2 x 0.5.
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    return rect.size() / ppu;
}

std::unique_ptr<Sprite> Sprite::create(Texture2D* texture, Rect rect, Vec2 pivot, float pixels_per_unit) {
    auto s = std::make_unique<Sprite>();
    s->texture = texture;
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixels_per_unit > 0 ? pixels_per_unit : 100;
    return s;
}

std::unique_ptr<Asset> Sprite::load(const Json& data, const std::string&) {
    auto s = std::make_unique<Sprite>();
    bool has_rect = false;
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& k = it.key();
        try {
            if (k == "type") continue;
            if (k == "name") Codec<std::string>::read(s->name, it.value(), nullptr);
            else if (k == "texture") Codec<Ref<Texture2D>>::read(s->texture, it.value(), &Resources::asset_resolver());
            else if (k == "rect") Codec<Rect>::read(s->rect, it.value(), nullptr), has_rect = true;
            else if (k == "pivot") Codec<Vec2>::read(s->pivot, it.value(), nullptr);
            else if (k == "pixelsPerUnit") Codec<float>::read(s->pixelsPerUnit, it.value(), nullptr);
            else throw FieldError("unknown field");
        } catch (FieldError& e) {
            // Puts the key before any inner position: "x" under "rect" becomes "rect.x", and an
            // empty one becomes just "rect".
            e.where = k + (e.where.empty() ? "" : "." + e.where);
            throw;
        }
    }
    if (!(s->pixelsPerUnit > 0) || !std::isfinite(s->pixelsPerUnit))
        throw FieldError("must be a positive number", "pixelsPerUnit");
    if (s->rect.width < 0 || s->rect.height < 0) throw FieldError("negative size", "rect");
    // Done after the loop because the texture may come after other keys. A rect given with zero
    // size is kept.
    if (!has_rect && s->texture)
        s->rect = {0, 0, static_cast<float>(s->texture->width()), static_cast<float>(s->texture->height())};
    return s;
}

}  // namespace qn
