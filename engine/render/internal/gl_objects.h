/*
 * Declares the GL wrappers the renderer draws with. Program and GpuBuffers own their ids and
 * delete them on destruction, so neither can be copied, and the context must still be current when
 * a live one dies. The vertex structs are uploaded byte for byte and must agree with the layouts
 * that GpuBuffers::create sets up.
 */
#pragma once
// Small owners of GL objects: programs with cached uniform locations, vertex
// formats and buffers for static meshes and per-frame streams.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/internal/gl.h"

namespace eng::render_detail {

class Program {
  public:
    Program() = default;
    ~Program() { release(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool build(const char* name, const char* vertex, const char* fragment, bool gles);
    void release();
    void use() const { glUseProgram(id_); }
    GLint loc(const char* uniform);
    bool valid() const { return id_ != 0; }

    // glUniform acts on the program in use, so call use() on this object before any of these
    // setters.
    void set(const char* u, int v) { glUniform1i(loc(u), v); }
    void set(const char* u, float v) { glUniform1f(loc(u), v); }
    void set(const char* u, const Vector2& v) { glUniform2f(loc(u), v.x, v.y); }
    void set(const char* u, const Vector3& v) { glUniform3f(loc(u), v.x, v.y, v.z); }
    void set(const char* u, const Vector4& v) { glUniform4f(loc(u), v.x, v.y, v.z, v.w); }
    void set(const char* u, const Color& c) { glUniform4f(loc(u), c.r, c.g, c.b, c.a); }
    void setRgb(const char* u, const Color& c) { glUniform3f(loc(u), c.r, c.g, c.b); }
    void set(const char* u, const Matrix4& m) { glUniformMatrix4fv(loc(u), 1, GL_FALSE, m.data()); }
    void setMat3(const char* u, const float* m9) { glUniformMatrix3fv(loc(u), 1, GL_FALSE, m9); }

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

// 36 bytes without padding: position at 0, normal at 12, color at 24, uv at 28.
struct MeshVertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

struct BillboardVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
};

struct UiVertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
};

enum class VertexFormat { Mesh, Billboard, Ui, Sky };

// A vertex array with its vertex and index buffers.
class GpuBuffers {
  public:
    GpuBuffers() = default;
    ~GpuBuffers() { release(); }
    GpuBuffers(const GpuBuffers&) = delete;
    GpuBuffers& operator=(const GpuBuffers&) = delete;
    // The members start at 0 through their initialisers, so the release() inside the assignment
    // finds nothing to delete.
    GpuBuffers(GpuBuffers&& o) noexcept { *this = std::move(o); }
    GpuBuffers& operator=(GpuBuffers&& o) noexcept;

    void create(VertexFormat f);
    // Replaces the contents (the old storage is orphaned, so streaming never stalls).
    void upload(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount,
                bool stream);
    void draw(GLenum mode = GL_TRIANGLES) const;
    void drawRange(size_t firstIndex, size_t count, GLenum mode = GL_TRIANGLES) const;
    void release();
    bool valid() const { return vao_ != 0; }
    size_t indexCount() const { return indexCount_; }

  private:
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t indexCount_ = 0;
};

// Adding 0.5 rounds instead of truncating: 0.5 gives 128, and 1 gives 255.5, cut to 255. Values
// outside 0 to 1 are clamped first.
inline uint8_t toByte(float v) {
    return static_cast<uint8_t>(mathf::clamp01(v) * 255.0f + 0.5f);
}

}  // namespace eng::render_detail
