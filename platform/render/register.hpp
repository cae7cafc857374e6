#pragma once

namespace qn {

// Cameras, lights and renderers, and the asset kinds Material, Sprite, Texture2D and RenderTexture.
void register_render_classes();

}  // namespace qn
