/*
 * Enters the render component classes in ClassRegistry and the loaders of their asset kinds in
 * AssetKinds, each under a text name. AssetStore looks a loader up by the "type" of an asset file
 * and fails on an unknown one, so this has to run before such assets are loaded.
 */
#include "platform/render/register.hpp"

#include "platform/render/Camera.hpp"
#include "platform/render/GrayscaleEffect.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/render/Texture2D.hpp"

namespace qn {

void register_render_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Camera>("Camera");
    r.add<GrayscaleEffect>("GrayscaleEffect");
    r.add<Light>("Light");
    r.add<Renderer>("Renderer");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.add<SpriteRenderer>("SpriteRenderer");
    // The text is what asset files write as "type"; renaming it breaks them.
    AssetKinds::add("Material", &Material::load);
    AssetKinds::add("Sprite", &Sprite::load);
    AssetKinds::add("Texture2D", &Texture2D::load);
    AssetKinds::add("RenderTexture", &RenderTexture::load);
}

}  // namespace qn
