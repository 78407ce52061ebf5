#pragma once
// Inside the renderer: GPU copies of meshes and textures, the shadow map and
// the scene target. Needs a current GL context.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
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
  // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so both the
  // vertex array and the buffer must be bound first. Slots 0 to 3 carry the same attributes as in
  // packed_vertex_layout, so a shader can read either format.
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

// The normal's fourth byte is the vertex's sub-mesh (its material slot in a draw).
inline void packed_vertex_layout() {
  auto stride = static_cast<GLsizei>(sizeof(PackedVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
  glEnableVertexAttribArray(kSubSlotAttribute);
  glVertexAttribPointer(kSubSlotAttribute, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(PackedVertex, normal) + 3));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, color)));
}

// Per-copy model matrices of an instanced draw, at attributes 4..7 of the bound vertex array.
inline void instance_layout() {
  for (GLuint c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kInstanceAttribute + c);
    glVertexAttribPointer(kInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(Mat4)),
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(c) * sizeof(Vec4)));
    // Divisor 1 steps the matrix once per instance; without it the columns would advance with each
    // vertex.
    glVertexAttribDivisor(kInstanceAttribute + c, 1);
  }
}

// One copy in a stream of copies drawn together: its model matrix and its first material slot.
struct StreamedCopy {
  Mat4 model;
  float slot_base;
};

// The bound vertex array's copy attributes from the bound stream buffer, starting `offset`
// bytes in.
inline void stream_layout(std::size_t offset) {
  const auto stride = static_cast<GLsizei>(sizeof(StreamedCopy));
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kInstanceAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset + offsetof(StreamedCopy, model) + c * sizeof(Vec4)));
  glVertexAttribPointer(kSlotBaseAttribute, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offset + offsetof(StreamedCopy, slot_base)));
}

// What a vertex array without copy attributes reads for them: one copy, no move, slot `base`.
inline void single_copy_defaults(float base = 0.0f) {
  for (GLuint c = 0; c < 4; ++c) {
    Vec4 col(0.0f);
    col[static_cast<int>(c)] = 1.0f;
    glVertexAttrib4f(kInstanceAttribute + c, col.x, col.y, col.z, col.w);
  }
  glVertexAttrib1f(kSlotBaseAttribute, base);
  glVertexAttrib1f(kSubSlotAttribute, 0.0f);
}

// A mesh's vertices and indices as the GPU takes them: packed, each vertex carrying its sub-mesh
// (a vertex that two sub-meshes share is copied), so that one draw can give each sub-mesh its
// own material.
inline void slotted_arrays(const eng::Mesh& m, std::vector<PackedVertex>& verts, std::vector<std::uint32_t>& idx) {
  verts.clear();
  if (m.vertices.empty()) {
    verts = m.packed_vertices;
  } else {
    verts.reserve(m.vertices.size());
    for (const Vertex& v : m.vertices) verts.push_back(PackedVertex::from(v));
  }
  idx = m.indices;
  for (PackedVertex& v : verts) v.normal[3] = 0;
  const int subs = m.submesh_count();
  if (subs <= 1) return;
  std::vector<int> owner(verts.size(), -1);
  std::unordered_map<std::uint64_t, std::uint32_t> copies;
  for (int s = 0; s < subs; ++s) {
    const SubMesh sm = m.submesh(s);
    const std::size_t end = std::min<std::size_t>(idx.size(), std::size_t(sm.first) + sm.count);
    for (std::size_t k = sm.first; k < end; ++k) {
      const std::uint32_t v = idx[k];
      if (v >= owner.size()) continue;
      if (owner[v] < 0) owner[v] = s;
      if (owner[v] == s) continue;
      auto [it, fresh] = copies.try_emplace((std::uint64_t(v) << 16) | std::uint64_t(s), std::uint32_t(verts.size()));
      if (fresh) {
        verts.push_back(verts[v]);
        owner.push_back(s);
      }
      idx[k] = it->second;
    }
  }
  for (std::size_t v = 0; v < verts.size(); ++v)
    verts[v].normal[3] = static_cast<std::int8_t>(static_cast<std::uint8_t>(std::clamp(owner[v], 0, 255)));
}

// Textures kept as layers of arrays, one array for each size and sampling (at most
// kTextureArrays of them), so that a draw whose materials have different textures needs no
// texture change. A texture with a size or sampling no array holds, once all are taken, or a
// render target, is not kept here; it draws from its own texture.
class TextureArrays {
 public:
  // The array and layer of `t`, which is uploaded on first use and when it changed; false when
  // it is not kept in an array.
  bool find(const TexturePtr& t, int& array, int& layer) {
    if (!t || t->render_target || t->width <= 0 || t->height <= 0 ||
        t->rgba.size() < std::size_t(t->width) * std::size_t(t->height) * 4)
      return false;
    auto it = where_.find(t.get());
    if (it != where_.end()) {
      Array& a = arrays_[it->second.first];
      Member& mem = a.members[std::size_t(it->second.second)];
      if (mem.owner.lock() == t) {
        if (mem.version != t->version) {
          mem.version = t->version;
          upload(a, it->second.second, *t);
        }
        array = it->second.first;
        layer = it->second.second;
        return true;
      }
      where_.erase(it);  // a texture that went and a new one at its address
    }
    int ai = 0;
    while (ai < count_ && !arrays_[ai].holds(*t)) ++ai;
    if (ai == count_) {
      if (count_ == kTextureArrays) return false;
      Array& a = arrays_[count_++];
      a = Array{};
      a.w = t->width;
      a.h = t->height;
      a.repeat = t->repeat;
      a.smooth = t->smooth;
    }
    Array& a = arrays_[ai];
    int li = 0;
    while (li < int(a.members.size()) && !a.members[std::size_t(li)].owner.expired()) ++li;
    if (li == int(a.members.size())) a.members.emplace_back();
    a.members[std::size_t(li)] = {t, t->version};
    if (int(a.members.size()) > a.capacity) {
      grow(a);
    } else {
      upload(a, li, *t);
    }
    where_[t.get()] = {ai, li};
    array = ai;
    layer = li;
    return true;
  }

  // Binds every array to its unit (from kFirstArrayUnit), mipmaps made where layers changed; only
  // after a change unless `always`.
  void bind(bool always) {
    if (!always && !changed_) return;
    changed_ = false;
    for (int i = 0; i < kTextureArrays; ++i) {
      glActiveTexture(GL_TEXTURE0 + kFirstArrayUnit + static_cast<GLenum>(i));
      Array& a = arrays_[i];
      glBindTexture(GL_TEXTURE_2D_ARRAY, i < count_ ? a.tex : 0);
      if (i < count_ && a.stale_mips) {
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        a.stale_mips = false;
      }
    }
    glActiveTexture(GL_TEXTURE0);
  }

 private:
  struct Member {
    std::weak_ptr<Texture> owner;
    std::uint32_t version = 0;
  };
  struct Array {
    int w = 0, h = 0;
    bool repeat = true, smooth = true;
    GLuint tex = 0;
    int capacity = 0;
    std::vector<Member> members;  // by layer; an expired one is free
    bool stale_mips = false;
    bool holds(const Texture& t) const { return t.width == w && t.height == h && t.repeat == repeat && t.smooth == smooth; }
    bool mips() const { return smooth && w > 4; }
  };

  void upload(Array& a, int layer, const Texture& t) {
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.tex);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, a.w, a.h, 1, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    a.stale_mips = a.mips();
    changed_ = true;
  }

  // Room for every member: a new array, every live layer uploaded again. Arrays grow as a scene's
  // materials are first drawn, a layer at a time, so none holds more than it needs.
  void grow(Array& a) {
    if (a.tex) glDeleteTextures(1, &a.tex);
    glGenTextures(1, &a.tex);
    a.capacity = int(a.members.size());
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.tex);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, a.w, a.h, a.capacity, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint wrap = a.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                    a.smooth ? (a.mips() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, a.smooth ? GL_LINEAR : GL_NEAREST);
    for (std::size_t i = 0; i < a.members.size(); ++i)
      if (auto t = a.members[i].owner.lock()) {
        a.members[i].version = t->version;
        upload(a, int(i), *t);
      }
  }

  Array arrays_[kTextureArrays];
  int count_ = 0;
  bool changed_ = false;
  std::unordered_map<const Texture*, std::pair<int, int>> where_;  // array, layer
};

// Small UI pictures packed into one texture, so that a canvas's images draw in few calls. Each
// picture sits on a multiple of kAlign texels with kPad texels of its edges repeated around it,
// so it samples as its own clamped texture would, its first mipmap levels included; the atlas
// keeps only those levels. It grows (and packs again) when a picture no longer fits, up to
// kMaxSize; pictures beyond that, larger ones and render targets keep their own textures.
class UiAtlas {
 public:
  struct Spot {
    Vec2 uv0{0}, uv1{1};  // the picture's corners in the atlas
  };
  // Where `t` sits, placing it on first use and again once it changed; false when it keeps its
  // own texture.
  bool find(const TexturePtr& t, GLuint& tex, Spot& spot) {
    if (!t || t->render_target || t->width <= 0 || t->height <= 0 || t->width > kLargest || t->height > kLargest ||
        !t->smooth || t->rgba.size() < std::size_t(t->width) * std::size_t(t->height) * 4)
      return false;
    auto it = placed_.find(t.get());
    if (it == placed_.end() || it->second.owner.lock() != t || it->second.version != t->version) {
      if (it != placed_.end()) placed_.erase(it);
      Entry e{t, t->version, 0, 0};
      if (!place(e)) {
        if (!repack(t)) return false;
      } else {
        placed_[t.get()] = e;
        upload(e);
      }
      it = placed_.find(t.get());
      if (it == placed_.end()) return false;
    }
    const Entry& e = it->second;
    tex = tex_;
    spot.uv0 = {float(e.x) / float(w_), float(e.y) / float(h_)};
    spot.uv1 = {float(e.x + t->width) / float(w_), float(e.y + t->height) / float(h_)};
    return true;
  }
  // Mipmaps made where pictures changed; before a frame's UI draws.
  void refresh() {
    if (!stale_ || !tex_) return;
    glBindTexture(GL_TEXTURE_2D, tex_);
    glGenerateMipmap(GL_TEXTURE_2D);
    stale_ = false;
  }

 private:
  static constexpr int kPad = 4, kAlign = 4, kLevels = 2, kLargest = 256, kMaxSize = 2048;
  struct Entry {
    std::weak_ptr<Texture> owner;
    std::uint32_t version = 0;
    int x = 0, y = 0;  // the picture's first texel
  };
  static int up(int v) { return (v + kAlign - 1) / kAlign * kAlign; }

  // Shelves from the bottom: a row of pictures, the next row above its tallest.
  bool place(Entry& e) {
    auto t = e.owner.lock();
    if (!tex_) grow(256, 256);
    const int w = up(t->width + 2 * kPad), h = up(t->height + 2 * kPad);
    if (shelf_x_ + w > w_) {
      shelf_y_ += shelf_h_;
      shelf_x_ = 0;
      shelf_h_ = 0;
    }
    if (shelf_y_ + h > h_ || w > w_) return false;
    e.x = shelf_x_ + kPad;
    e.y = shelf_y_ + kPad;
    shelf_x_ += w;
    shelf_h_ = std::max(shelf_h_, h);
    return true;
  }

  // A bigger atlas with every live picture and `t` placed again; false at the largest size.
  bool repack(const TexturePtr& t) {
    std::vector<TexturePtr> live;
    for (auto& [k, e] : placed_)
      if (auto p = e.owner.lock()) live.push_back(p);
    live.push_back(t);
    std::sort(live.begin(), live.end(), [](const TexturePtr& a, const TexturePtr& b) { return a->height > b->height; });
    for (int w = w_, h = h_;;) {
      if (w <= h) w *= 2;
      else h *= 2;
      if (w > kMaxSize || h > kMaxSize) return false;
      grow(w, h);
      placed_.clear();
      bool all = true;
      for (const TexturePtr& p : live) {
        Entry e{p, p->version, 0, 0};
        if (!place(e)) {
          all = false;
          break;
        }
        placed_[p.get()] = e;
      }
      if (!all) continue;
      for (auto& [k, e] : placed_) upload(e);
      return true;
    }
  }

  void grow(int w, int h) {
    if (!tex_) glGenTextures(1, &tex_);
    w_ = w;
    h_ = h;
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLevels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stale_ = true;
  }

  // The picture and its edges repeated kPad texels round it.
  void upload(const Entry& e) {
    auto t = e.owner.lock();
    if (!t) return;
    const int w = t->width + 2 * kPad, h = t->height + 2 * kPad;
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = std::clamp(x - kPad, 0, t->width - 1), sy = std::clamp(y - kPad, 0, t->height - 1);
        std::memcpy(&px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4],
                    &t->rgba[(std::size_t(sy) * std::size_t(t->width) + std::size_t(sx)) * 4], 4);
      }
    glBindTexture(GL_TEXTURE_2D, tex_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.x - kPad, e.y - kPad, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    stale_ = true;
  }

  GLuint tex_ = 0;
  int w_ = 0, h_ = 0;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
  bool stale_ = false;
  std::unordered_map<const Texture*, Entry> placed_;
};

// Uploads on first use and again when the CPU copy's version changes; a copy
// goes when its owner has gone.
class GpuCache {
 public:
  // A mesh's arrays on the GPU. Meshes with the same small arrays (boxes of one size made
  // again and again, a part that every copy of a model has) share one upload, so that their
  // renderers batch together.
  struct Buffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint stream_vao = 0;  // the same with copy attributes from the stream buffer
    std::uint32_t count = 0;
    std::uint64_t hash = 0;  // of the arrays; 0: not shared
  };
  struct Mesh {
    std::weak_ptr<eng::Mesh> owner;
    std::shared_ptr<Buffers> gpu;
    std::uint32_t version = ~0u;
    std::uint32_t count = 0;  // indices uploaded
    std::uint64_t used = 0;   // frame of the last draw
  };
  // The framebuffer and depth names stay 0 unless the texture is a render target.
  struct Tex {
    std::weak_ptr<Texture> owner;
    GLuint tex = 0, fbo = 0, depth = 0;
    std::uint32_t version = ~0u;
    int w = 0, h = 0;
  };

  GLuint white_tex = 0;  // stands in for a missing texture
  std::size_t released_bytes = 0;  // CPU arrays freed after upload, since the renderer last looked
  TextureArrays arrays;
  UiAtlas ui_atlas;
  GLuint stream_buffer = 0;  // copies of the meshes drawn in streams, refilled each pass

  Mesh& mesh(const MeshPtr& m) {
    Mesh& g = meshes_[m.get()];
    g.used = frame_;
    if (g.owner.lock() != m || g.version != m->version) {
      g.owner = m;
      g.version = m->version;
      drop(g);
      // Freed after another renderer's upload (or parked): nothing to draw from here unless the
      // arrays can come back.
      if (m->released() && !(m->reload && m->reload(*m))) return g;
      std::vector<PackedVertex> packed;
      std::vector<std::uint32_t> idx;
      slotted_arrays(*m, packed, idx);
      const std::uint64_t hash = packed.size() <= kSharedVertices ? content_hash(packed, idx) : 0;
      if (hash) {
        auto it = shared_.find(hash);
        if (it != shared_.end()) g.gpu = it->second.lock();
      }
      if (!g.gpu) {
        g.gpu = std::make_shared<Buffers>();
        Buffers& b = *g.gpu;
        b.hash = hash;
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(PackedVertex)), packed.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
        packed_vertex_layout();
        b.count = static_cast<std::uint32_t>(idx.size());
        if (hash) shared_[hash] = g.gpu;
      }
      g.count = g.gpu->count;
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

  // Returns the up-to-date GPU copy of a texture that must not be null. A size change makes it
  // stale even without a new version. Refreshing a render target ends with framebuffer 0 bound, so
  // do it before binding the framebuffer to draw into.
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
    // A 64 x 64 image needs 16384 bytes. With fewer, or for a render target, storage is allocated
    // with undefined contents.
    bool has_pixels = !t->render_target && t->rgba.size() >= static_cast<std::size_t>(t->width * t->height * 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 has_pixels ? t->rgba.data() : nullptr);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    bool mips = has_pixels && t->smooth && t->width > 4;
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    // A mipmap filter is chosen only when the levels were generated; without them the texture
    // would be incomplete and could not be sampled properly.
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

  // The vertex array that draws the uploaded mesh `g` once per copy of the stream buffer.
  GLuint stream_array(Mesh& g) {
    if (g.count == 0 || !g.gpu) return 0;
    Buffers& b = *g.gpu;
    if (!b.stream_vao) {
      glGenVertexArrays(1, &b.stream_vao);
      glBindVertexArray(b.stream_vao);
      glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
      packed_vertex_layout();
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
      for (GLuint a = kInstanceAttribute; a <= kSlotBaseAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
    }
    return b.stream_vao;
  }

  // The vertex array that draws `m` once per matrix of `set` (0 when the mesh has nothing to draw).
  GLuint instanced(const MeshPtr& m, const InstanceSetPtr& set) {
    Mesh& gm = mesh(m);
    if (gm.count == 0 || !gm.gpu || !set || set->matrices.empty()) return 0;
    const Buffers& g = *gm.gpu;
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
    // The unit is selected before texture() runs, because an upload binds to the active unit.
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
        drop(it->second);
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
  // Meshes up to this many vertices are looked for among the uploaded ones; bigger ones (a chunk
  // of the world) are each their own.
  static constexpr std::size_t kSharedVertices = 4096;

  static std::uint64_t content_hash(const std::vector<PackedVertex>& v, const std::vector<std::uint32_t>& idx) {
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ (v.size() * 0x100000001b3ull) ^ idx.size();
    auto mix = [&h](const void* data, std::size_t bytes) {
      const auto* p = static_cast<const unsigned char*>(data);
      for (std::size_t i = 0; i < bytes; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + i, std::min<std::size_t>(8, bytes - i));
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
      }
    };
    mix(v.data(), v.size() * sizeof(PackedVertex));
    mix(idx.data(), idx.size() * sizeof(std::uint32_t));
    return h | 1;  // never 0, which means not shared
  }

  // Lets go of a mesh's upload; the buffers go with their last user.
  void drop(Mesh& g) {
    if (g.gpu && g.gpu.use_count() == 1) {
      Buffers& b = *g.gpu;
      glDeleteVertexArrays(1, &b.vao);
      if (b.stream_vao) glDeleteVertexArrays(1, &b.stream_vao);
      glDeleteBuffers(1, &b.vbo);
      glDeleteBuffers(1, &b.ibo);
      if (b.hash) shared_.erase(b.hash);
    }
    g.gpu.reset();
    g.count = 0;
  }

  std::uint64_t frame_ = 0;
  std::unordered_map<const eng::Mesh*, Mesh> meshes_;
  std::unordered_map<std::uint64_t, std::weak_ptr<Buffers>> shared_;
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

// Depth texture and framebuffer for the shadow pass, reallocated in place when the requested size
// changes.
class ShadowMap {
 public:
  GLuint fbo = 0, tex = 0;

  // A repeated size returns at once, which makes this cheap to call every frame. Reallocation
  // discards the old depths and leaves framebuffer 0 bound.
  void ensure(int size) {
    if (size == size_) return;
    if (!tex) {
      glGenTextures(1, &tex);
      glGenFramebuffers(1, &fbo);
    }
    size_ = size;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering together with the compare mode below blends the results of neighbouring
    // depth tests, which softens the shadow edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup passes where the reference depth is no greater than the stored one, that is, where
    // nothing nearer to the light was drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    GLenum none = GL_NONE;
    // There is no colour attachment. The draw and read buffer settings belong to the bound
    // framebuffer, so they must be made before it is unbound.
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
    // The scale only decides whether a target is needed; width and height are used as given, so
    // they must already be scaled. Zero samples at scale 0.75 still gets a target, with
    // single-sample storage.
    if (samples == 0 && render_scale >= 0.999f) return 0;
    // This path binds nothing, while a rebuild leaves the framebuffer bound, so the caller should
    // bind the result itself.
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
    // Colour and depth must have the same sample count for the framebuffer to be complete.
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
