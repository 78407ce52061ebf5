#pragma once
// Inside the renderer: GPU copies of meshes and textures, the shadow map and
// the scene target. Needs a current GL context.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/log/log.h"
#include "platform/render/components.h"
#include "platform/render/gl_programs.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace eng::gl {

// Attributes of a Vertex stream, for the bound vertex array and buffer.
inline void vertex_layout() {
  auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
}

inline void packed_vertex_layout() {
  auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, color)));
}

// Per-copy model matrices of an instanced draw, at attributes 4..7 of the bound vertex array.
inline constexpr GLuint kInstanceAttribute = 4;
inline void instance_layout() {
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kInstanceAttribute + c);
    glVertexAttribPointer(kInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(Mat4)),
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(c) * sizeof(Vec4)));
    glVertexAttribDivisor(kInstanceAttribute + c, 1);
  }
}

// Uploads on first use and again when the CPU copy's version changes; a copy
// goes when its owner has gone.
class GpuCache {
 public:
  struct Mesh {
    std::weak_ptr<eng::Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint32_t version = ~0u;
    std::uint32_t count = 0;  // indices uploaded
    std::uint64_t used = 0;   // frame of the last draw
  };
  struct Tex {
    std::weak_ptr<Texture> owner;
    GLuint tex = 0, fbo = 0, depth = 0;
    std::uint32_t version = ~0u;
    int w = 0, h = 0;
  };

  GLuint white_tex = 0;  // stands in for a missing texture
  std::size_t released_bytes = 0;  // CPU arrays freed after upload, since the renderer last looked

  Mesh& mesh(const MeshPtr& m) {
    Mesh& g = meshes_[m.get()];
    g.used = frame_;
    if (g.owner.lock() != m || g.version != m->version) {
      // Freed after another renderer's upload (or parked): nothing to draw from here unless the
      // arrays can come back.
      if (m->released() && !(m->reload && m->reload(*m))) {
        g.owner = m;
        g.version = m->version;
        g.count = 0;
        return g;
      }
      if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
      }
      g.owner = m;
      g.version = m->version;
      glBindVertexArray(g.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      if (m->vertices.empty()) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->packed_vertices.size() * sizeof(PackedVertex)),
                     m->packed_vertices.data(), GL_STATIC_DRAW);
      } else {
        std::vector<PackedVertex> packed;
        packed.reserve(m->vertices.size());
        for (const Vertex& v : m->vertices) packed.push_back(PackedVertex::from(v));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)), packed.data(),
                     GL_STATIC_DRAW);
      }
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(std::uint32_t)),
                   m->indices.data(), GL_STATIC_DRAW);
      packed_vertex_layout();
      g.count = static_cast<std::uint32_t>(m->indices.size());
      if (!m->keep_cpu_copy && !m->indices.empty()) {
        released_bytes += m->vertices.capacity() * sizeof(Vertex) + m->packed_vertices.capacity() * sizeof(PackedVertex) +
                          m->indices.capacity() * sizeof(std::uint32_t);
        m->released_indices = g.count;
        std::vector<Vertex>().swap(m->vertices);
        std::vector<PackedVertex>().swap(m->packed_vertices);
        std::vector<std::uint32_t>().swap(m->indices);
      }
    }
    return g;
  }

  Tex& texture(const TexturePtr& t) {
    Tex& g = textures_[t.get()];
    bool stale = g.owner.lock() != t || g.version != t->version || g.w != t->width || g.h != t->height;
    if (!stale) return g;
    if (!g.tex) glGenTextures(1, &g.tex);
    g.owner = t;
    g.version = t->version;
    g.w = t->width;
    g.h = t->height;
    glBindTexture(GL_TEXTURE_2D, g.tex);
    bool has_pixels = !t->render_target && t->rgba.size() >= static_cast<std::size_t>(t->width * t->height * 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 has_pixels ? t->rgba.data() : nullptr);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    bool mips = has_pixels && t->smooth && t->width > 4;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    t->smooth ? (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->smooth ? GL_LINEAR : GL_NEAREST);
    if (t->render_target) {
      if (!g.fbo) {
        glGenFramebuffers(1, &g.fbo);
        glGenRenderbuffers(1, &g.depth);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t->width, t->height);
      glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return g;
  }

  // The vertex array that draws `m` once per matrix of `set` (0 when the mesh has nothing to draw).
  GLuint instanced(const MeshPtr& m, const InstanceSetPtr& set) {
    Mesh& g = mesh(m);
    if (g.count == 0 || !set || set->matrices.empty()) return 0;
    InstanceBuffer& b = instance_buffers_[set.get()];
    if (b.owner.lock() != set) {
      if (!b.buf) glGenBuffers(1, &b.buf);
      b.owner = set;
      b.uploads = (b.uploads + 1) & 0x7fffffff;
      glBindBuffer(GL_ARRAY_BUFFER, b.buf);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(set->matrices.size() * sizeof(Mat4)),
                   set->matrices.data(), GL_STATIC_DRAW);
    }
    InstancedArray& a = instanced_[{set.get(), m.get()}];
    if (a.owner.lock() != set || a.mesh.lock() != m || a.uploads != b.uploads || a.vbo != g.vbo) {
      if (!a.vao) glGenVertexArrays(1, &a.vao);
      a.vbo = g.vbo;
      a.owner = set;
      a.mesh = m;
      a.uploads = b.uploads;
      glBindVertexArray(a.vao);
      glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
      packed_vertex_layout();
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBindBuffer(GL_ARRAY_BUFFER, b.buf);
      instance_layout();
    }
    return a.vao;
  }

  void bind(const TexturePtr& t, int unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, t ? texture(t).tex : white_tex);
  }

  // Once a frame: frees what lost its owner, and the GPU copies of parked meshes not drawn for a
  // while (they come back from their store when seen again).
  void collect_garbage() {
    ++frame_;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      auto owner = it->second.owner.lock();
      const bool idle = owner && owner->reload && owner->released() && frame_ - it->second.used > kIdleFrames;
      if (!owner || idle) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = instanced_.begin(); it != instanced_.end();) {
      if (it->second.owner.expired() || it->second.mesh.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        it = instanced_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = instance_buffers_.begin(); it != instance_buffers_.end();) {
      if (it->second.owner.expired()) {
        glDeleteBuffers(1, &it->second.buf);
        it = instance_buffers_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
      if (it->second.owner.expired()) {
        glDeleteTextures(1, &it->second.tex);
        if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
        if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  static constexpr std::uint64_t kIdleFrames = 600;
  std::uint64_t frame_ = 0;
  std::unordered_map<const eng::Mesh*, Mesh> meshes_;
  std::unordered_map<const Texture*, Tex> textures_;
  struct InstanceBuffer {
    std::weak_ptr<const InstanceSet> owner;
    GLuint buf = 0;
    int uploads = 0;
  };
  struct InstancedArray {
    std::weak_ptr<const InstanceSet> owner;
    std::weak_ptr<eng::Mesh> mesh;
    GLuint vao = 0, vbo = 0;
    int uploads = -1;
  };
  std::unordered_map<const InstanceSet*, InstanceBuffer> instance_buffers_;
  std::map<std::pair<const InstanceSet*, const eng::Mesh*>, InstancedArray> instanced_;
};

class ShadowMap {
 public:
  GLuint fbo = 0, tex = 0;

  void ensure(int size) {
    if (size == size_) return;
    if (!tex) {
      glGenTextures(1, &tex);
      glGenFramebuffers(1, &fbo);
    }
    size_ = size;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

 private:
  int size_ = 0;
};

// The 3D scene's own framebuffer, for anti-aliasing and render scale.
class SceneTarget {
 public:
  GLuint fbo = 0;
  int w = 0, h = 0;

  // 0 when drawing straight to the screen serves.
  GLuint get(int width, int height, int samples, float render_scale, Log& log) {
    if (samples == 0 && render_scale >= 0.999f) return 0;
    if (width == w && height == h && samples == samples_ && fbo) return fbo;
    if (!fbo) {
      glGenFramebuffers(1, &fbo);
      glGenRenderbuffers(1, &color_);
      glGenRenderbuffers(1, &depth_);
    }
    w = width;
    h = height;
    samples_ = samples;
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log.warning("Renderer: anti-aliased target unavailable; drawing without it");
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &fbo);
      fbo = 0;
      return 0;
    }
    return fbo;
  }

  // The framebuffer to copy onto the screen. OpenGL ES 3.0 (WebGL 2) resolves
  // a multisampled target only into one of the same size and format (the
  // page's is RGB), so there it is resolved into a plain target first.
  GLuint present_source() {
#ifdef __EMSCRIPTEN__
    if (samples_ <= 0 || !fbo) return fbo;
    if (resolve_w_ != w || resolve_h_ != h) {
      if (!resolve_fbo_) {
        glGenFramebuffers(1, &resolve_fbo_);
        glGenRenderbuffers(1, &resolve_color_);
      }
      resolve_w_ = w;
      resolve_h_ = h;
      glBindRenderbuffer(GL_RENDERBUFFER, resolve_color_);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return resolve_fbo_;
#else
    return fbo;
#endif
  }

 private:
  GLuint color_ = 0, depth_ = 0;
  int samples_ = -1;
#ifdef __EMSCRIPTEN__
  GLuint resolve_fbo_ = 0, resolve_color_ = 0;
  int resolve_w_ = 0, resolve_h_ = 0;
#endif
};

}  // namespace eng::gl
