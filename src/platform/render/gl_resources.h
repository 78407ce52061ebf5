#pragma once
// Inside the renderer: GPU copies of meshes and textures, the shadow map and
// the scene target. Needs a current GL context.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/log/log.h"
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

// Uploads on first use and again when the CPU copy's version changes; a copy
// goes when its owner has gone.
class GpuCache {
 public:
  struct Mesh {
    std::weak_ptr<eng::Mesh> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::uint32_t version = ~0u;
    std::uint32_t count = 0;  // indices uploaded
  };
  struct Tex {
    std::weak_ptr<Texture> owner;
    GLuint tex = 0, fbo = 0, depth = 0;
    std::uint32_t version = ~0u;
    int w = 0, h = 0;
  };

  GLuint white_tex = 0;  // stands in for a missing texture

  Mesh& mesh(const MeshPtr& m) {
    Mesh& g = meshes_[m.get()];
    if (g.owner.lock() != m || g.version != m->version) {
      // Freed after another renderer's upload: nothing to draw from here.
      if (m->released()) {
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
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                   GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(std::uint32_t)),
                   m->indices.data(), GL_STATIC_DRAW);
      vertex_layout();
      g.count = static_cast<std::uint32_t>(m->indices.size());
      if (!m->keep_cpu_copy && !m->indices.empty()) {
        m->released_indices = g.count;
        std::vector<Vertex>().swap(m->vertices);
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

  void bind(const TexturePtr& t, int unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, t ? texture(t).tex : white_tex);
  }

  void collect_garbage() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (it->second.owner.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        it = meshes_.erase(it);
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
  std::unordered_map<const eng::Mesh*, Mesh> meshes_;
  std::unordered_map<const Texture*, Tex> textures_;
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

 private:
  GLuint color_ = 0, depth_ = 0;
  int samples_ = -1;
};

}  // namespace eng::gl
