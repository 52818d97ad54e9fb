/*
 * Draws a whole frame with OpenGL: each camera in turn, then the overlay drawers on top. render()
 * guards against re-entry and calls Impl::renderFrame, which refreshes the static batches, sweeps
 * the caches and picks the sun before renderCamera runs its passes. Meshes and textures are
 * converted on first use by localMesh and textureFor and kept in maps keyed by address, with weak
 * pointers to notice a reused address. The passes share GL state and the mesh program, so their
 * order matters. attach() must succeed before anything is drawn.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/gfx/blob_shadow.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/gfx_world.h"
#include "engine/gfx/light.h"
#include "engine/gfx/mesh_renderer.h"
#include "engine/gfx/particle_system.h"
#include "engine/gfx/render_settings.h"
#include "engine/gfx/screen.h"
#include "engine/render/internal/gl_objects.h"
#include "engine/render/internal/shader_sources.h"
#include "engine/render/window.h"

namespace eng {

using namespace render_detail;

namespace {
// setCameraLighting cuts its list to this length and indexes u_pointPos and u_pointColor below it,
// so the shader's arrays need at least as many elements.
constexpr int kMaxPointLights = 4;
// Serves twice: as the gap between sweeps and as the idle age past which a mesh is dropped. A mesh
// aged exactly 300 at one sweep survives until the next, so it can linger for about 600 frames.
constexpr int64_t kCacheSweepFrames = 300;

// A mesh converted to the renderer's vertex layout. The CPU copy feeds static batches and merged
// buckets; gpu is filled by drawSingle when the mesh is first drawn alone, so uploaded stays false
// for a mesh that is merely merged.
struct LocalMesh {
    std::weak_ptr<const Mesh> source;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    GpuBuffers gpu;
    bool uploaded = false;
    int64_t lastUsed = 0;
};

// Size and format record what the GL storage was allocated with; textureFor compares them to
// decide whether a partial update fits.
struct GpuTexture {
    std::weak_ptr<Texture> source;
    GLuint id = 0;
    uint32_t version = 0;
    int width = 0, height = 0;
    TextureFormat format = TextureFormat::RGBA8;
};

// Geometry of static renderers baked into world space. The members are held through Ref so that
// lastDrawnFrame can be stamped on those that still exist.
struct StaticBatch {
    MaterialPtr material;
    int layer = 0;
    Color tint = Color::white();
    Bounds bounds;
    GpuBuffers gpu;
    size_t vertices = 0, triangles = 0;
    std::vector<Ref<MeshRenderer>> members;
};

// Merged geometry of one material and tint for one camera. Buckets are reused between cameras and
// frames to keep their vector capacity, so the material pointer may be stale until the bucket is
// claimed again.
struct Bucket {
    const Material* material = nullptr;
    Color tint = Color::white();
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// A particle already moved to world space. depth is its distance along the camera's forward axis
// and serves as the sort key.
struct ParticleQuad {
    Vector3 position;
    Vector3 velocity;
    float size = 1, rotation = 0, depth = 0;
    Color color;
    ParticleRenderMode mode = ParticleRenderMode::Billboard;
    float lengthScale = 1;
};

struct ParticleBucket {
    const Material* material = nullptr;
    std::vector<ParticleQuad> quads;
};

struct View {
    Camera* camera = nullptr;
    Matrix4 viewProj;
    Frustum frustum;
    Vector3 position, right, up, forward;
};

struct PointLight {
    Vector3 position;
    float range = 0;
    Color color;
};

// Normal matrix (inverse transpose of the upper 3 x 3), column-major.
void normalMatrix(const Matrix4& m, float out[9]) {
    // Normals need the inverse transpose to stay perpendicular to a surface under uneven scale:
    // scaling x by 2 scales a normal's x by 0.5. m is indexed [column][row], so storing
    // inv.m[r][c] at column c, row r does the transposing.
    Matrix4 inv = m.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r][c];
}

// Column-major product. The result is not of unit length when the matrix scales, so callers
// normalize it.
Vector3 mul3(const float n[9], const Vector3& v) {
    return {n[0] * v.x + n[3] * v.y + n[6] * v.z, n[1] * v.x + n[4] * v.y + n[7] * v.z,
            n[2] * v.x + n[5] * v.y + n[8] * v.z};
}

void setBlend(BlendMode b) {
    switch (b) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that an opaque target stays opaque: source alpha 0.5
            // over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 + 0.5 =
            // 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds the colour scaled by source alpha and leaves the target's alpha as it is.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

// A steady clock, so that a change of the system time cannot distort renderMs.
double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Built on first use and shared by the renderers that have no material, which gives them one
// material id and lets them be merged.
const MaterialPtr& defaultMaterial() {
    static const MaterialPtr m = std::make_shared<Material>(Shader::standard(), "Default");
    return m;
}
const MaterialPtr& defaultParticleMaterial() {
    static const MaterialPtr m =
        std::make_shared<Material>(Shader::find("Particles/Alpha Blended"), "Default-Particle");
    return m;
}
}  // namespace

// The GL objects, caches and scratch data behind Renderer. The bucket and billboard vectors are
// members so that their memory survives from frame to frame.
struct Renderer::Impl {
    Renderer& self;
    Window* window = nullptr;
    bool gles = false;
    Program mesh, sky, billboard;
    GpuBuffers meshStream, billboardStream, skyTriangle;
    SpriteBatcher sprites;
    std::unordered_map<const Mesh*, LocalMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::vector<StaticBatch> statics;
    // World version the static batches were built from; renderFrame rebuilds them when the two
    // differ.
    uint64_t staticVersion = 0;
    std::vector<Bucket> buckets;
    std::unordered_map<uint64_t, size_t> bucketIndex;
    std::vector<ParticleBucket> particleBuckets;
    std::vector<BillboardVertex> billboardVertices;
    std::vector<uint32_t> billboardIndices;
    // id 0 marks the drawer installed by setOverlayDrawer; addOverlayDrawer hands out ids from 1.
    struct Drawer {
        int id;
        int order;
        OverlayDrawer fn;
    };
    std::vector<Drawer> drawers;
    int nextDrawer = 1;
    FrameStats stats;
    // Set while renderFrame runs, so that an overlay drawer which calls render() gets an immediate
    // return instead of a nested frame.
    bool rendering = false;
    int64_t lastSweep = 0;
    // Lighting of the frame.
    Vector3 sunDir{0.3f, -0.8f, 0.4f};
    Color sunColor = Color::black();
    std::vector<PointLight> points;
    // The current camera's transparent meshes, drawn after its opaque ones.
    struct QueuedTransparent {
        // A raw pointer is enough because the queue is filled and used within the same camera's
        // passes, and cleared before the next camera fills it.
        MeshRenderer* renderer;
        float distance;
    };
    std::vector<QueuedTransparent> transparent;

    explicit Impl(Renderer& r) : self(r) {}

    bool build();
    void releaseGl();
    void renderFrame();
    void renderCamera(Camera& cam);
    static View viewOf(Camera& cam);
    // Clears the camera's rectangle; true when the sky is to be drawn.
    bool clearCamera(const Camera& cam, int x, int y, int w, int h);
    void setCameraLighting(const View& v, GfxWorld& world);
    void setWorldModel();
    void drawStaticBatches(const View& v);
    void drawMovingOpaque(const View& v, GfxWorld& world);
    void drawTransparent();
    void drawSky(const View& v, const Material& skyMat);
    void setFrameLighting(GfxWorld& world);
    void setViewUniforms(Program& p, const View& v);
    void applyMaterial(const Material& m, const Color& tint);
    LocalMesh* localMesh(const MeshPtr& m);
    GLuint textureFor(const TexturePtr& t);
    void rebuildStatics(GfxWorld& world);
    void appendToBucket(Bucket& b, const LocalMesh& lm, const Matrix4& model);
    Bucket& bucketFor(const Material* m, int lightmapIndex, const Color& tint);
    void drawBucket(Bucket& b, bool dynamicBatch);
    void drawSingle(LocalMesh& lm, const Matrix4& model, const Material& mat, const Color& tint);
    void drawShadows(const View& v, GfxWorld& world);
    void drawParticles(const View& v, GfxWorld& world);
    void sweepCaches();
    // Assumes triangle lists, three indices to a triangle. Interface draws do not come through
    // here; renderFrame adds them from the sprite batcher's own counts.
    void count(size_t indices, size_t vertices) {
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(indices / 3);
        stats.vertices += static_cast<int>(vertices);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>(*this)) {}

// Detaching deletes the GL objects, so a window that is still attached must have its context at
// this point.
Renderer::~Renderer() {
    detach();
}

// Attaching again starts from scratch. gles has to be set before build(), which chooses the shader
// header by it, and a failed build is rolled back so that attached() reports false.
bool Renderer::attach(Window& window) {
    detach();
    if (!window.isOpen()) {
        log::error("renderer: the window is not open");
        return false;
    }
    impl_->window = &window;
    impl_->gles = window.isGles();
    if (!impl_->build()) {
        impl_->releaseGl();
        impl_->window = nullptr;
        return false;
    }
    return true;
}

void Renderer::detach() {
    if (!impl_->window) return;
    impl_->releaseGl();
    impl_->window = nullptr;
}

bool Renderer::attached() const {
    return impl_->window != nullptr;
}

bool Renderer::Impl::build() {
    if (!mesh.build("mesh", kMeshVertex, kMeshFragment, gles)) return false;
    if (!sky.build("sky", kSkyVertex, kSkyFragment, gles)) return false;
    if (!billboard.build("billboard", kBillboardVertex, kBillboardFragment, gles)) return false;
    if (!sprites.init(gles)) return false;
    meshStream.create(VertexFormat::Mesh);
    billboardStream.create(VertexFormat::Billboard);
    skyTriangle.create(VertexFormat::Sky);
    // One oversized triangle covers the whole clip square: its long edge runs along x + y = 2,
    // through the corner (1, 1). A quad would need a second triangle and a seam.
    const float tri[6] = {-1, -1, 3, -1, -1, 3};
    const uint32_t idx[3] = {0, 1, 2};
    skyTriangle.upload(tri, sizeof(tri), idx, 3, false);
    // No batches exist in this context yet, so the version must not still match the one from an
    // earlier attachment.
    staticVersion = 0;
    return true;
}

void Renderer::Impl::releaseGl() {
    mesh.release();
    sky.release();
    billboard.release();
    meshStream.release();
    billboardStream.release();
    skyTriangle.release();
    sprites.release();
    meshes.clear();
    // LocalMesh and StaticBatch free their buffers in their destructors; GpuTexture has none, so
    // its ids are deleted by hand before the map is cleared.
    for (auto& [k, t] : textures)
        if (t.id) glDeleteTextures(1, &t.id);
    textures.clear();
    statics.clear();
    staticVersion = 0;
}

// enabled is tested just here; direct calls to render() and capture() draw regardless.
void Renderer::onRender() {
    if (enabled) render();
}

void Renderer::render() {
    Impl& m = *impl_;
    if (!m.window || m.rendering) return;
    m.rendering = true;
    m.renderFrame();
    m.rendering = false;
}

// Replaces the previous entry with id 0; an empty drawer just removes it. The new one has order 0,
// and the stable sort leaves it behind entries of order 0 that were there before.
void Renderer::setOverlayDrawer(OverlayDrawer drawer) {
    auto& d = impl_->drawers;
    d.erase(std::remove_if(d.begin(), d.end(), [](const Impl::Drawer& x) { return x.id == 0; }), d.end());
    if (drawer) d.push_back({0, 0, std::move(drawer)});
    std::stable_sort(d.begin(), d.end(),
                     [](const Impl::Drawer& a, const Impl::Drawer& b) { return a.order < b.order; });
}

void Renderer::setOverlayDrawer(std::function<void(int, int)> drawer) {
    // Tested before wrapping, because the lambda around an empty function would itself count as
    // set and throw when called.
    if (!drawer) {
        setOverlayDrawer(OverlayDrawer{});
        return;
    }
    setOverlayDrawer(OverlayDrawer([fn = std::move(drawer)](SpriteBatcher&, int w, int h) { fn(w, h); }));
}

// Lower orders are called first; equal orders keep the sequence in which they were added. The
// returned id is the handle for removeOverlayDrawer.
int Renderer::addOverlayDrawer(OverlayDrawer drawer, int order) {
    int id = impl_->nextDrawer++;
    impl_->drawers.push_back({id, order, std::move(drawer)});
    std::stable_sort(impl_->drawers.begin(), impl_->drawers.end(),
                     [](const Impl::Drawer& a, const Impl::Drawer& b) { return a.order < b.order; });
    return id;
}

// An unknown id changes nothing. A drawer removed while the overlay is being drawn may still run
// in that frame, since renderFrame walks a copy of the list.
void Renderer::removeOverlayDrawer(int id) {
    auto& d = impl_->drawers;
    d.erase(std::remove_if(d.begin(), d.end(), [id](const Impl::Drawer& x) { return x.id == id; }), d.end());
}

SpriteBatcher& Renderer::sprites() {
    return impl_->sprites;
}

const FrameStats& Renderer::stats() const {
    return impl_->stats;
}

RgbaImage Renderer::capture() {
    RgbaImage img;
    Impl& m = *impl_;
    if (!m.window) return img;
    // Draws a fresh frame and reads it back right away, before a buffer swap can leave the back
    // buffer undefined.
    render();
    int w = m.window->drawableWidth(), h = m.window->drawableHeight();
    if (w <= 0 || h <= 0) return img;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    img.width = w;
    img.height = h;
    img.rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // GL's first row is the bottom one and the image's first row is the top: with h = 3, image row
    // 0 comes from raw row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(&raw[static_cast<size_t>(h - 1 - y) * row], row, &img.rgba[static_cast<size_t>(y) * row]);
    // The framebuffer's alpha is whatever blending left; a screenshot is opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool Renderer::screenshot(const std::string& path) {
    if (!impl_->window) {
        log::error("screenshot: no window to take it from");
        return false;
    }
    // render() would return at once in this state, and the pixels read would be those of a
    // half-drawn frame.
    if (impl_->rendering) {
        log::error("screenshot: cannot be taken while a frame is being drawn");
        return false;
    }
    RgbaImage img = capture();
    if (!img.writePng(path)) return false;
    log::info("screenshot: wrote ", path, " (", img.width, " x ", img.height, ")");
    return true;
}

// ---------------------------------------------------------------- caches

LocalMesh* Renderer::Impl::localMesh(const MeshPtr& m) {
    if (!m || m->positions.empty() || m->indices.size() < 3) return nullptr;
    // The pointer handed out survives later insertions, since unordered_map does not move its
    // elements. Erasing the entry is what ends it, and sweepCaches does that before the cameras
    // are drawn.
    LocalMesh& lm = meshes[m.get()];
    lm.lastUsed = Time::frameCount();
    if (!lm.source.expired() && lm.source.lock() == m) return &lm;
    // New, or another mesh now lives at the same address.
    lm.source = m;
    // Makes drawSingle upload again, since the buffers may still hold the earlier mesh.
    lm.uploaded = false;
    const size_t n = m->positions.size();
    lm.vertices.resize(n);
    // An attribute array counts when its length matches the positions. Otherwise the whole mesh
    // gets a default: white, uv (0, 0), or normals worked out from the triangles below.
    bool haveNormals = m->normals.size() == n, haveColors = m->colors.size() == n,
         haveUvs = m->uvs.size() == n;
    for (size_t i = 0; i < n; ++i) {
        MeshVertex& v = lm.vertices[i];
        const Vector3& p = m->positions[i];
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
        Vector3 nn = haveNormals ? m->normals[i] : Vector3::up();
        v.normal[0] = nn.x;
        v.normal[1] = nn.y;
        v.normal[2] = nn.z;
        Color c = haveColors ? m->colors[i] : Color::white();
        v.color[0] = toByte(c.r);
        v.color[1] = toByte(c.g);
        v.color[2] = toByte(c.b);
        v.color[3] = toByte(c.a);
        Vector2 uv = haveUvs ? m->uvs[i] : Vector2{};
        v.uv[0] = uv.x;
        v.uv[1] = uv.y;
    }
    lm.indices.clear();
    lm.indices.reserve(m->indices.size());
    size_t dropped = 0;
    // The bound i + 2 leaves out one or two surplus indices at the end. A triangle that points
    // past the vertices is dropped, which keeps GL from reading beyond the buffer.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
        if (a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        lm.indices.insert(lm.indices.end(), {a, b, c});
        if (!haveNormals) {
            // Flat normals from the winding (clockwise seen from the front).
            Vector3 fn = Vector3::cross(m->positions[b] - m->positions[a], m->positions[c] - m->positions[a])
                             .normalized();
            // A vertex shared by several triangles ends up with the normal of the last one.
            for (uint32_t k : {a, b, c}) {
                lm.vertices[k].normal[0] = fn.x;
                lm.vertices[k].normal[1] = fn.y;
                lm.vertices[k].normal[2] = fn.z;
            }
        }
    }
    if (dropped)
        log::error("renderer: mesh \"", m->name, "\" has ", dropped,
                   " triangles with bad indices; not drawn");
    return lm.indices.empty() ? nullptr : &lm;
}

GLuint Renderer::Impl::textureFor(const TexturePtr& t) {
    if (!t) return 0;
    GpuTexture& g = textures[t.get()];
    // An address can be reused after a texture dies, so the weak pointer has to match as well as
    // the version before the stored id is returned.
    bool fresh = g.source.expired() || g.source.lock() != t;
    if (!fresh && g.version == t->version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Rows are tightly packed: a one-byte format of width 5 has 5-byte rows, which the default
    // alignment of 4 would read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool rgba = t->format() == TextureFormat::RGBA8;
    const GLenum fmt = rgba ? GL_RGBA : GL_RED;
    const TextureRect& d = t->dirtyRect();
    // A partial update needs storage of the same size and format. The row length lets GL step
    // through the full-width image, and start skips to the first dirty texel: width 64, 4 bytes
    // per pixel and a rectangle at (2, 3) give (3 * 64 + 2) * 4 = 776.
    if (!fresh && g.width == t->width() && g.height == t->height() && g.format == t->format() && !d.empty()) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, t->width());
        const uint8_t* start =
            t->pixels().data() + (static_cast<size_t>(d.y) * t->width() + d.x) * t->bytesPerPixel();
        glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.width, d.height, fmt, GL_UNSIGNED_BYTE, start);
        // Back to 0, or the next upload of another width would be read with this row length.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, t->width(), t->height(), 0, fmt,
                     GL_UNSIGNED_BYTE, t->pixels().data());
    }
    // Both filters avoid mipmaps, because only level 0 is uploaded; GL's default minifying filter
    // would leave the texture incomplete.
    GLint filter = t->filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = t->wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.source = t;
    g.version = t->version();
    g.width = t->width();
    g.height = t->height();
    g.format = t->format();
    // Cleared after the copy, as the GL texture now holds these changes.
    t->clearDirty();
    return g.id;
}

void Renderer::Impl::sweepCaches() {
    int64_t frame = Time::frameCount();
    // Meshes are dropped when their source has died or when they have been idle too long; textures
    // go just when their source has died.
    if (frame - lastSweep < kCacheSweepFrames) return;
    lastSweep = frame;
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired() || frame - it->second.lastUsed > kCacheSweepFrames)
            it = meshes.erase(it);
        else
            ++it;
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- static batches

void Renderer::Impl::rebuildStatics(GfxWorld& world) {
    statics.clear();
    struct Group {
        StaticBatch batch;
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
        bool hasBounds = false;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, size_t> byKey;
    const RenderSettings& settings = RenderSettings::get();
    // Sizes below 1 are raised to 1, which also rules out a division by zero.
    const float cell = std::max(self.staticCellSize, 1.0f);
    for (MeshRenderer* r : world.meshRenderers()) {
        if (!r->isStatic()) continue;
        const MaterialPtr& mat = r->sharedMaterial() ? r->sharedMaterial() : defaultMaterial();
        if (mat->transparent()) continue;  // drawn sorted with the other transparent ones
        LocalMesh* lm = localMesh(r->mesh());
        if (!lm) continue;
        Bounds b = r->bounds();
        // floor and not a plain cast, which rounds towards zero: with a cell of 20, x = -5 falls
        // in cell -1 and x = 5 in cell 0, where a cast would put both in 0.
        int cx = static_cast<int>(std::floor(b.center.x / cell)),
            cz = static_cast<int>(std::floor(b.center.z / cell));
        int layer = r->gameObject()->layer();
        // Material, layer and lightmap are in the key because a batch is drawn with one of each.
        // The grid cell keeps a batch compact, so that frustum culling can reject it as a whole.
        std::string key = std::to_string(mat->id()) + "/" + std::to_string(layer) + "/" +
                          std::to_string(r->lightmapIndex) + "/" + std::to_string(cx) + "/" +
                          std::to_string(cz);
        auto [it, added] = byKey.emplace(key, groups.size());
        if (added) {
            groups.emplace_back();
            groups.back().batch.material = mat;
            groups.back().batch.layer = layer;
            groups.back().batch.tint = settings.lightmapTint(r->lightmapIndex);
        }
        Group& g = groups[it->second];
        const Matrix4& model = r->transform().localToWorldMatrix();
        float nm[9];
        normalMatrix(model, nm);
        // A mesh's indices start at 0, so they are shifted by the vertices already in the group:
        // after a 24-vertex mesh, index 2 becomes 26.
        uint32_t base = static_cast<uint32_t>(g.vertices.size());
        for (const MeshVertex& v : lm->vertices) {
            MeshVertex o = v;
            Vector3 p = model.multiplyPoint({v.position[0], v.position[1], v.position[2]});
            Vector3 n = mul3(nm, {v.normal[0], v.normal[1], v.normal[2]}).normalized();
            o.position[0] = p.x;
            o.position[1] = p.y;
            o.position[2] = p.z;
            o.normal[0] = n.x;
            o.normal[1] = n.y;
            o.normal[2] = n.z;
            g.vertices.push_back(o);
        }
        for (uint32_t i : lm->indices) g.indices.push_back(base + i);
        if (!g.hasBounds) {
            g.batch.bounds = b;
            g.hasBounds = true;
        } else {
            // Adding the two extreme corners is enough to grow an axis-aligned box around another.
            g.batch.bounds.encapsulate(b.min());
            g.batch.bounds.encapsulate(b.max());
        }
        g.batch.members.emplace_back(r);
    }
    statics.reserve(groups.size());
    // Buffers are created after the scene has been walked, so each group is complete and uploaded
    // once.
    for (Group& g : groups) {
        StaticBatch& b = g.batch;
        b.gpu.create(VertexFormat::Mesh);
        b.gpu.upload(g.vertices.data(), g.vertices.size() * sizeof(MeshVertex), g.indices.data(),
                     g.indices.size(), false);
        b.vertices = g.vertices.size();
        b.triangles = g.indices.size() / 3;
        statics.push_back(std::move(b));
    }
    staticVersion = world.staticVersion();
}

// ---------------------------------------------------------------- frame

void Renderer::Impl::setFrameLighting(GfxWorld& world) {
    RenderSettings& s = RenderSettings::get();
    // The sun named in the settings is used while it is active; otherwise the strongest
    // directional light of the world takes its place.
    Light* sun = s.sun.get();
    if (sun && !sun->isActiveAndEnabled()) sun = nullptr;
    if (!sun)
        for (Light* l : world.lights())
            if (l->type == LightType::Directional && (!sun || l->intensity > sun->intensity)) sun = l;
    if (sun) {
        sunDir = sun->direction().normalized();
        sunColor = sun->color * sun->intensity;
    } else {
        // With a black colour the sun adds no light; the direction is still set so that the
        // uniforms hold a unit vector.
        sunDir = Vector3{0.3f, -0.8f, 0.4f}.normalized();
        sunColor = Color::black();
    }
}

void Renderer::Impl::renderFrame() {
    double t0 = nowMs();
    // Reset before the early exits, so a frame that draws nothing reports zeros.
    stats = {};
    const int width = window->drawableWidth(), height = window->drawableHeight();
    if (width <= 0 || height <= 0) return;
    // Updated before the cameras and overlay drawers run, so that code reading Screen sees the
    // size being drawn.
    if (Screen::width() != width || Screen::height() != height) Screen::setResolution(width, height);
    GfxWorld* world = GfxWorld::current();
    if (!world) return;
    // The batches own their geometry once built, so the sweep may later drop the local copies of
    // opaque static meshes without affecting what is drawn.
    if (staticVersion != world->staticVersion()) rebuildStatics(*world);
    sweepCaches();
    setFrameLighting(*world);

    glViewport(0, 0, width, height);
    // glClear obeys both the scissor box and the depth mask, so they are reset in case other code
    // left them changed.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Meshes wind clockwise seen from the front, the opposite of GL's default.
    glFrontFace(GL_CW);
    glDepthFunc(GL_LEQUAL);

    for (Camera* cam : Camera::drawOrder()) renderCamera(*cam);

    // The interface, last.
    glViewport(0, 0, width, height);
    sprites.begin(width, height);
    auto list = drawers;  // a drawer may add or remove drawers
    for (auto& d : list)
        if (d.fn) d.fn(sprites, width, height);
    sprites.end();
    stats.interfaceDrawCalls = sprites.drawCalls();
    stats.drawCalls += sprites.drawCalls();
    stats.triangles += sprites.triangles();
    glBindVertexArray(0);
    stats.renderMs = nowMs() - t0;
}

void Renderer::Impl::setViewUniforms(Program& p, const View& v) {
    const RenderSettings& s = RenderSettings::get();
    p.set("u_viewProj", v.viewProj);
    p.set("u_cameraPos", v.position);
    int fogMode = 0;
    // 0 is no fog, 1 linear, 2 exponential and 3 the remaining mode. For meshes applyMaterial sets
    // u_fogMode again, since a shader can opt out of fog.
    if (s.fog) fogMode = s.fogMode == FogMode::Linear ? 1 : (s.fogMode == FogMode::Exponential ? 2 : 3);
    p.set("u_fogMode", fogMode);
    p.setRgb("u_fogColor", s.fogColor);
    p.set("u_fogParams", Vector3{s.fogStartDistance, s.fogEndDistance, s.fogDensity});
}

// The mesh program must be in use. The uniforms are all set on each call, with defaults for
// properties the material lacks, so nothing carries over from the previous draw.
void Renderer::Impl::applyMaterial(const Material& m, const Color& tint) {
    const Shader& sh = *m.shader();
    mesh.set("u_color", m.color());
    mesh.set("u_lit", sh.kind == ShaderKind::Lit ? 1 : 0);
    TexturePtr tex = m.mainTexture();
    GLuint id = textureFor(tex);
    // textureFor binds on whichever unit is active when it uploads and does not bind at all on a
    // cache hit, so the texture is bound here to unit 0.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    mesh.set("u_texture", 0);
    mesh.set("u_useTexture", id ? 1 : 0);
    mesh.set("u_textureST", m.getVector("_MainTex_ST", {1, 1, 0, 0}));
    mesh.setRgb("u_tint", tint);
    Color e = m.getColor("_EmissionColor", Color::black());
    mesh.set("u_emission", Vector3{e.r, e.g, e.b});
    float speed = m.getFloat("_SpeedX", 0), width = m.getFloat("_LightWidth", 0);
    // The shine needs both a speed and a positive width; otherwise a strength of 0 is sent.
    float strength = speed != 0 && width > 0 ? m.getFloat("_LightStrength", 0.6f) : 0.0f;
    mesh.set("u_shine", Vector4{speed, width, Time::time(), strength});
    const RenderSettings& s = RenderSettings::get();
    mesh.set("u_fogMode",
             s.fog && sh.fog
                 ? (s.fogMode == FogMode::Linear ? 1 : (s.fogMode == FogMode::Exponential ? 2 : 3))
                 : 0);
    if (m.cullBackFaces())
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    // A transparent material whose blend mode says Opaque would be drawn without blending, so it
    // gets Alpha instead.
    setBlend(m.transparent() ? (m.blend() == BlendMode::Opaque ? BlendMode::Alpha : m.blend()) : m.blend());
}

// One camera's picture, pass by pass: clear (and sky), lights, the opaque
// static batches, the opaque moving meshes (merged where small), blob
// shadows, the transparent meshes far to near, particles.
void Renderer::Impl::renderCamera(Camera& cam) {
    Rect pr = cam.pixelRect();
    int x = static_cast<int>(std::lround(pr.x)), y = static_cast<int>(std::lround(pr.y));
    int w = static_cast<int>(std::lround(pr.width)), h = static_cast<int>(std::lround(pr.height));
    // A rectangle that rounds to nothing is skipped before it is counted.
    if (w <= 0 || h <= 0) return;
    ++stats.cameras;
    GfxWorld& world = *GfxWorld::current();
    const View v = viewOf(cam);

    glViewport(x, y, w, h);
    // The sky comes before the lighting because it switches to its own program; setCameraLighting
    // then makes the mesh program current for the passes below.
    if (clearCamera(cam, x, y, w, h)) drawSky(v, *RenderSettings::get().skybox);
    setCameraLighting(v, world);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    drawStaticBatches(v);
    drawMovingOpaque(v, world);
    drawShadows(v, world);
    drawTransparent();
    drawParticles(v, world);
    // Leaves a neutral state for the next camera and the overlay drawers.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

View Renderer::Impl::viewOf(Camera& cam) {
    View v;
    v.camera = &cam;
    v.viewProj = cam.viewProjectionMatrix();
    v.frustum = Frustum::fromMatrix(v.viewProj);
    const Transform& ct = cam.transform();
    v.position = ct.position();
    v.right = ct.right();
    v.up = ct.up();
    v.forward = ct.forward();
    return v;
}

bool Renderer::Impl::clearCamera(const Camera& cam, int x, int y, int w, int h) {
    // glClear ignores the viewport, so the scissor box confines it to this camera's rectangle and
    // leaves the other cameras' pictures alone.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    bool drawSkyNow = false;
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
            if (RenderSettings::get().skybox) {
                drawSkyNow = true;
                // The sky will cover the rectangle, so clearing the colour as well would be
                // wasted.
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            }
            // Without a sky material this mode falls back to the background colour.
            [[fallthrough]];
        case CameraClearFlags::SolidColor: {
            Color c = cam.backgroundColor;
            glClearColor(c.r, c.g, c.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            // Keeps the colours already there, for a camera that draws on top of an earlier one.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    glDisable(GL_SCISSOR_TEST);
    return drawSkyNow;
}

// The sun, the ambient light and the point lights nearest the camera.
void Renderer::Impl::setCameraLighting(const View& v, GfxWorld& world) {
    const RenderSettings& settings = RenderSettings::get();
    points.clear();
    for (Light* l : world.lights()) {
        if (l->type != LightType::Point || l->intensity <= 0 || l->range <= 0) continue;
        Vector3 p = l->transform().position();
        // Tests the box around the light's range, so that a light which cannot reach the view does
        // not take up one of the few slots.
        if (!v.frustum.intersects({p, {l->range, l->range, l->range}})) continue;
        points.push_back({p, l->range, l->color * l->intensity});
    }
    // Ranked by distance to the edge of the range, not to the light itself: 15 away with range 12
    // scores 3 and beats 10 away with range 2, which scores 8. With the camera inside the range
    // the score is negative.
    std::sort(points.begin(), points.end(), [&](const PointLight& a, const PointLight& b) {
        return Vector3::distance(a.position, v.position) - a.range <
               Vector3::distance(b.position, v.position) - b.range;
    });
    if (points.size() > kMaxPointLights) points.resize(kMaxPointLights);

    mesh.use();
    setViewUniforms(mesh, v);
    mesh.set("u_lightDir", sunDir);
    mesh.setRgb("u_lightColor", sunColor);
    float ai = settings.ambientIntensity;
    // Flat mode sends one colour three times, so the shader needs no separate case for it.
    if (settings.ambientMode == AmbientMode::Flat) {
        mesh.setRgb("u_ambientSky", settings.ambientLight * ai);
        mesh.setRgb("u_ambientEquator", settings.ambientLight * ai);
        mesh.setRgb("u_ambientGround", settings.ambientLight * ai);
    } else {
        mesh.setRgb("u_ambientSky", settings.ambientSkyColor * ai);
        mesh.setRgb("u_ambientEquator", settings.ambientEquatorColor * ai);
        mesh.setRgb("u_ambientGround", settings.ambientGroundColor * ai);
    }
    mesh.set("u_pointCount", static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        // Elements of a uniform array are looked up by name, such as u_pointPos[0]. The range
        // travels as the fourth component of the position.
        std::string n = std::to_string(i);
        mesh.set(("u_pointPos[" + n + "]").c_str(),
                 Vector4{points[i].position.x, points[i].position.y, points[i].position.z, points[i].range});
        mesh.setRgb(("u_pointColor[" + n + "]").c_str(), points[i].color);
    }
}

// Batches are drawn in world space.
void Renderer::Impl::setWorldModel() {
    static const Matrix4 identity;
    static const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    mesh.set("u_model", identity);
    mesh.setMat3("u_normalMatrix", identity3);
}

void Renderer::Impl::drawStaticBatches(const View& v) {
    const int64_t frame = Time::frameCount();
    setWorldModel();
    for (StaticBatch& b : statics) {
        // A material can turn transparent after its batch was built. The batch is then skipped
        // here, and drawMovingOpaque queues the renderers for sorting.
        if (!v.camera->seesLayer(b.layer) || b.material->transparent()) continue;
        if (!v.frustum.intersects(b.bounds)) continue;
        applyMaterial(*b.material, b.tint);
        b.gpu.draw();
        count(b.gpu.indexCount(), b.vertices);
        ++stats.staticBatches;
        // The whole batch is stamped, including members that lie outside the view themselves.
        for (auto& r : b.members)
            if (MeshRenderer* mr = r.get()) mr->lastDrawnFrame = frame;
    }
}

// Everything that moves: small meshes merged per material, big ones alone.
// The transparent ones (static ones too, which are never merged since they
// need sorting) are queued for drawTransparent.
void Renderer::Impl::drawMovingOpaque(const View& v, GfxWorld& world) {
    const RenderSettings& settings = RenderSettings::get();
    const int64_t frame = Time::frameCount();
    transparent.clear();
    // Emptied but not freed, so the capacity is there for this camera's meshes.
    for (Bucket& b : buckets) {
        b.vertices.clear();
        b.indices.clear();
    }
    bucketIndex.clear();
    size_t usedBuckets = 0;
    std::vector<size_t> order;
    for (MeshRenderer* r : world.meshRenderers()) {
        if (r->isStatic()) {
            const MaterialPtr& sm = r->sharedMaterial();
            if (!sm || !sm->transparent()) continue;
        }
        SceneObject* o = r->gameObject();
        if (!o || !v.camera->seesLayer(o->layer())) continue;
        const MaterialPtr& mat = r->sharedMaterial() ? r->sharedMaterial() : defaultMaterial();
        LocalMesh* lm = localMesh(r->mesh());
        if (!lm) continue;
        Bounds b = r->bounds();
        if (!v.frustum.intersects(b)) {
            ++stats.renderersCulled;
            continue;
        }
        ++stats.renderersDrawn;
        r->lastDrawnFrame = frame;
        if (mat->transparent()) {
            // Distance to the centre of the bounds, so a large mesh is sorted as if it were all at
            // one depth.
            transparent.push_back({r, Vector3::distance(b.center, v.position)});
            continue;
        }
        const Matrix4& model = r->transform().localToWorldMatrix();
        Color tint = settings.lightmapTint(r->lightmapIndex);
        if (static_cast<int>(lm->vertices.size()) <= self.dynamicBatchVertexLimit) {
            // The low six bits hold the lightmap index plus one and the rest the material id:
            // material 5 with index -1 gives 320, with index 2 it gives 323. Static batches also
            // need the layer in their key; here the layer test has already been made for this one
            // camera.
            uint64_t key = mat->id() * 64u + static_cast<uint64_t>(std::clamp(r->lightmapIndex + 1, 0, 63));
            auto [it, added] = bucketIndex.emplace(key, usedBuckets);
            if (added) {
                // The list grows just when its existing buckets are taken; otherwise an old one is
                // claimed and gets a new material and tint.
                if (usedBuckets == buckets.size()) buckets.emplace_back();
                buckets[usedBuckets].material = mat.get();
                buckets[usedBuckets].tint = tint;
                order.push_back(usedBuckets);
                ++usedBuckets;
            }
            appendToBucket(buckets[it->second], *lm, model);
        } else {
            // Drawn at once, while the merged buckets wait until the loop has filled them.
            drawSingle(*lm, model, *mat, tint);
        }
    }
    // drawSingle may have left its own matrices in the uniforms, while bucket vertices are already
    // in world space.
    setWorldModel();
    for (size_t i : order) drawBucket(buckets[i], true);
}

// The queued transparent meshes, far to near, without writing depth.
void Renderer::Impl::drawTransparent() {
    if (transparent.empty()) return;
    const RenderSettings& settings = RenderSettings::get();
    // Blending depends on the order, so the farthest goes first. The stable sort keeps equally
    // distant meshes in the order they were queued.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const QueuedTransparent& a, const QueuedTransparent& b) { return a.distance > b.distance; });
    mesh.use();
    // With depth writes off, one transparent surface cannot hide another that is drawn later; the
    // test against opaque depth still applies.
    glDepthMask(GL_FALSE);
    for (const QueuedTransparent& t : transparent) {
        MeshRenderer* r = t.renderer;
        const MaterialPtr& mat = r->sharedMaterial() ? r->sharedMaterial() : defaultMaterial();
        LocalMesh* lm = localMesh(r->mesh());
        if (lm) drawSingle(*lm, r->transform().localToWorldMatrix(), *mat, settings.lightmapTint(r->lightmapIndex));
    }
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::drawSky(const View& v, const Material& m) {
    // Neither tests nor writes depth, so the scene drawn afterwards covers the sky. Culling must
    // be off as well: the triangle's corners run counter-clockwise, which counts as the back under
    // GL_CW.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky.use();
    // Without the camera's translation the far points give pure directions.
    Matrix4 viewRot = v.camera->worldToCameraMatrix();
    viewRot.m[3][0] = viewRot.m[3][1] = viewRot.m[3][2] = 0;
    Matrix4 inv = (v.camera->projectionMatrix() * viewRot).inverse();
    sky.set("u_invViewProj", inv);
    sky.set("u_cameraPos", Vector3::zero());
    sky.setRgb("u_top", m.getColor("_TopColor", Color::hex(0x3d7fd6)));
    sky.setRgb("u_horizon", m.getColor("_HorizonColor", Color::hex(0xbcd7ee)));
    sky.setRgb("u_bottom", m.getColor("_BottomColor", Color::hex(0x8a8f8c)));
    sky.set("u_exponent", m.getFloat("_Exponent", 0.6f));
    // sunDir is the way the light travels, so the sun itself is seen in the opposite direction.
    sky.set("u_sunDir", -sunDir);
    sky.setRgb("u_sunColor", sunColor * m.getFloat("_SunIntensity", 1.0f));
    sky.set("u_sunSize", m.getFloat("_SunSize", 0.04f));
    sky.set("u_stars", m.getFloat("_Stars", 0.0f));
    skyTriangle.draw();
    count(3, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Bakes the mesh into world space on the CPU, so that many small meshes can share one draw call.
// Normals are normalized again because scaling changes their length.
void Renderer::Impl::appendToBucket(Bucket& b, const LocalMesh& lm, const Matrix4& model) {
    float nm[9];
    normalMatrix(model, nm);
    uint32_t base = static_cast<uint32_t>(b.vertices.size());
    b.vertices.reserve(b.vertices.size() + lm.vertices.size());
    for (const MeshVertex& s : lm.vertices) {
        MeshVertex o = s;
        Vector3 p = model.multiplyPoint({s.position[0], s.position[1], s.position[2]});
        Vector3 n = mul3(nm, {s.normal[0], s.normal[1], s.normal[2]}).normalized();
        o.position[0] = p.x;
        o.position[1] = p.y;
        o.position[2] = p.z;
        o.normal[0] = n.x;
        o.normal[1] = n.y;
        o.normal[2] = n.z;
        b.vertices.push_back(o);
    }
    for (uint32_t i : lm.indices) b.indices.push_back(base + i);
}

void Renderer::Impl::drawBucket(Bucket& b, bool dynamicBatch) {
    if (b.indices.empty() || !b.material) return;
    applyMaterial(*b.material, b.tint);
    // One stream buffer serves the buckets in turn, which works because upload replaces its
    // contents just before each draw.
    meshStream.upload(b.vertices.data(), b.vertices.size() * sizeof(MeshVertex), b.indices.data(),
                      b.indices.size(), true);
    meshStream.draw();
    count(b.indices.size(), b.vertices.size());
    if (dynamicBatch) ++stats.dynamicBatches;
}

void Renderer::Impl::drawSingle(LocalMesh& lm, const Matrix4& model, const Material& mat, const Color& tint) {
    // Uploaded on first need and then kept until the cache entry is dropped or another mesh takes
    // it over.
    if (!lm.uploaded) {
        lm.gpu.create(VertexFormat::Mesh);
        lm.gpu.upload(lm.vertices.data(), lm.vertices.size() * sizeof(MeshVertex), lm.indices.data(),
                      lm.indices.size(), false);
        lm.uploaded = true;
    }
    float nm[9];
    normalMatrix(model, nm);
    // Overwrites the identity matrices, so setWorldModel() must run before world-space batches are
    // drawn again.
    mesh.set("u_model", model);
    mesh.setMat3("u_normalMatrix", nm);
    applyMaterial(mat, tint);
    lm.gpu.draw();
    count(lm.indices.size(), lm.vertices.size());
}

void Renderer::Impl::drawShadows(const View& v, GfxWorld& world) {
    // The shadows of one camera are gathered into a single buffer and drawn with one call.
    billboardVertices.clear();
    billboardIndices.clear();
    for (BlobShadow* s : world.blobShadows()) {
        SceneObject* o = s->gameObject();
        if (!o || !v.camera->seesLayer(o->layer())) continue;
        BlobShadow::Placement p = s->placement();
        if (p.alpha <= 0 || p.radius <= 0) continue;
        // A nearly flat box, because the quad lies level at the height of its centre.
        if (!v.frustum.intersects({p.center, {p.radius, 0.05f, p.radius}})) continue;
        uint32_t base = static_cast<uint32_t>(billboardVertices.size());
        uint8_t a = toByte(p.alpha);
        // Corners in units of the radius; (c + 1) * 0.5 turns -1 and 1 into texture coordinates 0
        // and 1. The indices split the quad into the triangles 0 1 2 and 2 3 0.
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
            billboardVertices.push_back(
                {{p.center.x + c[0] * p.radius, p.center.y, p.center.z + c[1] * p.radius},
                 {(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f},
                 {0, 0, 0, a}});
        billboardIndices.insert(billboardIndices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    if (billboardIndices.empty()) return;
    billboard.use();
    setViewUniforms(billboard, v);
    billboard.set("u_mode", 2);
    billboard.set("u_color", Color::white());
    billboard.set("u_additive", 0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    setBlend(BlendMode::Alpha);
    // Pulls the quads slightly towards the viewer in depth, so that they do not flicker against
    // the ground they lie on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    billboardStream.upload(billboardVertices.data(), billboardVertices.size() * sizeof(BillboardVertex),
                           billboardIndices.data(), billboardIndices.size(), true);
    billboardStream.draw();
    count(billboardIndices.size(), billboardVertices.size());
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    // Restores the mesh program, which the mesh passes set their uniforms on.
    mesh.use();
}

void Renderer::Impl::drawParticles(const View& v, GfxWorld& world) {
    // Keeps the capacity of the quad lists. Entries from used onwards are not claimed in this
    // call, so their material pointer may be stale and must not be read.
    for (ParticleBucket& b : particleBuckets) b.quads.clear();
    std::unordered_map<const Material*, size_t> index;
    size_t used = 0;
    for (ParticleSystem* ps : world.particleSystems()) {
        SceneObject* o = ps->gameObject();
        if (!o || !ps->rendererEnabled || ps->particleCount() == 0 || !v.camera->seesLayer(o->layer()))
            continue;
        Matrix4 toWorld = ps->simulationToWorld();
        const Material* mat = ps->material ? ps->material.get() : defaultParticleMaterial().get();
        auto [it, added] = index.emplace(mat, used);
        if (added) {
            if (used == particleBuckets.size()) particleBuckets.emplace_back();
            particleBuckets[used].material = mat;
            ++used;
        }
        ParticleBucket& bucket = particleBuckets[it->second];
        for (const Particle& p : ps->particles()) {
            Vector3 wp = toWorld.multiplyPoint(p.position);
            float r = p.size * 0.5f;
            if (!v.frustum.intersects({wp, {r, r, r}})) continue;
            ParticleQuad q;
            q.position = wp;
            q.velocity = toWorld.multiplyVector(p.velocity);
            q.size = p.size;
            q.rotation = p.rotation;
            q.color = p.color;
            q.depth = Vector3::dot(wp - v.position, v.forward);
            q.mode = ps->renderMode;
            q.lengthScale = ps->lengthScale;
            bucket.quads.push_back(q);
        }
    }
    if (used == 0) return;
    billboard.use();
    setViewUniforms(billboard, v);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    for (size_t bi = 0; bi < used; ++bi) {
        ParticleBucket& b = particleBuckets[bi];
        if (b.quads.empty()) continue;
        const Material& m = *b.material;
        // Particles are blended even if their material says Opaque.
        BlendMode blend = m.blend() == BlendMode::Opaque ? BlendMode::Alpha : m.blend();
        // Additive sums do not depend on the order, so the sort is left to alpha blending. It
        // works within one material; the buckets themselves are drawn in the order they were
        // claimed.
        if (blend == BlendMode::Alpha)
            std::sort(b.quads.begin(), b.quads.end(),
                      [](const ParticleQuad& a, const ParticleQuad& c) { return a.depth > c.depth; });
        billboardVertices.clear();
        billboardIndices.clear();
        for (const ParticleQuad& q : b.quads) {
            Vector3 ax, ay;
            float h = q.size * 0.5f;
            if (q.mode == ParticleRenderMode::Horizontal) {
                // Lies flat in the xz plane; the particle's rotation is not applied.
                ax = {h, 0, 0};
                ay = {0, 0, h};
            } else if (q.mode == ParticleRenderMode::Stretched && q.velocity.sqrMagnitude() > 1e-6f) {
                // Stretched along the velocity, with the side axis turned towards the camera. With
                // size 0.2, speed 10 and lengthScale 1 the half length is max(0.1, 10 * 0.05) =
                // 0.5; at speed 1 the minimum of 0.1 keeps it as long as it is wide. Particles at
                // a speed of 0.001 or less have no usable direction and face the camera instead.
                Vector3 dir = q.velocity.normalized();
                Vector3 side = Vector3::cross(dir, q.position - v.position).normalized();
                float len = std::max(h, q.velocity.magnitude() * q.lengthScale * 0.05f);
                ax = side * h;
                ay = dir * len;
            } else {
                // Faces the camera: its right and up axes are turned by the particle's angle, and
                // at 0 degrees they are used as they are.
                float a = q.rotation * mathf::kDeg2Rad, c = std::cos(a), s = std::sin(a);
                ax = (v.right * c + v.up * s) * h;
                ay = (v.up * c - v.right * s) * h;
            }
            uint32_t base = static_cast<uint32_t>(billboardVertices.size());
            uint8_t col[4] = {toByte(q.color.r), toByte(q.color.g), toByte(q.color.b), toByte(q.color.a)};
            const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
            for (const auto& k : corners) {
                Vector3 p = q.position + ax * k[0] + ay * k[1];
                // The second texture coordinate runs the other way from the shadow quads: corners
                // with k[1] = 1 get 0 and those with -1 get 1.
                billboardVertices.push_back({{p.x, p.y, p.z},
                                             {(k[0] + 1) * 0.5f, (1 - k[1]) * 0.5f},
                                             {col[0], col[1], col[2], col[3]}});
            }
            billboardIndices.insert(billboardIndices.end(),
                                    {base, base + 1, base + 2, base + 2, base + 3, base});
        }
        // Added up per camera, so a particle seen by two cameras counts twice.
        stats.particles += static_cast<int>(b.quads.size());
        GLuint tex = textureFor(m.mainTexture());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        billboard.set("u_texture", 0);
        // Mode 1 uses the texture and 0 does without; drawShadows uses 2 in the same program.
        billboard.set("u_mode", tex ? 1 : 0);
        billboard.set("u_color", m.color());
        billboard.set("u_additive", blend == BlendMode::Additive ? 1 : 0);
        setBlend(blend);
        billboardStream.upload(billboardVertices.data(), billboardVertices.size() * sizeof(BillboardVertex),
                               billboardIndices.data(), billboardIndices.size(), true);
        billboardStream.draw();
        count(billboardIndices.size(), billboardVertices.size());
    }
    // The next camera's depth clear and mesh passes rely on depth writes being on.
    glDepthMask(GL_TRUE);
    mesh.use();
}

}  // namespace eng
