// 200 image-filled meshes of 60 triangles each whose vertices are replaced every frame (as posed skeletons
// do), drawn at 1334 x 750 with the GPU's work finished.
#include "GlBenchWindow.hpp"

#include <cmath>
#include <vector>

namespace {

// A grid of 6 x 5 cells, two triangles each.
constexpr int kColumns = 6;
constexpr int kRows = 5;
constexpr float kCell = 10;

// The constructor builds the fixed part of each mesh, its texture coordinates and indices, and
// pose() supplies the vertices. ok stays false without a window, and then no meshes exist.
struct Scene {
    GlBenchWindow window{"vorlune-bench-mesh.png"};
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    bool ok = false;

    Scene()
    {
        if (!window.ok) {
            return;
        }
        const std::string& picture = window.picture;
        std::vector<float> uvs;
        std::vector<uint32_t> indices;
        // Inclusive bounds give 7 x 6 = 42 corners. pose() must write its vertices in this same
        // row by row order, or the picture and indices no longer match.
        for (int r = 0; r <= kRows; ++r) {
            for (int c = 0; c <= kColumns; ++c) {
                uvs.push_back(static_cast<float>(c) / kColumns);
                uvs.push_back(static_cast<float>(r) / kRows);
            }
        }
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // The cell's top left corner, with b directly below it. For r = 1, c = 2, a is 9
                // and b is 16, giving triangles 9, 10, 17 and 9, 17, 16.
                const auto a = static_cast<uint32_t>(r * (kColumns + 1) + c);
                const auto b = a + kColumns + 1;
                indices.insert(indices.end(), {a, a + 1, b + 1, a, b + 1, b});
            }
        }
        for (int i = 0; i < 200; ++i) {
            auto mesh = engine::newMesh(&engine::displayRoot(), {}, uvs, indices);
            mesh->fill = engine::Paint::imageFill(picture);
            // Twenty meshes to a row, ten rows: mesh 27 lands at 466, 78, and the last one's grid
            // ends near 1318, 720, inside the screen.
            mesh->x = static_cast<float>((i % 20) * 66 + 4);
            mesh->y = static_cast<float>((i / 20) * 74 + 4);
            mesh->tint = {1, 0.5f + 0.5f * static_cast<float>(i % 2), 1, 0.9f};
            meshes.push_back(mesh);
        }
        ok = true;
    }

    // Every vertex waves a little, a new shape each frame.
    void pose(int frame)
    {
        for (size_t i = 0; i < meshes.size(); ++i) {
            std::vector<float>& v = meshes[i]->vertices;
            // Clearing keeps the vector's capacity, so refilling it with the same 84 floats needs
            // no new allocation.
            v.clear();
            for (int r = 0; r <= kRows; ++r) {
                for (int c = 0; c <= kColumns; ++c) {
                    // The mesh index shifts the phase, so neighbouring meshes hold different
                    // shapes in the same frame.
                    const float phase = static_cast<float>(frame) * 0.1f + static_cast<float>(i + c + r);
                    v.push_back(static_cast<float>(c) * kCell + 2 * std::sin(phase));
                    v.push_back(static_cast<float>(r) * kCell + 2 * std::cos(phase));
                }
            }
            meshes[i]->update();
        }
    }

    ~Scene() { meshes.clear(); }
};

Scene& scene()
{
    // Built on first use and kept, because the library may call the benchmark function several
    // times while settling its iteration count.
    static Scene s;
    return s;
}

void BM_MeshesReplacedEveryFrame(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        s.pose(++frame);
        s.window.presentAndFinish();
    }
    // Read after the loop, so both counters describe the last frame only.
    state.counters["drawCalls"] = s.window.backend->lastFrame().drawCalls;
    state.counters["drawn"] = s.window.backend->lastFrame().drawn ? 1 : 0;
}
BENCHMARK(BM_MeshesReplacedEveryFrame)->Unit(benchmark::kMillisecond);

} // namespace
