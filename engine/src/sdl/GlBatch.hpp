#pragma once
// One frame's draw list: every quad of the frame in one vertex array, cut into commands where the texture,
// the blend mode or the program changes. The list is built on the CPU first, so an unchanged frame is seen
// before anything is drawn.

#include <array>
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

// A mesh vertex: meshes need no shape of their own.
struct MeshVertex {
    float x, y;
    float u, v;
    uint8_t color[4];
    // the dark tint's colour (not premultiplied; black adds nothing)
    uint8_t dark[4];
    bool operator==(const MeshVertex&) const = default;
};

struct Texture;
using TexturePtr = std::shared_ptr<Texture>;

// What a command does: quads and mesh triangles draw; a clip command marks (push) or unmarks (pop) its quad
// in the stencil buffer, and later commands draw only where every open clip is marked.
enum class CommandOp : uint8_t { quads, triangles, clipPush, clipPop };

// One uniform of a custom effect's program: 1 to 4 numbers, or 9 for a 3 by 3 matrix (columns first).
struct UniformValue {
    int location = -1;
    uint8_t count = 0;
    std::array<float, 9> v{};
    bool operator==(const UniformValue&) const = default;
};

// Content coordinates to mask texture coordinates: u = m[0] x + m[1] y + m[2], v = m[3] x + m[4] y + m[5].
using MaskMatrix = std::array<float, 6>;

struct DrawCommand {
    TexturePtr texture;
    Blend blend = Blend::normal;
    // Custom effects bring their own program; 0 takes a built-in one, the shape program when `shape` is set
    // (distance-field edges and strokes) and the lighter image program otherwise.
    unsigned program = 0;
    bool shape = false;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
    CommandOp op = CommandOp::quads;
    // how many clips are open: draws only where the stencil holds this value (0: no test)
    uint8_t clipDepth = 0;
    // an effect's second sampler (composites)
    TexturePtr texture2;
    // an image mask over what the command draws (white shows, black hides)
    TexturePtr mask;
    MaskMatrix maskMatrix{};
    // index of the effect's uniform values in the list, -1 for none
    int32_t uniforms = -1;
    // triangles: the range of the list's mesh indices
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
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
        return Affine{a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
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
    // Lets go of the pictures its commands hold, keeping their geometry (a drawn frame's, to compare the next
    // one with): the list is not drawn again after this.
    void dropTextures();
    // Starts a new command when the state differs from the last one.
    void setState(const TexturePtr& texture, Blend blend, bool shape = false, unsigned program = 0);
    // Four corners in the order top-left, top-right, bottom-right, bottom-left.
    void addQuad(const Vertex quad[4]);

    // The open clips and the mask stick to every command started after them.
    void setClipDepth(uint8_t depth) { clipDepth_ = depth; }
    uint8_t clipDepth() const { return clipDepth_; }
    void setMask(const TexturePtr& mask, const MaskMatrix& matrix)
    {
        mask_ = mask;
        maskMatrix_ = matrix;
    }
    const TexturePtr& mask() const { return mask_; }
    const MaskMatrix& maskMatrix() const { return maskMatrix_; }
    // A clip quad in content coordinates (corners as for addQuad); push raises the clip depth, pop lowers it.
    void addClip(CommandOp op, const Vertex quad[4]);
    // A command of its own for one object drawn by a custom effect's program.
    void setEffectState(const TexturePtr& texture, const TexturePtr& texture2, Blend blend, unsigned program,
                        std::vector<UniformValue> uniforms);
    // Indexed triangles over the vertices given (indices count from the first of them); after setState or
    // setEffectState, they go into a triangle command of that state.
    void addTriangles(const MeshVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<MeshVertex>& meshVertices() const { return meshVertices_; }
    const std::vector<uint32_t>& meshIndices() const { return meshIndices_; }
    const std::vector<std::vector<UniformValue>>& uniformSets() const { return uniformSets_; }
    bool operator==(const DrawList& other) const
    {
        return vertices_ == other.vertices_ && commands_ == other.commands_ && meshVertices_ == other.meshVertices_ &&
               meshIndices_ == other.meshIndices_ && uniformSets_ == other.uniformSets_;
    }
    void swap(DrawList& other)
    {
        vertices_.swap(other.vertices_);
        commands_.swap(other.commands_);
        meshVertices_.swap(other.meshVertices_);
        meshIndices_.swap(other.meshIndices_);
        uniformSets_.swap(other.uniformSets_);
        std::swap(clipDepth_, other.clipDepth_);
        mask_.swap(other.mask_);
        std::swap(maskMatrix_, other.maskMatrix_);
    }

private:
    DrawCommand& startCommand(CommandOp op);
    // Makes the last command one of that kind, starting a new one with its state where it already draws.
    void continueAs(CommandOp op);
    bool sticksTo(const DrawCommand& command) const
    {
        return command.clipDepth == clipDepth_ && command.mask == mask_ &&
               (!mask_ || command.maskMatrix == maskMatrix_);
    }
    std::vector<Vertex> vertices_;
    std::vector<DrawCommand> commands_;
    std::vector<MeshVertex> meshVertices_;
    std::vector<uint32_t> meshIndices_;
    std::vector<std::vector<UniformValue>> uniformSets_;
    uint8_t clipDepth_ = 0;
    TexturePtr mask_;
    MaskMatrix maskMatrix_{};
};

// The GL side: the shape program, the vertex and index buffers, and drawing a list.
class GlBatch {
public:
    GlBatch();
    ~GlBatch();
    GlBatch(const GlBatch&) = delete;
    GlBatch& operator=(const GlBatch&) = delete;

    bool ok() const { return imageProgram_ != 0; }
    // Whether the shapes' program is built (it is, once a shape has drawn).
    bool shapesBuilt() const { return program_ != 0; }
    const std::string& error() const { return error_; }
    // The program a command with no program of its own draws with (0 when the shapes' or a masked one does not
    // build). Binds whatever program it has to build.
    unsigned builtInProgram(bool shape, bool masked);

    // Which commands a draw leaves out: those whose box (content coordinates x0, y0, x1, y1, one per command of
    // the list) misses `within`. Clips are always drawn.
    struct Filter {
        const std::vector<std::array<float, 4>>* commandBoxes = nullptr;
        std::array<float, 4> within{};
        // false when the list's vertices are still in the buffers from the draw just before
        bool upload = true;
    };
    // Draws the list into the bound framebuffer; the view is the content rectangle that fills the viewport.
    // Clears the stencil first when the list clips. Returns the number of draw calls.
    int draw(const DrawList& list, float viewLeft, float viewTop, float viewW, float viewH,
             const Filter* filter = nullptr);

private:
    void applyBlend(Blend blend);
    unsigned program_ = 0;
    unsigned imageProgram_ = 0;
    unsigned maskedProgram_ = 0;
    unsigned maskedImageProgram_ = 0;
    // the shapes', masked shapes' and masked images' programs that did not build
    bool lazyFailed_[3] = {false, false, false};
    unsigned meshVao_ = 0;
    unsigned meshVbo_ = 0;
    unsigned meshIbo_ = 0;
    size_t meshVboCapacity_ = 0;
    size_t meshIboCapacity_ = 0;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ibo_ = 0;
    size_t vboCapacity_ = 0;
    uint32_t iboQuads_ = 0;
    std::string error_;
};

} // namespace engine::sdl
