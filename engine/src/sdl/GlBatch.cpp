/*
 * Collects quads and triangles into a DrawList of commands and plays that list through OpenGL ES
 * 3.0. The add functions turn images and shapes into transformed vertices; setState and
 * setEffectState decide whether they join the last command or open a new one, and clips become
 * commands of their own between them. GlBatch::draw uploads the vertices, then walks the commands
 * in order, changing only the GL state that differs from the command before. Colours are
 * premultiplied throughout, which the blend functions and both shader pairs rely on. Nested clips
 * are counted in the stencil buffer, so the order of the commands must stay as recorded.
 */
#include "GlBatch.hpp"

#include "GlUtil.hpp"
#include "Texture.hpp"

#include <engine/log.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::sdl {

namespace {

// Maps content coordinates to clip space with y turned over: the view's top left corner lands on
// (-1, 1), its bottom right on (1, -1). The attribute locations must agree with
// pointQuadAttributes and the mesh setup in the constructor.
const char* vertexSource = R"(#version 300 es
uniform vec4 u_view;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_color;
layout(location = 5) in vec4 a_stroke;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_shape;
out vec4 v_color;
out vec4 v_stroke;
)" VORLUNE_GLSL_MASK_VERTEX R"(
void main() {
    placeMask(a_pos);
    vec2 n = (a_pos - u_view.xy) / u_view.zw;
    gl_Position = vec4(n.x * 2.0 - 1.0, 1.0 - n.y * 2.0, 0.0, 1.0);
    v_uv = a_uv;
    v_local = a_local;
    v_shape = a_shape;
    v_color = a_color;
    v_stroke = a_stroke;
}
)";

// Rounded boxes by their distance field: a rect has radius 0, a circle radius = half its size.
const char* fragmentSource = R"(#version 300 es
precision highp float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_shape;
in vec4 v_color;
in vec4 v_stroke;
out vec4 fragColor;
)" VORLUNE_GLSL_MASK_FRAGMENT R"(
void main() {
    vec4 fill = texture(u_texture, v_uv) * v_color;
    if (v_shape.x <= 0.0) {
        fragColor = fill * maskCoverage();
        return;
    }
    float r = min(v_shape.z, min(v_shape.x, v_shape.y));
    vec2 q = abs(v_local) - (v_shape.xy - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float aa = max(fwidth(d), 1e-4);
    vec4 color = fill * clamp(0.5 - d / aa, 0.0, 1.0);
    if (v_shape.w > 0.0) {
        float s = clamp(0.5 - (abs(d) - v_shape.w * 0.5) / aa, 0.0, 1.0);
        vec4 stroke = v_stroke * s;
        color = stroke + color * (1.0 - stroke.a);
    }
    fragColor = color * maskCoverage();
}
)";

// Images and texts need neither the shape's varyings nor its distance field: a slim pair is much cheaper per
// pixel on software rasterisers.
const char* imageVertexSource = R"(#version 300 es
uniform vec4 u_view;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
// only meshes feed it; quads read the default black
layout(location = 6) in vec4 a_dark;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_dark;
)" VORLUNE_GLSL_MASK_VERTEX R"(
void main() {
    placeMask(a_pos);
    vec2 n = (a_pos - u_view.xy) / u_view.zw;
    gl_Position = vec4(n.x * 2.0 - 1.0, 1.0 - n.y * 2.0, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_dark = a_dark.rgb * a_color.a;
}
)";

// With premultiplied texels an opaque white one gives 1 - 1 = 0 for the dark part and shows the
// light tint alone; an opaque black one gives 1 and shows the dark tint alone. Alpha comes from
// the texel and the light tint only.
const char* imageFragmentSource = R"(#version 300 es
precision highp float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_dark;
out vec4 fragColor;
)" VORLUNE_GLSL_MASK_FRAGMENT R"(
void main() {
    vec4 texel = texture(u_texture, v_uv);
    // two-colour tint: the light tint scales the texel, the dark one fills what the texel lacks of white
    fragColor = (texel * v_color + vec4((texel.a - texel.rgb) * v_dark, 0.0)) * maskCoverage();
}
)";

// The most that 16-bit indices reach: 16384 quads have 65536 vertices, the last of them numbered
// 65535.
constexpr uint32_t quadsPerFlush = 16384;
// Triangles sent between two flushes (a quad counts two).
constexpr uint32_t trianglesPerFlush = 6000;

// Points the quad attributes at the bound vertex buffer, starting at the vertex given.
void pointQuadAttributes(size_t firstVertex)
{
    // Needs the quad VAO and its vertex buffer bound, as the pointers are byte offsets into that
    // buffer. Attribute 3 reads four floats from halfW on, so halfW, halfH, radius and strokeWidth
    // must stay neighbours in Vertex. The colour bytes are normalised to 0..1.
    const GLsizei stride = sizeof(Vertex);
    const char* base = reinterpret_cast<const char*>(firstVertex * sizeof(Vertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, x));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, u));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, lx));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(Vertex, halfW));
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(Vertex, color));
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(Vertex, stroke));
}

// Writes the data into the bound buffer, which grows (to at least twice its size) when it is too small.
template <typename T> void upload(GLenum target, const std::vector<T>& data, size_t& capacity)
{
    // `capacity` is the buffer's size in bytes and must belong to the buffer bound at `target`.
    // From 1000 bytes, a need of 1200 grows it to 2000 and a need of 3000 to 3000; doubling keeps
    // a slowly growing list from reallocating every frame.
    const size_t bytes = data.size() * sizeof(T);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data.data());
}

} // namespace

void premultiply(const float rgba[4], float alpha, uint8_t out[4])
{
    // Each colour channel is clamped before it is scaled, so none ends above the alpha. For (1,
    // 0.5, 0, 0.5) and alpha 1 the bytes are 128, 64, 0, 128.
    const float a = std::clamp(rgba[3] * alpha, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<uint8_t>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * a * 255.0f));
    }
    out[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
}

void addImageQuad(DrawList& list, const Affine& m, float x0, float y0, float x1, float y1, const UvRect& uv,
                  const uint8_t color[4])
{
    // The shape fields stay zero, which makes the shape shader treat the quad as a plain image.
    // The corners go round from (x0, y0) by way of (x1, y0), the order the index pattern 0 1 2, 0
    // 2 3 expects.
    Vertex q[4]{};
    const float xs[4] = {x0, x1, x1, x0};
    const float ys[4] = {y0, y0, y1, y1};
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v0, uv.v0, uv.v1, uv.v1};
    for (int i = 0; i < 4; ++i) {
        m.apply(xs[i], ys[i], q[i].x, q[i].y);
        q[i].u = us[i];
        q[i].v = vs[i];
        std::copy(color, color + 4, q[i].color);
    }
    list.addQuad(q);
}

void addShapeQuad(DrawList& list, const Affine& m, const Shape& shape, float pixelsPerUnit)
{
    if (shape.w <= 0 || shape.h <= 0) {
        return;
    }
    const float hw = shape.w / 2;
    const float hh = shape.h / 2;
    // Room for the half of the stroke that lies outside the edge and for 1.5 pixels of smoothing.
    // With a stroke of 4 at 2 pixels per unit it is 2 + 0.75 = 2.75 units. The lower limit on the
    // scale keeps the division from zero.
    const float margin = std::max(shape.strokeWidth, 0.0f) / 2 + 1.5f / std::max(pixelsPerUnit, 1e-3f);
    const float ex = hw + margin;
    const float ey = hh + margin;
    // Texture coordinates run over the shape itself and stretch on into the margin.
    const float du = (shape.uv.u1 - shape.uv.u0) / shape.w;
    const float dv = (shape.uv.v1 - shape.uv.v0) / shape.h;
    // Counted from the middle, so a shape 100 wide with u from 0 to 1 and a margin of 2.75 runs
    // from -0.0275 to 1.0275, and the image still spans exactly the shape.
    const float uc = (shape.uv.u0 + shape.uv.u1) / 2;
    const float vc = (shape.uv.v0 + shape.uv.v1) / 2;
    const float lx[4] = {-ex, ex, ex, -ex};
    const float ly[4] = {-ey, -ey, ey, ey};
    Vertex q[4]{};
    for (int i = 0; i < 4; ++i) {
        m.apply(shape.cx + lx[i], shape.cy + ly[i], q[i].x, q[i].y);
        q[i].u = uc + lx[i] * du;
        q[i].v = vc + ly[i] * dv;
        // The local corners are not transformed: the distance field is worked out in the shape's
        // own units, and the shader's fwidth brings it to pixels under any rotation or scale.
        q[i].lx = lx[i];
        q[i].ly = ly[i];
        q[i].halfW = hw;
        q[i].halfH = hh;
        q[i].radius = std::max(shape.radius, 0.0f);
        q[i].strokeWidth = std::max(shape.strokeWidth, 0.0f);
        std::copy(shape.color, shape.color + 4, q[i].color);
        std::copy(shape.stroke, shape.stroke + 4, q[i].stroke);
    }
    list.addQuad(q);
}

void DrawList::clear()
{
    // Emptying the vectors keeps their memory for the next frame. maskMatrix_ may stay, as it is
    // read only while a mask is set.
    vertices_.clear();
    commands_.clear();
    meshVertices_.clear();
    meshIndices_.clear();
    uniformSets_.clear();
    clipDepth_ = 0;
    mask_.reset();
}

void DrawList::dropTextures()
{
    // Lets go of the textures but keeps commands and geometry, so the list can still be read, for
    // instance to compare it with the next frame's. It must not be drawn afterwards, as the
    // commands no longer know their textures.
    for (DrawCommand& command : commands_) {
        command.texture.reset();
        command.texture2.reset();
        command.mask.reset();
    }
    mask_.reset();
}

namespace {

bool drawsSomething(const DrawCommand& command)
{
    return command.op == CommandOp::quads || command.op == CommandOp::triangles;
}

bool isEmpty(const DrawCommand& command)
{
    // Quads count in quadCount and meshes in indexCount, so both must be zero. A clip command
    // always has its one quad and is never empty.
    return command.quadCount == 0 && command.indexCount == 0;
}

} // namespace

DrawCommand& DrawList::startCommand(CommandOp op)
{
    // Takes the clip depth and mask of this moment and starts at the current ends of the quads and
    // indices, so it must run before its geometry is appended. The reference returned holds only
    // until the next command is added.
    DrawCommand command;
    command.op = op;
    command.clipDepth = clipDepth_;
    command.mask = mask_;
    command.maskMatrix = mask_ ? maskMatrix_ : MaskMatrix{};
    command.firstQuad = static_cast<uint32_t>(vertices_.size() / 4);
    command.firstIndex = static_cast<uint32_t>(meshIndices_.size());
    commands_.push_back(std::move(command));
    return commands_.back();
}

void DrawList::setState(const TexturePtr& texture, Blend blend, bool shape, unsigned program)
{
    if (!commands_.empty()) {
        DrawCommand& last = commands_.back();
        // Joining the last command saves a draw call. Commands with uniforms are left alone, since
        // their values belong to one effect.
        if (drawsSomething(last) && last.uniforms < 0 && last.texture == texture && last.blend == blend &&
            last.shape == shape && last.program == program && sticksTo(last)) {
            return;
        }
        // A state that was set but never drawn with is replaced, not left behind as an empty
        // command. `op` is copied first because pop_back ends the life of `last`.
        if (drawsSomething(last) && isEmpty(last)) {
            const CommandOp op = last.op;
            commands_.pop_back();
            startCommand(op);
        } else {
            startCommand(CommandOp::quads);
        }
    } else {
        startCommand(CommandOp::quads);
    }
    DrawCommand& command = commands_.back();
    command.texture = texture;
    command.blend = blend;
    command.shape = shape;
    command.program = program;
}

void DrawList::setEffectState(const TexturePtr& texture, const TexturePtr& texture2, Blend blend, unsigned program,
                              std::vector<UniformValue> uniforms)
{
    // Effects never join an earlier command, as each call brings its own uniform values; an empty
    // one before it is dropped.
    if (!commands_.empty() && drawsSomething(commands_.back()) && isEmpty(commands_.back())) {
        commands_.pop_back();
    }
    DrawCommand& command = startCommand(CommandOp::quads);
    command.texture = texture;
    command.texture2 = texture2;
    command.blend = blend;
    command.program = program;
    // The index the new set is about to get. Sets are only appended until clear(), so the index
    // stays right.
    command.uniforms = static_cast<int32_t>(uniformSets_.size());
    uniformSets_.push_back(std::move(uniforms));
}

void DrawList::continueAs(CommandOp op)
{
    // Needs at least one command; addQuad and addTriangles see to that by setting a default state
    // on an empty list.
    DrawCommand& last = commands_.back();
    if (last.op == op) {
        return;
    }
    if (drawsSomething(last) && isEmpty(last)) {
        // Nothing was drawn with it yet, so it can change kind in place; its starts are moved to
        // the current ends to match.
        last.op = op;
        last.firstQuad = static_cast<uint32_t>(vertices_.size() / 4);
        last.firstIndex = static_cast<uint32_t>(meshIndices_.size());
        return;
    }
    // The same state goes on in a command of the other kind (a clip's state is no object's).
    const DrawCommand state = last;
    // Works from the copy, since adding a command may move the vector and leave `last` dangling.
    DrawCommand& next = startCommand(op);
    next.texture = state.texture;
    next.texture2 = state.texture2;
    next.blend = state.blend;
    next.shape = state.shape;
    next.program = state.program;
    // The index is shared, so an effect that draws quads and then a mesh sends the same uniforms
    // for both. After a clip there is no effect to carry on.
    next.uniforms = drawsSomething(state) ? state.uniforms : -1;
}

void DrawList::addQuad(const Vertex quad[4])
{
    if (commands_.empty()) {
        setState(nullptr, Blend::normal);
    }
    continueAs(CommandOp::quads);
    // Always four vertices at a time, which is what lets a quad's number be the vertex count
    // divided by 4.
    vertices_.insert(vertices_.end(), quad, quad + 4);
    ++commands_.back().quadCount;
}

void DrawList::addTriangles(const MeshVertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount)
{
    // Fewer than three indices make no triangle, so no command is started for them.
    if (vertexCount == 0 || indexCount < 3) {
        return;
    }
    if (commands_.empty()) {
        setState(nullptr, Blend::normal);
    }
    continueAs(CommandOp::triangles);
    // Indices come in counted from the mesh's own first vertex and are stored counted from the
    // list's: with 10 vertices already there, index 2 becomes 12. That way meshes of one state
    // share a single command and draw without a base vertex.
    const auto base = static_cast<uint32_t>(meshVertices_.size());
    meshVertices_.insert(meshVertices_.end(), vertices, vertices + vertexCount);
    const size_t first = meshIndices_.size();
    meshIndices_.resize(first + indexCount);
    uint32_t* out = meshIndices_.data() + first;
    for (size_t i = 0; i < indexCount; ++i) {
        out[i] = base + indices[i];
    }
    commands_.back().indexCount += static_cast<uint32_t>(indexCount);
}

unsigned GlBatch::builtInProgram(bool shape, bool masked)
{
    if (!masked && !shape) {
        return imageProgram_;
    }
    // Shapes and masks are rare on a first screen (the menu draws images and texts only): their programs are
    // compiled when something of theirs draws first.
    const size_t which = masked ? (shape ? 1 : 2) : 0;
    // The slots of lazyFailed_ are 0 for shapes, 1 for masked shapes and 2 for masked images. A
    // program that failed once is neither compiled nor logged again; the caller gets 0 and skips
    // the command.
    unsigned& program = masked ? (shape ? maskedProgram_ : maskedImageProgram_) : program_;
    if (program == 0 && !lazyFailed_[which]) {
        const std::string defines = masked ? "MASKED" : "";
        std::string error;
        program = linkProgram(withDefines(shape ? vertexSource : imageVertexSource, defines).c_str(),
                              withDefines(shape ? fragmentSource : imageFragmentSource, defines).c_str(), error);
        if (program == 0) {
            lazyFailed_[which] = true;
            logLine(masked ? "shaders: the masked program does not build, masked objects stay undrawn: " + error
                           : "shaders: the shapes' program does not build, shapes stay undrawn: " + error);
        } else if (masked) {
            // A sampler's unit is kept by the program, so setting it once is enough; draw() binds
            // masks to the same unit 2. This changes the current program, which is why draw()
            // calls useProgram after asking for a program, not before.
            glUseProgram(program);
            glUniform1i(glGetUniformLocation(program, "u_mask"), 2);
        }
    }
    return program;
}

void DrawList::addClip(CommandOp op, const Vertex quad[4])
{
    if (op == CommandOp::clipPush) {
        // The depth is compared with an eight-bit mask in the stencil test, so it stays within
        // 0..255.
        if (clipDepth_ == 255) {
            return;
        }
        ++clipDepth_;
    } else if (op != CommandOp::clipPop || clipDepth_ == 0) {
        return;
    }
    // The clip command carries the depth it raises the stencil to, or lowers it from.
    DrawCommand& command = startCommand(op);
    // Comes after startCommand, which took the quad's number from the vertex count. The quad of a
    // pop has to cover what its push covered, or part of the stencil stays raised.
    vertices_.insert(vertices_.end(), quad, quad + 4);
    command.quadCount = 1;
    // A clip marks the stencil with its plain quad; the mask in force belongs to the objects drawn
    // inside.
    command.mask.reset();
    // Lowered only now, so that push and pop carry the same number: the first push raises 0 to 1
    // and carries 1, its pop carries 1 and goes back to 0.
    if (op == CommandOp::clipPop) {
        --clipDepth_;
    }
}

GlBatch::GlBatch()
{
    // The image program must build, as clips use it too. On failure error_ says why, no buffers
    // are made, and a zero imageProgram_ makes draw() and the destructor do nothing.
    imageProgram_ = linkProgram(imageVertexSource, imageFragmentSource, error_);
    if (imageProgram_ == 0) {
        return;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    for (GLuint attribute = 0; attribute <= 5; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    pointQuadAttributes(0);

    std::vector<uint16_t> indices;
    indices.reserve(quadsPerFlush * 6);
    for (uint32_t q = 0; q < quadsPerFlush; ++q) {
        const auto base = static_cast<uint16_t>((q * 4) & 0xffff);
        // Two triangles sharing the diagonal from corner 0 to corner 2; quad 1 gets 4 5 6, 4 6 7.
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
    // The index buffer's binding is stored in the bound VAO, so vao_ has to be bound here, as
    // meshVao_ is for the mesh indices further down.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    iboQuads_ = quadsPerFlush;

    // Meshes keep their own slimmer vertices and 32-bit indices; the shape attributes they lack read as 0.
    glGenVertexArrays(1, &meshVao_);
    glGenBuffers(1, &meshVbo_);
    glGenBuffers(1, &meshIbo_);
    glBindVertexArray(meshVao_);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
    const GLsizei meshStride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, meshStride, reinterpret_cast<void*>(offsetof(MeshVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, meshStride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, meshStride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(6);
    glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, meshStride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, dark)));
    // These constant values belong to the context, not to the VAO, and are read where an attribute
    // has no array. A zero half width sends the shape shader down its plain image path.
    glVertexAttrib2f(2, 0, 0);
    glVertexAttrib4f(3, 0, 0, 0, 0);
    glVertexAttrib4f(5, 0, 0, 0, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo_);
    glBindVertexArray(0);
}

GlBatch::~GlBatch()
{
    // Without the image program the constructor made nothing else. The other programs may be 0
    // when nothing needed them; all of this needs the GL context to be current.
    if (imageProgram_ != 0) {
        for (unsigned p : {program_, imageProgram_, maskedProgram_, maskedImageProgram_}) {
            if (p != 0) {
                glDeleteProgram(p);
            }
        }
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &meshVbo_);
        glDeleteBuffers(1, &meshIbo_);
        glDeleteVertexArrays(1, &meshVao_);
    }
}

void GlBatch::applyBlend(Blend blend)
{
    switch (blend) {
    // Source plus what its alpha leaves of the destination; the source is already multiplied by
    // its alpha, hence the factor one.
    case Blend::normal:
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    // Colours add up in full, while the alpha still grows as in the normal case.
    case Blend::add:
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    // s * d + d * (1 - a): an opaque source gives the product, a fully transparent one leaves the
    // destination as it was.
    case Blend::multiply:
        glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    // s + d * (1 - s): 0.5 over 0.5 gives 0.75, and the result never passes 1.
    case Blend::screen:
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    // The source's colour does not count; its alpha takes away colour and alpha alike.
    case Blend::erase:
        glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

int GlBatch::draw(const DrawList& list, float viewLeft, float viewTop, float viewW, float viewH, const Filter* filter)
{
    if (imageProgram_ == 0 || list.commands().empty()) {
        return 0;
    }
    // A filter can skip the upload when the same list is drawn again, for another rectangle say;
    // the buffers must then still hold this list from an earlier draw.
    const bool send = filter == nullptr || filter->upload;
    if (!list.meshVertices().empty() && send) {
        // The mesh VAO is bound first because the index upload goes to whichever index buffer the
        // bound VAO holds.
        glBindVertexArray(meshVao_);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo_);
        upload(GL_ARRAY_BUFFER, list.meshVertices(), meshVboCapacity_);
        upload(GL_ELEMENT_ARRAY_BUFFER, list.meshIndices(), meshIboCapacity_);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (!list.vertices().empty() && send) {
        upload(GL_ARRAY_BUFFER, list.vertices(), vboCapacity_);
    }
    const auto missed = [&](size_t k) {
        // A command without a box is taken as visible.
        if (filter == nullptr || filter->commandBoxes == nullptr || k >= filter->commandBoxes->size()) {
            return false;
        }
        const std::array<float, 4>& b = (*filter->commandBoxes)[k];
        const std::array<float, 4>& w = filter->within;
        // Boxes are left, top, right, bottom, and touching counts as inside: with `within` ending
        // at x = 100, a box starting at 100 is drawn and one starting at 100.5 is not.
        return b[2] < w[0] || b[0] > w[2] || b[3] < w[1] || b[1] > w[3];
    };

    // Only clips use the stencil, so it is cleared only for a list that has them; depth goes with it, so the
    // packed depth-stencil buffer is cleared whole instead of read back around the stencil bits.
    const bool clips = std::any_of(list.commands().begin(), list.commands().end(),
                                   [](const DrawCommand& c) { return c.op == CommandOp::clipPush; });
    if (clips) {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE0);

    int calls = 0;
    // A software rasteriser starts on what is flushed while the rest is still being sent.
    uint32_t pending = 0;
    // Triangles left before the next flush; at least 1, as submitted() starts again from zero when
    // the limit is reached.
    const auto room = [&] { return trianglesPerFlush - pending; };
    const auto submitted = [&](uint32_t triangles) {
        pending += triangles;
        if (pending >= trianglesPerFlush) {
            glFlush();
            pending = 0;
        }
    };
    // Starting values that match no real program, texture or blend make the first command set them
    // all, whatever was bound before. The depth starts at 0, which fits the stencil test just
    // switched off.
    unsigned boundProgram = ~0u;
    GLuint boundTexture = ~0u;
    GLuint boundTexture2 = ~0u;
    GLuint boundMask = ~0u;
    int boundBlend = -1;
    int boundDepth = 0;
    bool meshVaoBound = false;
    const auto useProgram = [&](unsigned program) {
        if (program != boundProgram) {
            glUseProgram(program);
            // Uniforms are kept per program, so the view is sent at every switch; a program may
            // still hold that of an earlier draw.
            glUniform4f(glGetUniformLocation(program, "u_view"), viewLeft, viewTop, viewW, viewH);
            glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
            boundProgram = program;
        }
    };
    const auto bindUnit = [](GLenum unit, GLuint texture, GLuint& bound) {
        if (texture != bound) {
            glActiveTexture(unit);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Back to unit 0, since the main texture is bound further down without choosing a
            // unit.
            glActiveTexture(GL_TEXTURE0);
            bound = texture;
        }
    };
    const auto useQuadVao = [&]() {
        if (meshVaoBound) {
            // pointQuadAttributes writes into the bound VAO and takes the bound vertex buffer, so
            // both must be the quads' own.
            glBindVertexArray(vao_);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
            meshVaoBound = false;
        }
    };
    // The 16-bit index buffer covers a window of quads; longer runs draw from rebased vertex pointers.
    const auto drawQuads = [&](uint32_t firstQuad, uint32_t quadCount) {
        uint32_t done = 0;
        while (done < quadCount) {
            // 5000 quads from a fresh count go as 3000 (6000 triangles, then a flush) and 2000.
            // With room for one triangle the half rounds to 0; the minimum of one quad keeps the
            // loop moving and passes the limit by one triangle.
            const uint32_t count = std::min({quadCount - done, iboQuads_, std::max(room() / 2, 1u)});
            // Moving the pointers lets every run use the index buffer from its start, however far
            // into the list it lies.
            pointQuadAttributes((static_cast<size_t>(firstQuad) + done) * 4);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr);
            ++calls;
            done += count;
            submitted(count * 2);
        }
    };
    for (size_t k = 0; k < list.commands().size(); ++k) {
        const DrawCommand& command = list.commands()[k];
        if (command.op == CommandOp::clipPush || command.op == CommandOp::clipPop) {
            // Only the stencil is written: where every outer clip holds, raise (or lower) it by one.
            const bool push = command.op == CommandOp::clipPush;
            // Clips come before the visibility check below: leaving one out would upset the
            // stencil count for all that follows.
            useQuadVao();
            useProgram(imageProgram_);
            glEnable(GL_STENCIL_TEST);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            // A push to depth 2 passes where the stencil is 1 and makes it 2; its pop passes where
            // it is 2 and brings it back to 1. Pixels outside an outer clip fail the test and keep
            // their value.
            glStencilFunc(GL_EQUAL, push ? command.clipDepth - 1 : command.clipDepth, 0xff);
            glStencilOp(GL_KEEP, GL_KEEP, push ? GL_INCR : GL_DECR);
            drawQuads(command.firstQuad, command.quadCount);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            // Matches no depth, so the next drawn command sets the stencil test again, even at the
            // depth used before the clip.
            boundDepth = -1;
            continue;
        }
        if (isEmpty(command) || missed(k)) {
            continue;
        }
        // An effect's own program goes before the built-in ones, also when a mask is set.
        const unsigned program =
            command.program != 0 ? command.program : builtInProgram(command.shape, command.mask != nullptr);
        if (program == 0) {
            continue;
        }
        useProgram(program);
        // Has to follow useProgram, as glUniform writes to the program in use. The count tells the
        // kind: 1 to 4 are a float or a vector, 9 a 3x3 matrix in column order; any other count is
        // passed over.
        if (command.uniforms >= 0 && static_cast<size_t>(command.uniforms) < list.uniformSets().size()) {
            for (const UniformValue& u : list.uniformSets()[static_cast<size_t>(command.uniforms)]) {
                switch (u.count) {
                case 1:
                    glUniform1fv(u.location, 1, u.v.data());
                    break;
                case 2:
                    glUniform2fv(u.location, 1, u.v.data());
                    break;
                case 3:
                    glUniform3fv(u.location, 1, u.v.data());
                    break;
                case 4:
                    glUniform4fv(u.location, 1, u.v.data());
                    break;
                case 9:
                    glUniformMatrix3fv(u.location, 1, GL_FALSE, u.v.data());
                    break;
                default:
                    break;
                }
            }
        }
        if (command.mask) {
            bindUnit(GL_TEXTURE2, command.mask->id, boundMask);
            const MaskMatrix& m = command.maskMatrix;
            // Sent for each masked command, as two of them can share a mask texture and place it
            // differently.
            glUniform3f(glGetUniformLocation(program, "u_maskU"), m[0], m[1], m[2]);
            glUniform3f(glGetUniformLocation(program, "u_maskV"), m[3], m[4], m[5]);
        }
        if (command.texture2) {
            bindUnit(GL_TEXTURE1, command.texture2->id, boundTexture2);
        }
        const GLuint texture = command.texture ? command.texture->id : 0;
        if (texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            boundTexture = texture;
        }
        if (static_cast<int>(command.blend) != boundBlend) {
            applyBlend(command.blend);
            boundBlend = static_cast<int>(command.blend);
        }
        if (command.clipDepth != boundDepth) {
            if (command.clipDepth == 0) {
                glDisable(GL_STENCIL_TEST);
            } else {
                glEnable(GL_STENCIL_TEST);
                // The stencil holds the number of clips around a pixel, so being equal to the
                // depth means lying inside all of them.
                glStencilFunc(GL_EQUAL, command.clipDepth, 0xff);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            }
            boundDepth = command.clipDepth;
        }
        if (command.op == CommandOp::triangles) {
            if (!meshVaoBound) {
                glBindVertexArray(meshVao_);
                meshVaoBound = true;
            }
            uint32_t done = 0;
            while (done < command.indexCount) {
                // Cut at whole triangles: 30000 indices from a fresh count go as 18000 (6000
                // triangles, then a flush) and 12000.
                const uint32_t count = std::min(command.indexCount - done, room() * 3);
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                    reinterpret_cast<const void*>((static_cast<size_t>(command.firstIndex) + done) * sizeof(uint32_t)));
                ++calls;
                done += count;
                submitted(count / 3);
            }
        } else {
            useQuadVao();
            drawQuads(command.firstQuad, command.quadCount);
        }
    }
    // Leaves no stencil test or VAO behind, so later drawing is not clipped and later index buffer
    // bindings do not land in one of these VAOs.
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
    return calls;
}

} // namespace engine::sdl
