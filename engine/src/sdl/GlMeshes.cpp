// Indexed meshes: their triangles go into the frame's mesh buffers as they are, every frame, so geometry
// replaced in place shows on the next frame.
#include "SdlRenderer.hpp"

#include <vector>

namespace engine::sdl {

void SdlRenderer::drawMesh(const Mesh& mesh, const DrawState& state)
{
    auto& editable = const_cast<Mesh&>(mesh);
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
    if (color[3] == 0 && mesh.blendMode != BlendMode::erase) {
        return;
    }
    // Triangles naming a vertex the mesh does not have are left out.
    thread_local std::vector<uint32_t> indices;
    indices.clear();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a < vertexCount && b < vertexCount && c < vertexCount) {
            indices.insert(indices.end(), {a, b, c});
        }
    }
    if (indices.empty()) {
        return;
    }
    thread_local std::vector<MeshVertex> vertices;
    vertices.assign(vertexCount, MeshVertex{});
    const Matrix& m = state.world;
    for (size_t i = 0; i < vertexCount; ++i) {
        MeshVertex& v = vertices[i];
        const Point p = m.apply(mesh.vertices[i * 2], mesh.vertices[i * 2 + 1]);
        v.x = p.x;
        v.y = p.y;
        if (i * 2 + 1 < mesh.uvs.size()) {
            v.u = mesh.uvs[i * 2];
            v.v = mesh.uvs[i * 2 + 1];
        }
        std::copy(color, color + 4, v.color);
    }
    const TexturePtr texture = textured ? textures_.get(fill.image) : textures_.white();
    if (!(!fill.effect.empty() && beginEffect(mesh, texture))) {
        list_.setState(texture, toBlend(mesh.blendMode));
    }
    list_.addTriangles(vertices.data(), vertices.size(), indices.data(), indices.size());
}

} // namespace engine::sdl
