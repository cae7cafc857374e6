/*
 * Keeps GL objects for engine textures in entries_, keyed by the texture's address. texture() and
 * framebuffer() both fetch their record through entry(), which discards what belonged to an
 * earlier texture at that address, and then rebuild only what no longer matches. The GL context
 * must be current for all of it, the destructor included.
 */
#include "platform/window/TextureCache.hpp"

#include "platform/render/RenderTexture.hpp"
#include "platform/render/Texture2D.hpp"

namespace qn {

namespace {

// Leaves the new texture bound. There are no mipmaps, so the minifying filter must be set: GL's
// default expects them and the texture would be incomplete.
GLuint make_texture(int w, int h, const void* pixels, bool smooth) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

}  // namespace

TextureCache::TextureCache() {
    const uint32_t px = 0xffffffffu;
    white_ = make_texture(1, 1, &px, false);
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_) release(e);
    glDeleteTextures(1, &white_);
}

// Zeroes the names afterwards, so releasing an entry twice or before it holds anything does no
// harm.
void TextureCache::release(Entry& e) {
    if (e.tex) glDeleteTextures(1, &e.tex);
    if (e.fbo) glDeleteFramebuffers(1, &e.fbo);
    if (e.depth) glDeleteRenderbuffers(1, &e.depth);
    e.tex = e.fbo = e.depth = 0;
}

TextureCache::Entry& TextureCache::entry(const Texture* t) {
    // A new key starts with an empty ref, so it takes the same path as a reused address.
    Entry& e = entries_[t];
    // Same address, another texture: the old one was destroyed.
    if (e.ref.get() != t) {
        release(e);
        e = Entry{};
        e.ref = Ref<Texture>(const_cast<Texture*>(t));
    }
    return e;
}

GLuint TextureCache::texture(const Texture* t) {
    if (!t) return white_;
    if (auto* rt = dynamic_cast<const RenderTexture*>(t)) {
        // Creates or resizes the target first; only then is the colour texture in its entry
        // current.
        framebuffer(rt);
        return entry(t).tex;
    }
    auto* img = dynamic_cast<const Texture2D*>(t);
    if (!img || img->width() <= 0 || img->height() <= 0 || img->pixels().empty()) return white_;
    Entry& e = entry(t);
    // The test of e.tex matters for a new entry, whose revision 0 could equal the image's.
    if (e.tex && e.revision == img->revision() && e.width == img->width() && e.height == img->height()) return e.tex;
    // Same size, new pixels: the storage is reused and overwritten. An image going from 256 x 256
    // to 512 x 512 takes the other branch and gets a new GL name, so callers should ask again each
    // time rather than keep it.
    if (e.tex && e.width == img->width() && e.height == img->height()) {
        glBindTexture(GL_TEXTURE_2D, e.tex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, e.width, e.height, GL_RGBA, GL_UNSIGNED_BYTE, img->pixels().data());
    } else {
        release(e);
        e.tex = make_texture(img->width(), img->height(), img->pixels().data(), true);
        e.width = img->width();
        e.height = img->height();
    }
    e.revision = img->revision();
    return e.tex;
}

GLuint TextureCache::framebuffer(const RenderTexture* t) {
    // 0 is GL's default frame buffer.
    if (!t) return 0;
    Entry& e = entry(t);
    // A size of zero or less becomes 1, since an attachment without area would leave the frame
    // buffer incomplete.
    const int w = t->width() > 0 ? t->width() : 1, h = t->height() > 0 ? t->height() : 1;
    if (e.fbo && e.width == w && e.height == h) return e.fbo;
    release(e);
    e.width = w;
    e.height = h;
    e.tex = make_texture(w, h, nullptr, true);
    glGenRenderbuffers(1, &e.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &e.fbo);
    GLint previous = 0;
    // The caller may be in the middle of drawing elsewhere, so its binding is put back after the
    // attachments are made.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.tex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return e.fbo;
}

void TextureCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.ref) {
            release(it->second);
            // erase() returns the next entry, so the loop only steps forward itself when it keeps
            // one.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace qn
