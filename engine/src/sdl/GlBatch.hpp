#pragma once
// One frame's draw list: every quad of the frame in one vertex array, cut into commands where the texture,
// the blend mode or the program changes. The list is built on the CPU first, so an unchanged frame is seen
// before anything is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::sdl {

// erase cuts the covered alpha out of what is below (for canvases).
enum class Blend : uint8_t { normal, add, multiply, screen, erase };

struct Vertex {
    float x, y;   // content coordinates
    float u, v;   // texture coordinates
    float lx, ly; // position inside the shape, in shape units, from its centre
    // Half width, half height, corner radius and stroke width of the shape; halfW 0 for a plain textured quad.
    float halfW, halfH, radius, strokeWidth;
    uint8_t color[4];  // premultiplied fill colour (times tint and alpha)
    uint8_t stroke[4]; // premultiplied stroke colour
    bool operator==(const Vertex&) const = default;
};

struct Texture;
using TexturePtr = std::shared_ptr<Texture>;

struct DrawCommand {
    TexturePtr texture;
    Blend blend = Blend::normal;
    // Custom effects bring their own program; 0 takes a built-in one, the shape program when `shape` is set
    // (distance-field edges and strokes) and the lighter image program otherwise.
    unsigned program = 0;
    bool shape = false;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
    bool operator==(const DrawCommand&) const = default;
};

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void apply(float x, float y, float& ox, float& oy) const
    {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
    Affine operator*(const Affine& o) const
    {
        return Affine{a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                      b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
};

struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A shape drawn by its distance field: a rounded box of w by h local units centred on (cx, cy); radius 0 is a
// rect, radius = half the smaller side a circle or pill.
struct Shape {
    float cx = 0, cy = 0, w = 0, h = 0;
    float radius = 0;
    float strokeWidth = 0;
    uint8_t color[4] = {255, 255, 255, 255};
    uint8_t stroke[4] = {0, 0, 0, 0};
    UvRect uv;
};

// Premultiplied 8-bit colour of a colour with straight alpha in [0, 1] and an extra opacity.
void premultiply(const float rgba[4], float alpha, uint8_t out[4]);

class DrawList;
// A textured quad over the local rectangle (x0, y0)-(x1, y1).
void addImageQuad(DrawList& list, const Affine& m, float x0, float y0, float x1, float y1, const UvRect& uv,
                  const uint8_t color[4]);
// A shape, widened by half its stroke and by a margin of about one pixel for its smoothed edge;
// pixelsPerUnit is how many target pixels one local unit covers.
void addShapeQuad(DrawList& list, const Affine& m, const Shape& shape, float pixelsPerUnit);

class DrawList {
public:
    void clear();
    // Starts a new command when the state differs from the last one.
    void setState(const TexturePtr& texture, Blend blend, bool shape = false, unsigned program = 0);
    // Four corners in the order top-left, top-right, bottom-right, bottom-left.
    void addQuad(const Vertex quad[4]);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    bool operator==(const DrawList& other) const
    {
        return vertices_ == other.vertices_ && commands_ == other.commands_;
    }
    void swap(DrawList& other)
    {
        vertices_.swap(other.vertices_);
        commands_.swap(other.commands_);
    }

private:
    std::vector<Vertex> vertices_;
    std::vector<DrawCommand> commands_;
};

// The GL side: the shape program, the vertex and index buffers, and drawing a list.
class GlBatch {
public:
    GlBatch();
    ~GlBatch();
    GlBatch(const GlBatch&) = delete;
    GlBatch& operator=(const GlBatch&) = delete;

    bool ok() const { return program_ != 0; }
    const std::string& error() const { return error_; }

    // Draws the list into the bound framebuffer; the view is the content rectangle that fills the viewport.
    // Returns the number of draw calls.
    int draw(const DrawList& list, float viewLeft, float viewTop, float viewW, float viewH);

private:
    void applyBlend(Blend blend);
    unsigned program_ = 0;
    unsigned imageProgram_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    size_t vboCapacity_ = 0;
    uint32_t iboQuads_ = 0;
    std::string error_;
};

} // namespace engine::sdl
