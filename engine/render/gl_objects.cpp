/*
 * Compiles and links GLSL programs and manages sets of vertex array, vertex buffer and index
 * buffer. A buffer set goes through create, which fixes the attribute layout, then upload, then
 * draw as often as needed; release returns it to the empty state. Id 0 stands for no object, which
 * makes release repeatable. The GL calls need a current context.
 */
#include "engine/render/internal/gl_objects.h"

#include <cstddef>

#include "engine/core/log.h"

namespace eng::render_detail {
namespace {
GLuint compile(GLenum type, const char* name, const char* source, bool gles) {
    // GLSL wants #version ahead of everything else, so the header is passed as the first of two
    // strings. ES gives fragment shaders no default float precision, hence the extra lines there.
    const char* header =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    const char* parts[2] = {header, source};
    GLuint s = glCreateShader(type);
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof(buf), &n, buf);
        log::error("renderer: the ", name, (type == GL_VERTEX_SHADER ? " vertex" : " fragment"),
                   " shader does not compile: ", std::string(buf, static_cast<size_t>(n)));
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool Program::build(const char* name, const char* vertex, const char* fragment, bool gles) {
    // The old program goes first, so after a failed build the object is invalid rather than still
    // holding the previous one.
    release();
    GLuint vs = compile(GL_VERTEX_SHADER, name, vertex, gles);
    GLuint fs = compile(GL_FRAGMENT_SHADER, name, fragment, gles);
    // Both stages are compiled before this test, so errors in either reach the log in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is merely marked for deletion and lives until the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(p, sizeof(buf), &n, buf);
        log::error("renderer: the ", name,
                   " program does not link: ", std::string(buf, static_cast<size_t>(n)));
        glDeleteProgram(p);
        return false;
    }
    id_ = p;
    return true;
}

void Program::release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    locations_.clear();
}

// Misses are cached too: GL returns -1 for a name that is not an active uniform, and the glUniform
// calls ignore -1.
GLint Program::loc(const char* uniform) {
    auto it = locations_.find(uniform);
    if (it != locations_.end()) return it->second;
    GLint l = glGetUniformLocation(id_, uniform);
    locations_.emplace(uniform, l);
    return l;
}

GpuBuffers& GpuBuffers::operator=(GpuBuffers&& o) noexcept {
    // Without the self-check, release() would delete the very objects being moved. Zeroing the
    // source keeps its destructor from deleting them later.
    if (this != &o) {
        release();
        vao_ = o.vao_;
        vbo_ = o.vbo_;
        ibo_ = o.ibo_;
        indexCount_ = o.indexCount_;
        o.vao_ = o.vbo_ = o.ibo_ = 0;
        o.indexCount_ = 0;
    }
    return *this;
}

void GpuBuffers::create(VertexFormat f) {
    release();
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The index buffer binding is part of the vertex array state. The vertex buffer is captured by
    // each glVertexAttribPointer call instead, so it must be bound before attrib runs.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    auto attrib = [](GLuint i, GLint n, GLenum type, GLboolean norm, GLsizei stride, size_t offset) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, type, norm, stride, reinterpret_cast<const void*>(offset));
    };
    switch (f) {
        case VertexFormat::Mesh: {
            const GLsizei s = sizeof(MeshVertex);
            attrib(0, 3, GL_FLOAT, GL_FALSE, s, offsetof(MeshVertex, position));
            attrib(1, 3, GL_FLOAT, GL_FALSE, s, offsetof(MeshVertex, normal));
            // Normalized bytes reach the shader as 0 to 1, so 255 reads as 1.0.
            attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, offsetof(MeshVertex, color));
            attrib(3, 2, GL_FLOAT, GL_FALSE, s, offsetof(MeshVertex, uv));
            break;
        }
        case VertexFormat::Billboard: {
            const GLsizei s = sizeof(BillboardVertex);
            attrib(0, 3, GL_FLOAT, GL_FALSE, s, offsetof(BillboardVertex, position));
            attrib(1, 2, GL_FLOAT, GL_FALSE, s, offsetof(BillboardVertex, uv));
            attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, offsetof(BillboardVertex, color));
            break;
        }
        case VertexFormat::Ui: {
            const GLsizei s = sizeof(UiVertex);
            attrib(0, 3, GL_FLOAT, GL_FALSE, s, offsetof(UiVertex, position));
            attrib(1, 2, GL_FLOAT, GL_FALSE, s, offsetof(UiVertex, uv));
            attrib(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, offsetof(UiVertex, color));
            break;
        }
        case VertexFormat::Sky:
            attrib(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), 0);
            break;
    }
    glBindVertexArray(0);
}

void GpuBuffers::upload(const void* vertices, size_t vertexBytes, const uint32_t* indices, size_t indexCount,
                        bool stream) {
    if (!vao_) return;
    GLenum usage = stream ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBindVertexArray(vao_);
    // Binding the vertex array restores the index buffer but not GL_ARRAY_BUFFER, which is
    // therefore bound by hand.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)), indices,
                 usage);
    glBindVertexArray(0);
    indexCount_ = indexCount;
}

void GpuBuffers::draw(GLenum mode) const {
    drawRange(0, indexCount_, mode);
}

// first and count are in indices, while GL wants a byte offset: first = 6 becomes 24.
void GpuBuffers::drawRange(size_t first, size_t count, GLenum mode) const {
    if (!vao_ || count == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(uint32_t)));
    glBindVertexArray(0);
}

void GpuBuffers::release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
    indexCount_ = 0;
}

}  // namespace eng::render_detail
