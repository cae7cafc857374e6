#pragma once
// The graphics card's copies of textures: images are uploaded on first use and again when their pixels
// change; a camera's render texture becomes a frame buffer with a colour texture and a depth buffer.
// Entries of destroyed textures are dropped by sweep().
#include "platform/engine/Object.hpp"
#include "platform/render/Texture.hpp"

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

namespace qn {

class RenderTexture;

class TextureCache {
 public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture to sample: an image's copy, a render texture's colour, or white for none.
    GLuint texture(const Texture* t);
    // The frame buffer a camera with this target draws into (made or resized as needed).
    GLuint framebuffer(const RenderTexture* t);
    GLuint white() const { return white_; }
    void sweep();

 private:
    struct Entry {
        Ref<Texture> ref;
        GLuint tex = 0, fbo = 0, depth = 0;
        uint64_t revision = 0;
        int width = 0, height = 0;
    };
    Entry& entry(const Texture* t);
    static void release(Entry& e);

    std::unordered_map<const Texture*, Entry> entries_;
    GLuint white_ = 0;
};

}  // namespace qn
