// Indexed meshes: their triangles go into the frame's mesh buffers as they are, every frame, so geometry
// replaced in place shows on the next frame.
#include "SdlRenderer.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine::sdl {

// Rejects meshes that would add nothing, filters the indices, moves the vertices to world space on
// the CPU, then sets the draw state and adds the triangles under it. That state has to be set
// before the triangles go in.
void SdlRenderer::drawMesh(const Mesh& mesh, const DrawState& state)
{
    auto& editable = const_cast<Mesh&>(mesh);
    // Cleared even when nothing is drawn below, as the geometry is read afresh on each call. The
    // write goes through a const reference, so the mesh must not itself be a const object.
    editable.geometryDirty = false;
    const size_t vertexCount = mesh.vertices.size() / 2;
    if (vertexCount == 0 || mesh.indices.size() < 3) {
        return;
    }
    const Paint& fill = mesh.fill;
    const bool textured = !fill.image.empty() && fill.kind != Paint::Kind::color && fill.kind != Paint::Kind::none;
    const Color base = fill.kind == Paint::Kind::color ? fill.color : Color{};
    if (fill.kind == Paint::Kind::none) {
        return;
    }
    const float rgba[4] = {base.r * mesh.tint.r, base.g * mesh.tint.g, base.b * mesh.tint.b, base.a * mesh.tint.a};
    uint8_t color[4];
    premultiply(rgba, state.alpha, color);
    // Erase meshes go on even with zero alpha; other blend modes stop here.
    if (color[3] == 0 && mesh.blendMode != BlendMode::erase) {
        return;
    }
    // Triangles naming a vertex the mesh does not have are left out; most meshes have none, and their
    // indices go in as they are.
    const size_t indexCount = mesh.indices.size() / 3 * 3;
    uint32_t highest = 0;
    for (size_t i = 0; i < indexCount; ++i) {
        highest = std::max(highest, mesh.indices[i]);
    }
    const uint32_t* indices = mesh.indices.data();
    size_t kept = indexCount;
    thread_local std::vector<uint32_t> valid;
    // With 4 vertices and indices 0 1 2, 2 3 4, the highest index 4 is out of range, so only the
    // first triangle is kept and kept becomes 3. The indices pointer then refers to the thread's
    // reused buffer, which must stay untouched until the triangles are added.
    if (highest >= vertexCount) {
        valid.clear();
        for (size_t i = 0; i < indexCount; i += 3) {
            const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            if (a < vertexCount && b < vertexCount && c < vertexCount) {
                valid.insert(valid.end(), {a, b, c});
            }
        }
        indices = valid.data();
        kept = valid.size();
    }
    if (kept == 0) {
        return;
    }
    uint8_t dark[4] = {0, 0, 0, 0};
    if (mesh.darkTint) {
        const float darkRgba[4] = {mesh.darkTint->r, mesh.darkTint->g, mesh.darkTint->b, 1};
        premultiply(darkRgba, 1, dark);
    }
    thread_local std::vector<MeshVertex> vertices;
    vertices.resize(vertexCount);
    const Matrix& m = state.world;
    // Coordinates may be fewer than vertices: the rest get 0, 0, and surplus ones are ignored.
    const size_t withUv = std::min(vertexCount, mesh.uvs.size() / 2);
    for (size_t i = 0; i < vertexCount; ++i) {
        MeshVertex& v = vertices[i];
        const Point p = m.apply(mesh.vertices[i * 2], mesh.vertices[i * 2 + 1]);
        v.x = p.x;
        v.y = p.y;
        v.u = i < withUv ? mesh.uvs[i * 2] : 0.0f;
        v.v = i < withUv ? mesh.uvs[i * 2 + 1] : 0.0f;
        std::memcpy(v.color, color, 4);
        std::memcpy(v.dark, dark, 4);
    }
    const TexturePtr texture = textured ? textures_.get(fill.image, mesh.premultipliedImage) : textures_.white();
    // beginEffect is tried only for a fill that names an effect. When it returns false, the mesh
    // falls back to its plain texture and blend mode.
    if (!(!fill.effect.empty() && beginEffect(mesh, texture))) {
        list_.setState(texture, toBlend(mesh.blendMode));
    }
    list_.addTriangles(vertices.data(), vertices.size(), indices, kept);
}

} // namespace engine::sdl
