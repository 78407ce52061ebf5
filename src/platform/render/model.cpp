/*
 * Turns a glTF binary into one Mesh and a matching material list. load_model reads and parses the
 * file, then Gather walks the scene's node tree, bakes each node's transform into the vertices and
 * sorts them into one bucket per material. The read helpers check an accessor's extent before
 * copying and report failure through an error string, which ends the walk. The buckets are then
 * joined, with sub-meshes and materials pushed in step so that equal indices belong together.
 * shared_model puts a mutex-guarded cache in front of this.
 */
#include "platform/render/model.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tiny_gltf.h>

#include "platform/files/regular_file.h"

namespace eng {

namespace {

// 64 << 20 is 67,108,864 bytes. The limit holds for each file on its own: the model, and every
// file it names.
constexpr std::size_t kMaxModelBytes = 64u << 20;

// Reads accessor `index` as `comps` floats per element (float data only).
bool read_floats(const tinygltf::Model& g, int index, int comps, std::vector<float>& out, std::string& err) {
  // The comma stores the message first and then returns its right-hand side, false; the other
  // readers fail the same way.
  if (index < 0 || index >= static_cast<int>(g.accessors.size())) return err = "accessor out of range", false;
  const auto& a = g.accessors[static_cast<std::size_t>(index)];
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != comps)
    return err = "accessor " + std::to_string(index) + " is not float x" + std::to_string(comps), false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size())) return err = "buffer view out of range", false;
  const auto& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) return err = "buffer out of range", false;
  const auto& b = g.buffers[static_cast<std::size_t>(v.buffer)].data;
  const std::size_t elem = sizeof(float) * static_cast<std::size_t>(comps);
  // A stride of zero means tightly packed elements, so three floats step by 12 bytes. A larger
  // stride steps over other attributes interleaved in the same view.
  const std::size_t stride = v.byteStride ? v.byteStride : elem;
  const std::size_t start = v.byteOffset + a.byteOffset;
  // The last element needs elem bytes, not a full stride: 3 elements of 12 bytes at stride 16 end
  // at 16 * 2 + 12 = 44. The count is tested first because count - 1 would wrap round at zero; an
  // empty accessor passes and gives an empty result.
  if (a.count > 0 && (stride < elem || start + stride * (a.count - 1) + elem > b.size() ||
                      start + stride * (a.count - 1) + elem > v.byteOffset + v.byteLength))
    return err = "accessor " + std::to_string(index) + " runs past its buffer", false;
  out.resize(a.count * static_cast<std::size_t>(comps));
  // Copied bytewise because the offset and stride come from the file and need not be aligned for a
  // float.
  for (std::size_t i = 0; i < a.count; ++i) std::memcpy(&out[i * static_cast<std::size_t>(comps)], &b[start + stride * i], elem);
  return true;
}

// COLOR_0: three or four components, floats or normalised unsigned bytes or shorts, as 0..1 floats.
bool read_colors(const tinygltf::Model& g, int index, std::vector<float>& out, int& comps, std::string& err) {
  if (index < 0 || index >= static_cast<int>(g.accessors.size())) return err = "accessor out of range", false;
  const auto& a = g.accessors[static_cast<std::size_t>(index)];
  comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  if (comps != 3 && comps != 4) return err = "colours of " + std::to_string(comps) + " components", false;
  // Floats are passed on as stored, without a clamp to 0..1. The caller needs comps to step
  // through the result; it is 3 or 4 whenever this function succeeds.
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) return read_floats(g, index, comps, out, err);
  std::size_t size = 0;
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) size = 1;
  else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) size = 2;
  else return err = "colours of an unknown type", false;
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size())) return err = "buffer view out of range", false;
  const auto& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) return err = "buffer out of range", false;
  const auto& b = g.buffers[static_cast<std::size_t>(v.buffer)].data;
  const std::size_t elem = size * static_cast<std::size_t>(comps);
  const std::size_t stride = v.byteStride ? v.byteStride : elem;
  const std::size_t start = v.byteOffset + a.byteOffset;
  if (a.count > 0 && (stride < elem || start + stride * (a.count - 1) + elem > b.size()))
    return err = "colours run past their buffer", false;
  out.resize(a.count * static_cast<std::size_t>(comps));
  for (std::size_t i = 0; i < a.count; ++i)
    for (int k = 0; k < comps; ++k) {
      const unsigned char* p = &b[start + stride * i + size * static_cast<std::size_t>(k)];
      std::uint16_t s = 0;
      if (size == 2) std::memcpy(&s, p, 2);
      // Dividing by the type's largest value maps 255 and 65535 to exactly 1; a byte of 51 gives
      // 0.2.
      out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(k)] = size == 1 ? p[0] / 255.0f : s / 65535.0f;
    }
  return true;
}

// Widens 1-, 2- or 4-byte indices to 32 bits, so the rest of the loader handles one type. The
// values themselves are not compared with the vertex count here; Gather::primitive does that.
bool read_indices(const tinygltf::Model& g, int index, std::vector<std::uint32_t>& out, std::string& err) {
  if (index < 0 || index >= static_cast<int>(g.accessors.size())) return err = "index accessor out of range", false;
  const auto& a = g.accessors[static_cast<std::size_t>(index)];
  std::size_t size = 0;
  switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
    default: return err = "indices of an unknown type", false;
  }
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size())) return err = "buffer view out of range", false;
  const auto& v = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) return err = "buffer out of range", false;
  const auto& b = g.buffers[static_cast<std::size_t>(v.buffer)].data;
  const std::size_t stride = v.byteStride ? v.byteStride : size;
  const std::size_t start = v.byteOffset + a.byteOffset;
  if (a.count > 0 && (stride < size || start + stride * (a.count - 1) + size > b.size()))
    return err = "indices run past their buffer", false;
  out.resize(a.count);
  for (std::size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = &b[start + stride * i];
    std::uint32_t x = 0;
    if (size == 1) x = p[0];
    else if (size == 2) { std::uint16_t s; std::memcpy(&s, p, 2); x = s; }
    else std::memcpy(&x, p, 4);
    out[i] = x;
  }
  return true;
}

// Gives a node's transform relative to its parent. A full matrix takes precedence; glTF and glm
// both store columns first, so it is copied straight through. Otherwise the product is translation
// * rotation * scale, which scales a point first and moves it last; an absent part counts as
// identity.
Mat4 node_matrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
    return m;
  }
  Mat4 m(1.0f);
  if (n.translation.size() == 3)
    m = glm::translate(m, Vec3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                               static_cast<float>(n.translation[2])));
  // glTF stores a quaternion as x, y, z, w while this constructor takes w first, hence element 3
  // before 0.
  if (n.rotation.size() == 4)
    m *= glm::mat4_cast(Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                             static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
  if (n.scale.size() == 3)
    m = glm::scale(m, Vec3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])));
  return m;
}

// Collects the triangles of a whole node tree. Slot k of verts and idx belongs to material k of
// the file, and the two vectors are resized together. Indices count from the start of their own
// slot until load_model joins the slots. Once a method returns false, err holds the reason and the
// slots may be partly filled, so the result must be dropped.
struct Gather {
  const tinygltf::Model& g;
  // Per material: vertices and indices, merged into sub-meshes at the end.
  std::vector<std::vector<Vertex>> verts;
  std::vector<std::vector<std::uint32_t>> idx;
  std::string err;

  // Appends one primitive, transformed by m, to its material's slot. Every attribute is read and
  // its count compared with the positions before the slot is touched, so the vertex loop can use
  // one i for all of them.
  bool primitive(const tinygltf::Primitive& p, const Mat4& m) {
    if (p.mode != TINYGLTF_MODE_TRIANGLES) return true;  // points and lines are not drawn
    auto pos_it = p.attributes.find("POSITION");
    if (pos_it == p.attributes.end()) return err = "a primitive without positions", false;
    std::vector<float> pos, nor, uv;
    if (!read_floats(g, pos_it->second, 3, pos, err)) return false;
    const std::size_t n = pos.size() / 3;
    if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
      if (!read_floats(g, it->second, 3, nor, err)) return false;
      if (nor.size() != pos.size()) return err = "normals and positions differ in count", false;
    }
    if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end()) {
      if (!read_floats(g, it->second, 2, uv, err)) return false;
      if (uv.size() / 2 != n) return err = "texture coordinates and positions differ in count", false;
    }
    std::vector<float> col;
    int col_comps = 0;
    if (auto it = p.attributes.find("COLOR_0"); it != p.attributes.end()) {
      if (!read_colors(g, it->second, col, col_comps, err)) return false;
      // The division relies on read_colors having succeeded: col_comps starts at 0 and is 3 or 4
      // only after that.
      if (col.size() / static_cast<std::size_t>(col_comps) != n) return err = "colours and positions differ in count", false;
    }
    std::vector<std::uint32_t> ind;
    if (p.indices >= 0) {
      if (!read_indices(g, p.indices, ind, err)) return false;
    } else {
      // Without an index accessor the vertices are used in order, three to a triangle.
      ind.resize(n);
      for (std::size_t i = 0; i < n; ++i) ind[i] = static_cast<std::uint32_t>(i);
    }
    // Must come before the triangle loop, which reads vs[base + index]. The indices are relative
    // to this primitive, so the bound is its own n, not the size of the slot.
    for (std::uint32_t i : ind)
      if (i >= n) return err = "an index beyond the vertices", false;
    // A missing or out-of-range material selects the slot one past the last: with three materials
    // in the file, slot 3.
    const std::size_t mat = p.material >= 0 && p.material < static_cast<int>(g.materials.size()) ? static_cast<std::size_t>(p.material)
                                                                                                  : g.materials.size();
    if (verts.size() <= mat) {
      verts.resize(mat + 1);
      idx.resize(mat + 1);
    }
    auto& vs = verts[mat];
    const auto base = static_cast<std::uint32_t>(vs.size());
    // The inverse transpose keeps normals perpendicular under uneven scale: at scale (2, 1, 1)
    // positions double in x while a normal's x is halved. The normalize below restores unit
    // length.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (std::size_t i = 0; i < n; ++i) {
      Vertex v;
      v.position = Vec3(m * Vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1.0f));
      if (!nor.empty()) v.normal = glm::normalize(nm * Vec3(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]));
      if (!uv.empty()) v.uv = {uv[i * 2], uv[i * 2 + 1]};
      if (!col.empty()) {
        const float* c = &col[i * static_cast<std::size_t>(col_comps)];
        v.color = {c[0], c[1], c[2], col_comps == 4 ? c[3] : 1.0f};
      }
      vs.push_back(v);
    }
    // Takes whole triples only: with 7 indices t stops after 0 and 3, and the last index is
    // dropped.
    for (std::size_t t = 0; t + 2 < ind.size(); t += 3) {
      std::uint32_t a = ind[t], b = ind[t + 1], c = ind[t + 2];
      if (nor.empty()) {  // flat normals for a primitive without its own
        Vec3 fn = glm::cross(vs[base + b].position - vs[base + a].position, vs[base + c].position - vs[base + a].position);
        // A triangle with almost no area has no usable direction, so its vertices keep the normal
        // they had, (0, 1, 0) at first. A vertex shared by several triangles ends with the last
        // one's normal.
        if (glm::length(fn) > 1e-12f) vs[base + a].normal = vs[base + b].normal = vs[base + c].normal = glm::normalize(fn);
      }
      idx[mat].insert(idx[mat].end(), {base + a, base + b, base + c});
    }
    return true;
  }

  // Visits a node and its children depth first, handing the combined transform down. A mesh named
  // by two nodes is therefore copied twice, once at each place. Roots start at depth 0, and the
  // depth limit also ends the walk when a node lists itself or an ancestor as a child.
  bool node(int index, const Mat4& parent, int depth) {
    if (index < 0 || index >= static_cast<int>(g.nodes.size())) return err = "node out of range", false;
    if (depth > 64) return err = "nodes nested too deep", false;
    const auto& n = g.nodes[static_cast<std::size_t>(index)];
    const Mat4 m = parent * node_matrix(n);
    if (n.mesh >= 0) {
      if (n.mesh >= static_cast<int>(g.meshes.size())) return err = "mesh out of range", false;
      for (const auto& p : g.meshes[static_cast<std::size_t>(n.mesh)].primitives)
        if (!primitive(p, m)) return false;
    }
    for (int c : n.children)
      if (!node(c, m, depth + 1)) return false;
    return true;
  }
};

// Fewer than three values count as absent and give the fallback; exactly three get alpha 1.
Color to_color(const std::vector<double>& v, Color fallback) {
  if (v.size() < 3) return fallback;
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), v.size() > 3 ? static_cast<float>(v[3]) : 1.0f};
}

}  // namespace

// Names need not be unique; the lowest index wins.
int Model::material_index(const std::string& name) const {
  for (std::size_t i = 0; i < materials.size(); ++i)
    if (materials[i].name == name) return static_cast<int>(i);
  return -1;
}

// Builds the list afresh on each call and in sub-mesh order, so out[i] goes with sub-mesh i.
std::vector<MaterialPtr> Model::make_materials() const {
  std::vector<MaterialPtr> out;
  for (const ModelMaterial& m : materials) {
    auto mat = make_material(m.color);
    mat->name = m.name;
    mat->emission = m.emission;
    mat->smoothness = m.smoothness;
    mat->metallic = m.metallic;
    mat->transparent = m.transparent;
    out.push_back(std::move(mat));
  }
  return out;
}

ModelLoad load_model(const std::string& path) {
  ModelLoad out;
  tinygltf::TinyGLTF loader;
  // Buffers and pictures a model names are read as the model is: regular files only.
  loader.SetFsCallbacks({&tinygltf::FileExists, &tinygltf::ExpandFilePath,
                         [](std::vector<unsigned char>* bytes, std::string* err, const std::string& file, void*) {
                           std::string why;
                           if (ReadRegularFile(file, kMaxModelBytes, *bytes, why) == ReadStatus::Ok) return true;
                           if (err) *err += why + "\n";
                           return false;
                         },
                         &tinygltf::WriteWholeFile, nullptr});
  tinygltf::Model g;
  std::string err, warn;
  bool ok = false;
  std::vector<std::uint8_t> bytes;
  // ok stays false whether reading or parsing fails, and both leave their reason in err, so one
  // branch below reports either.
  if (ReadRegularFile(path, kMaxModelBytes, bytes, err) == ReadStatus::Ok) {
    try {
      // The model's own folder, against which the loader resolves relative names of buffers and
      // pictures.
      const std::string dir = std::filesystem::path(path).parent_path().string();
      ok = loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), dir);
    } catch (const std::exception& e) {
      err = e.what();
    }
  }
  if (!ok) {
    out.error = "Model " + path + ": " + (err.empty() ? "cannot be read" : err);
    return out;
  }
  Gather gather{g, {}, {}, {}};
  std::vector<int> roots;
  // Without a valid default scene the first one is used. A file with no scenes leaves roots empty
  // and ends at the "no triangles" error below.
  if (g.defaultScene >= 0 && g.defaultScene < static_cast<int>(g.scenes.size())) roots = g.scenes[static_cast<std::size_t>(g.defaultScene)].nodes;
  else if (!g.scenes.empty()) roots = g.scenes[0].nodes;
  for (int r : roots)
    if (!gather.node(r, Mat4(1.0f), 0)) {
      out.error = "Model " + path + ": " + gather.err;
      return out;
    }
  auto model = std::make_shared<Model>();
  model->path = path;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = path.substr(path.find_last_of('/') + 1);
  // Unused materials are skipped, so a sub-mesh's number can differ from the file's material
  // number: if material 1 of 0, 1, 2 draws nothing, sub-mesh 1 carries material 2. Look materials
  // up by name or through model->materials.
  for (std::size_t mi = 0; mi < gather.verts.size(); ++mi) {
    if (gather.idx[mi].empty()) continue;
    const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), gather.verts[mi].begin(), gather.verts[mi].end());
    SubMesh sm{static_cast<std::uint32_t>(mesh->indices.size()), static_cast<std::uint32_t>(gather.idx[mi].size())};
    // Shifts slot-relative indices to the joined array: after a first slot of 100 vertices, index
    // 5 of the next becomes 105.
    for (std::uint32_t i : gather.idx[mi]) mesh->indices.push_back(base + i);
    mesh->submeshes.push_back(sm);
    ModelMaterial mm;
    // The extra slot past the file's materials has no entry to read and keeps ModelMaterial's
    // defaults.
    if (mi < g.materials.size()) {
      const auto& gm = g.materials[mi];
      mm.name = gm.name;
      mm.color = to_color(gm.pbrMetallicRoughness.baseColorFactor, mm.color);
      mm.emission = to_color(gm.emissiveFactor, mm.emission);
      mm.emission.a = 1.0f;
      // Smoothness is the complement of roughness: 0.8 rough becomes 0.2 smooth.
      mm.smoothness = std::clamp(1.0f - static_cast<float>(gm.pbrMetallicRoughness.roughnessFactor), 0.0f, 1.0f);
      mm.metallic = std::clamp(static_cast<float>(gm.pbrMetallicRoughness.metallicFactor), 0.0f, 1.0f);
      // Any other alpha mode, MASK included, is drawn as opaque.
      mm.transparent = gm.alphaMode == "BLEND";
    }
    model->materials.push_back(mm);
  }
  if (mesh->indices.empty()) {
    out.error = "Model " + path + ": no triangles";
    return out;
  }
  // Has to follow the last vertex, since the bounds it computes are what the renderer culls by.
  mesh->changed();
  model->mesh = std::move(mesh);
  out.model = std::move(model);
  return out;
}

// The lock is not held while loading, so a slow file does not block callers wanting other models.
// Two callers may thus load the same new path at once; emplace keeps the first entry and the other
// caller gets its own copy. The cache holds its models until the program ends, keyed by the path
// exactly as spelled.
ModelLoad shared_model(const std::string& path) {
  static std::mutex lock;
  static std::map<std::string, ModelPtr> cache;
  {
    std::lock_guard<std::mutex> g(lock);
    if (auto it = cache.find(path); it != cache.end()) return {it->second, {}};
  }
  ModelLoad l = load_model(path);
  if (l.model) {
    std::lock_guard<std::mutex> g(lock);
    cache.emplace(path, l.model);
  }
  return l;
}

}  // namespace eng
