/*
 * Turns mesh renderers into few GL draw calls. opaque_runs joins neighbouring sub-meshes into runs
 * that one call can draw and lists the transparent ones apart. Batches::add gathers equal runs
 * under the same lights into a batch, with a table of the materials its copies use. upload then
 * packs the copies into one stream buffer, so it must follow the adds. SlotTable::set sends a
 * material list to the shader, and draw_range issues the call.
 */
#include "platform/render/draw_batch.h"

#include <algorithm>
#include <functional>

#include <glm/gtc/type_ptr.hpp>

namespace eng::gl {

namespace {

// Colours are authored gamma-encoded; the shader adds light in linear terms (gamma 2).
Vec3 linear(Color c) { return Vec3(c.r * c.r, c.g * c.g, c.b * c.b); }

const Material& plain_material() {
  static const Material m;
  return m;
}

bool adds_nothing(const Material& m) {
  // A glow that adds nothing now (a lamp's pool by day) costs nothing.
  return m.transparent && m.additive && m.emission.r + m.emission.g + m.emission.b <= 0.0f &&
         m.color.r + m.color.g + m.color.b <= 0.0f;
}

// Materials that draw alike take one slot: renderers often make their own of the same look.
bool same_look(const Material* a, const Material* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  auto eq = [](Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
  // Textures compare by pointer, and the name is ignored. A new Material field that changes the
  // drawing must be added here, or different looks would share a slot.
  return eq(a->color, b->color) && eq(a->emission, b->emission) && a->texture == b->texture &&
         a->main_texture_scale == b->main_texture_scale && a->main_texture_offset == b->main_texture_offset &&
         a->smoothness == b->smoothness && a->metallic == b->metallic && a->wet_response == b->wet_response &&
         a->snow_response == b->snow_response && a->unlit == b->unlit && a->transparent == b->transparent &&
         a->additive == b->additive && a->double_sided == b->double_sided;
}

}  // namespace

const Material& material_for(const MeshRenderer& mr, int s) {
  const auto& mats = mr.materials;
  if (mats.empty()) return plain_material();
  const Material* m = mats[std::min(static_cast<std::size_t>(s), mats.size() - 1)].get();
  return m ? *m : plain_material();
}

// Returns the texture's array, -1 for no texture, or -2 when it is in no array and must be bound
// by itself. The layer is written only in the first case.
int SlotTable::texture_source(const Material& m, int* layer) {
  if (!m.texture) return -1;
  int array = 0, l = 0;
  if (!gpu_.arrays.find(m.texture, array, l)) return -2;
  if (layer) *layer = l;
  return array;
}

void SlotTable::set(const std::vector<const Material*>& mats) {
  // Compares pointers, so repeating the same list sends nothing.
  if (mats == held_) return;
  held_ = mats;
  const std::size_t n = std::min<std::size_t>(mats.size(), kMaterialSlots);
  std::array<Vec4, kMaterialSlots> uv{}, color{}, glow{}, flags{}, surface{};
  for (std::size_t k = 0; k < n; ++k) {
    const Material& m = mats[k] ? *mats[k] : plain_material();
    int layer = 0;
    const int source = texture_source(m, &layer);
    if (source == -2) gpu_.bind(m.texture, 0);
    uv[k] = {m.main_texture_scale.x, m.main_texture_scale.y, m.main_texture_offset.x, m.main_texture_offset.y};
    color[k] = {m.color.r, m.color.g, m.color.b, m.color.a};
    // Emission is squared here (0.5 goes out as 0.25), while the colour above goes out as
    // authored.
    glow[k] = Vec4(linear(m.emission), m.smoothness);
    flags[k] = {static_cast<float>(source), static_cast<float>(layer), m.unlit ? 1.0f : 0.0f,
                m.transparent && m.additive ? 1.0f : 0.0f};
    surface[k] = {m.metallic, wetness_ * m.wet_response, snow_ * m.snow_response, 0.0f};
  }
  gpu_.arrays.bind(false);  // a texture met for the first time went into its array
  const auto count = static_cast<GLsizei>(n);
  glUniform4fv(p_.slot_uv, count, glm::value_ptr(uv[0]));
  glUniform4fv(p_.slot_color, count, glm::value_ptr(color[0]));
  glUniform4fv(p_.slot_emission, count, glm::value_ptr(glow[0]));
  glUniform4fv(p_.slot_flags, count, glm::value_ptr(flags[0]));
  glUniform4fv(p_.slot_surface, count, glm::value_ptr(surface[0]));
}

void opaque_runs(const MeshRenderer& mr, const Mesh& mesh, std::uint32_t uploaded, SlotTable& slots,
                 std::vector<Run>& runs, std::vector<int>& transparent) {
  runs.clear();
  transparent.clear();
  Run cur;
  bool open = false;
  auto close = [&] {
    if (open) runs.push_back(cur);
    open = false;
  };
  for (int s = 0; s < mesh.submesh_count(); ++s) {
    const SubMesh sm = mesh.submesh(s);
    // A range past the uploaded indices would read outside the buffer. An empty sub-mesh leaves no
    // gap in the indices, so a run can continue past it.
    if (sm.count == 0 || sm.first + sm.count > uploaded) continue;
    const Material& m = material_for(mr, s);
    if (adds_nothing(m)) continue;
    if (m.transparent) {
      transparent.push_back(s);
      close();
      continue;
    }
    const bool own = slots.texture_source(m) == -2;
    // Ranges must touch: a run over indices 0 to 299 takes a sub-mesh starting at 300.
    // Double-sidedness is one setting for the whole run, and its s - cur.first + 1 slots must fit
    // the table.
    const bool joins = open && !own && !cur.own_texture && cur.double_sided == m.double_sided &&
                       cur.range.first + cur.range.count == sm.first && s - cur.first < kMaterialSlots;
    if (joins) {
      cur.last = s;
      cur.range.count += sm.count;
      continue;
    }
    close();
    cur = {s, s, sm, m.double_sided, own ? &m : nullptr};
    open = true;
    if (own) close();  // a texture of its own: the run stands alone
  }
  close();
}

std::size_t Batches::KeyHash::operator()(const Key& k) const {
  constexpr int kHighShift = sizeof(std::size_t) > 4 ? 40 : 13;  // the browser's size_t has 32 bits
  std::size_t h = std::hash<const void*>()(k.geometry) ^ (std::size_t(k.first) * 0x9e3779b9u) ^ (std::size_t(k.last) << 20) ^
                  (std::size_t(k.index_first) << 7) ^ (std::size_t(k.index_count) << kHighShift);
  h ^= std::hash<const void*>()(k.own) + std::size_t(k.double_sided);
  for (int i = 0; i < k.lights.count; ++i) h = h * 31u + std::size_t(k.lights.index[std::size_t(i)]);
  return h;
}

void Batches::add(const void* geometry, GLuint stream_vao, const Run& run, const LightSet& lights, const Mat4& model,
                  const MeshRenderer* mr, bool with_materials) {
  // Holds the run's own texture rather than its material, so materials sharing that texture can
  // still meet in one batch.
  const Key key{geometry,          run.first,         run.last, run.range.first, run.range.count, run.double_sided,
                run.own_texture ? run.own_texture->texture.get() : nullptr, lights};
  const std::size_t width = std::size_t(run.last - run.first + 1);
  auto fresh = [&] {
    batches_.push_back({geometry, stream_vao, run, lights, {}, {}});
    // Points the key at the newest batch; a full one stays in batches_ with its copies.
    index_[key] = batches_.size() - 1;
    return batches_.size() - 1;
  };
  auto it = index_.find(key);
  // An index, not a reference, since fresh() may move the vector's elements.
  std::size_t bi = it == index_.end() ? fresh() : it->second;
  float base = 0.0f;
  if (with_materials && mr) {
    // This copy's materials, found among those the batch has or added after them.
    std::size_t at = 0;
    for (;;) {
      auto& table = batches_[bi].table;
      // The key fixes the width, so the table holds whole groups. When none matches, the search
      // ends at table.size(), just where the new group goes.
      for (at = 0; at + width <= table.size(); at += width) {
        bool same = true;
        for (std::size_t k = 0; k < width && same; ++k) same = same_look(table[at + k], &material_for(*mr, run.first + int(k)));
        if (same) break;
      }
      if (at + width <= table.size()) break;
      // Relies on width being at most kMaterialSlots, as opaque_runs ensures: a wider run would
      // not fit even an empty table.
      if (table.size() + width <= std::size_t(kMaterialSlots)) {
        for (std::size_t k = 0; k < width; ++k) table.push_back(&material_for(*mr, run.first + int(k)));
        break;
      }
      bi = fresh();  // its table is full: the copies after go in a batch of their own
    }
    // Sub-mesh number plus base gives the slot: a run from sub-mesh 2 with its materials at 4 gets
    // base 2, so sub-mesh 3 finds slot 5. It is negative when the group sits lower than run.first.
    base = float(at) - float(run.first);
  }
  batches_[bi].copies.push_back({model, base});
}

void Batches::upload(GLuint stream_buffer) {
  all_.clear();
  offsets_.clear();
  for (const Batch& b : batches_) {
    // Byte offset of the batch at the same position in batches_: after a first batch of 3 copies,
    // the second starts at 3 * sizeof(StreamedCopy).
    offsets_.push_back(all_.size() * sizeof(StreamedCopy));
    all_.insert(all_.end(), b.copies.begin(), b.copies.end());
  }
  if (all_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all_.size() * sizeof(StreamedCopy)), all_.data(), GL_STREAM_DRAW);
}

void draw_range(SubMesh range, GLsizei copies) {
  // GL takes a byte offset into the bound index buffer, not an index number: 300 becomes 1200.
  auto* first = reinterpret_cast<void*>(static_cast<std::uintptr_t>(range.first) * sizeof(std::uint32_t));
  if (copies > 0) glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT, first, copies);
  else glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT, first);
}

}  // namespace eng::gl
