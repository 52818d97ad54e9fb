/*
 * Gathers 2D triangles and sends them to GL in as few draws as the state changes allow. A frame
 * runs from begin, which resets the state, through draw and quad, which append to one vertex and
 * index list, to end, which sends what is left. Switching texture, clip rectangle, effect or view
 * first sends the pending triangles under the old settings, which keeps the drawing order. init
 * must succeed before textures or triangles are accepted, and the GL context must be current for
 * the calls that reach GL.
 */
#include "engine/render/sprite_batcher.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/shader_sources.h"

namespace eng {

using namespace render_detail;

namespace {
// Size and format are kept because partial updates clip against the one and derive bytes per pixel
// from the other.
struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    PixelFormat format = PixelFormat::RGBA8;
};

// Compares exactly, as a needless difference costs only one more draw. A field added to the effect
// must be added here too, or sprites would be drawn with the previous value.
bool sameEffect(const Draw2DEffect& a, const Draw2DEffect& b) {
    return a.grey == b.grey && a.flowlight == b.flowlight && a.flowTexture == b.flowTexture &&
           a.flowColor == b.flowColor && a.flowOffset == b.flowOffset && a.tiling == b.tiling &&
           a.bandWidth == b.bandWidth && a.spriteRect.x == b.spriteRect.x &&
           a.spriteRect.y == b.spriteRect.y && a.spriteRect.width == b.spriteRect.width &&
           a.spriteRect.height == b.spriteRect.height;
}
}  // namespace

// Texture, scissor, effect and view describe the triangles already waiting, so they may change
// only after send() or once the lists are emptied.
struct SpriteBatcher::Impl {
    Program program;
    GpuBuffers buffers;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    uint64_t texture = kNoTexture;
    bool scissor = false;
    Rect scissorRect;
    Draw2DEffect effect;
    bool world = false;
    Matrix4 viewProj;
    int width = 0, height = 0;
    int drawCalls = 0, triangles = 0;
    bool ready = false;

    void send();
    void bindTexture(GLenum unit, uint64_t key, int& mode);
};

SpriteBatcher::SpriteBatcher() : impl_(std::make_unique<Impl>()) {}

SpriteBatcher::~SpriteBatcher() {
    release();
}

// Can be called repeatedly: the ready flag lets the destructor run after an explicit release
// without touching GL again.
void SpriteBatcher::release() {
    Impl& m = *impl_;
    if (!m.ready) return;
    for (auto& [k, t] : m.textures) glDeleteTextures(1, &t.id);
    m.textures.clear();
    m.program.release();
    m.buffers.release();
    m.ready = false;
}

bool SpriteBatcher::init(bool gles) {
    Impl& m = *impl_;
    if (!m.program.build("interface", kUiVertex, kUiFragment, gles)) return false;
    m.buffers.create(VertexFormat::Ui);
    m.ready = true;
    return true;
}

// Creates the texture or replaces it whole. A known key keeps its GL name and gets new storage, so
// size and format may change.
void SpriteBatcher::setTexture(uint64_t key, int width, int height, PixelFormat format, const uint8_t* pixels,
                               bool smooth) {
    Impl& m = *impl_;
    if (!m.ready) return;
    if (key == kNoTexture || width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        log::error("sprites: refusing texture ", key, " of ", width, " x ", height);
        return;
    }
    GpuTexture& t = m.textures[key];
    if (!t.id) glGenTextures(1, &t.id);
    t.width = width;
    t.height = height;
    t.format = format;
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Rows are tightly packed. GL's default alignment of 4 would read a one-channel row of 5
    // pixels as 8 bytes and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    std::vector<uint8_t> zeros;
    size_t bpp = format == PixelFormat::RGBA8 ? 4 : 1;
    // GL leaves the contents undefined when given no pixels, so a blank texture is filled with
    // zeros explicitly.
    if (!pixels) {
        zeros.assign(static_cast<size_t>(width) * height * bpp, 0);
        pixels = zeros.data();
    }
    if (format == PixelFormat::RGBA8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is uploaded, so the minifying filter must be one without mipmaps; otherwise the
    // texture would be incomplete.
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void SpriteBatcher::updateTexture(uint64_t key, int x, int y, int w, int h, const uint8_t* pixels,
                                  int stride) {
    Impl& m = *impl_;
    auto it = m.textures.find(key);
    if (!m.ready || it == m.textures.end() || !pixels) return;
    GpuTexture& t = it->second;
    int bpp = t.format == PixelFormat::RGBA8 ? 4 : 1;
    // Clip to the texture.
    int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, t.width),
        y1 = std::min(y + h, t.height);
    // Also refuses a stride shorter than one source row: 10 RGBA pixels need at least 40 bytes.
    if (x0 >= x1 || y0 >= y1 || stride < w * bpp) return;
    // Batched triangles may still sample the old texels.
    if (m.texture == key) m.send();
    // Skips the source rows and columns that were clipped away. For RGBA at x = -2, y = -1 with a
    // stride of 40, reading starts at byte 40 + 8 = 48.
    const uint8_t* start = pixels + static_cast<size_t>(y0 - y) * stride + static_cast<size_t>(x0 - x) * bpp;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels, not bytes. It lets a clipped part be read straight from
    // the wider source.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / bpp);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0,
                    t.format == PixelFormat::RGBA8 ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, start);
    // This setting belongs to the context and would distort later uploads that expect packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

bool SpriteBatcher::hasTexture(uint64_t key) const {
    return impl_->textures.count(key) != 0;
}

Vector2 SpriteBatcher::textureSize(uint64_t key) const {
    auto it = impl_->textures.find(key);
    if (it == impl_->textures.end()) return {};
    return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
}

void SpriteBatcher::releaseTexture(uint64_t key) {
    Impl& m = *impl_;
    auto it = m.textures.find(key);
    if (it == m.textures.end()) return;
    // Waiting triangles still refer to this texture, so they are drawn before it is deleted.
    if (m.texture == key) m.send();
    glDeleteTextures(1, &it->second.id);
    m.textures.erase(it);
}

int SpriteBatcher::width() const {
    return impl_->width;
}
int SpriteBatcher::height() const {
    return impl_->height;
}
int SpriteBatcher::drawCalls() const {
    return impl_->drawCalls;
}
int SpriteBatcher::triangles() const {
    return impl_->triangles;
}

// Setting the same rectangle again keeps the batch whole.
void SpriteBatcher::setScissor(const Rect& r) {
    Impl& m = *impl_;
    if (m.scissor && r.x == m.scissorRect.x && r.y == m.scissorRect.y && r.width == m.scissorRect.width &&
        r.height == m.scissorRect.height)
        return;
    m.send();
    m.scissor = true;
    m.scissorRect = r;
}

void SpriteBatcher::clearScissor() {
    Impl& m = *impl_;
    if (!m.scissor) return;
    m.send();
    m.scissor = false;
}

void SpriteBatcher::setEffect(const Draw2DEffect& e) {
    Impl& m = *impl_;
    if (sameEffect(e, m.effect)) return;
    m.send();
    m.effect = e;
}

// Goes through setEffect, so clearing an effect that is already the default does not split the
// batch.
void SpriteBatcher::clearEffect() {
    setEffect(Draw2DEffect{});
}

// Sends every time, without comparing matrices; going back to the screen view is free when it is
// already active.
void SpriteBatcher::setWorldView(const Matrix4& vp) {
    Impl& m = *impl_;
    m.send();
    m.world = true;
    m.viewProj = vp;
}

void SpriteBatcher::setScreenView() {
    Impl& m = *impl_;
    if (!m.world) return;
    m.send();
    m.world = false;
}

void SpriteBatcher::draw(uint64_t texture, const Vertex2D* v, size_t vertexCount, const uint32_t* idx,
                         size_t indexCount) {
    Impl& m = *impl_;
    if (!m.ready || !v || !idx || vertexCount == 0 || indexCount < 3) return;
    if (texture != m.texture) {
        m.send();
        m.texture = texture;
    }
    // Indices count from the caller's first vertex and are shifted to the shared list: with 4
    // vertices waiting, index 2 becomes 6.
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex2D& s = v[i];
        m.vertices.push_back({{s.position.x, s.position.y, s.z},
                              {s.uv.x, s.uv.y},
                              {toByte(s.color.r), toByte(s.color.g), toByte(s.color.b), toByte(s.color.a)}});
    }
    // Leftover indices that form no full triangle are ignored, so 8 indices count as 6.
    size_t whole = indexCount - indexCount % 3;
    for (size_t i = 0; i < whole; i += 3) {
        // A triangle that points outside its own vertices is dropped.
        if (idx[i] >= vertexCount || idx[i + 1] >= vertexCount || idx[i + 2] >= vertexCount) continue;
        m.indices.insert(m.indices.end(), {base + idx[i], base + idx[i + 1], base + idx[i + 2]});
    }
}

// d grows upwards from its lower-left corner while v grows downwards from the texture's first row,
// so the lower edge takes uv.y + uv.height. With the full uv, the corner (d.x, d.y) samples (0,
// 1).
void SpriteBatcher::quad(uint64_t texture, const Rect& d, const Rect& uv, const Color& c) {
    const Vertex2D v[4] = {{{d.x, d.y}, {uv.x, uv.y + uv.height}, c},
                           {{d.x, d.y + d.height}, {uv.x, uv.y}, c},
                           {{d.x + d.width, d.y + d.height}, {uv.x + uv.width, uv.y}, c},
                           {{d.x + d.width, d.y}, {uv.x + uv.width, uv.y + uv.height}, c}};
    const uint32_t i[6] = {0, 1, 2, 2, 3, 0};
    draw(texture, v, 4, i, 6);
}

void SpriteBatcher::flush() {
    impl_->send();
}

// Leftover triangles are dropped, not drawn, and no clip, effect or view carries over from the
// frame before.
void SpriteBatcher::begin(int w, int h) {
    Impl& m = *impl_;
    m.width = w;
    m.height = h;
    m.drawCalls = m.triangles = 0;
    m.vertices.clear();
    m.indices.clear();
    m.texture = kNoTexture;
    m.scissor = false;
    m.effect = {};
    m.world = false;
}

void SpriteBatcher::end() {
    Impl& m = *impl_;
    m.send();
    // An enabled scissor test would also clip a later glClear.
    glDisable(GL_SCISSOR_TEST);
}

// The mode matches u_textureMode in the fragment shader: 0 colour only, 1 RGBA, 2 coverage. An
// unknown key gives 0, so the triangles appear in their vertex colours.
void SpriteBatcher::Impl::bindTexture(GLenum unit, uint64_t key, int& mode) {
    auto it = textures.find(key);
    glActiveTexture(unit);
    if (it == textures.end()) {
        mode = 0;
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    mode = it->second.format == PixelFormat::RGBA8 ? 1 : 2;
    glBindTexture(GL_TEXTURE_2D, it->second.id);
}

void SpriteBatcher::Impl::send() {
    // Vertices can be waiting without indices when all their triangles were dropped; they are
    // cleared too.
    if (indices.empty()) {
        vertices.clear();
        return;
    }
    // World sprites are hidden by nearer geometry, but with depth writes off they never hide
    // anything themselves.
    if (world)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so the target's coverage stays right: 0.5 over an opaque pixel
    // gives 0.5 + 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        int x = static_cast<int>(scissorRect.x), y = static_cast<int>(scissorRect.y);
        // GL rejects negative sizes, so they become 0, which clips everything.
        glScissor(x, y, std::max(0, static_cast<int>(scissorRect.width + 0.5f)),
                  std::max(0, static_cast<int>(scissorRect.height + 0.5f)));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    program.use();
    // The shader divides by this size, hence the minimum of 1.
    program.set("u_screen",
                Vector2{static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))});
    program.set("u_world", world ? 1 : 0);
    program.set("u_viewProj", viewProj);
    int mode = 0;
    bindTexture(GL_TEXTURE0, texture, mode);
    // A sampler takes the number of its texture unit, not the texture's GL name.
    program.set("u_texture", 0);
    program.set("u_textureMode", mode);
    program.set("u_grey", effect.grey);
    program.set("u_flow", effect.flowlight ? 1 : 0);
    if (effect.flowlight) {
        int flowMode = 0;
        bindTexture(GL_TEXTURE1, effect.flowTexture, flowMode);
        program.set("u_flowTexture", 1);
        program.set("u_flowHasTexture", flowMode != 0 ? 1 : 0);
        program.set("u_flowColor", effect.flowColor);
        program.set("u_flowRect", Vector4{effect.spriteRect.x, effect.spriteRect.y, effect.spriteRect.width,
                                          effect.spriteRect.height});
        program.set("u_flowParams",
                    Vector4{effect.flowOffset, effect.tiling.x, effect.tiling.y, effect.bandWidth});
        // The texture upload methods bind to whichever unit is active, so unit 0 is selected
        // again.
        glActiveTexture(GL_TEXTURE0);
    }
    buffers.upload(vertices.data(), vertices.size() * sizeof(UiVertex), indices.data(), indices.size(), true);
    buffers.draw();
    ++drawCalls;
    triangles += static_cast<int>(indices.size() / 3);
    vertices.clear();
    indices.clear();
}

}  // namespace eng
