/*
 * Builds shader programs from effect definitions and draws objects with them. EffectPrograms wraps
 * the effect's own code in fixed shader text, compiles it on first use and keeps it by name and by
 * whether a mask applies. The renderer then asks for the program first and for its uniform values
 * second, and puts both into a draw list command. Shapes go straight into the frame's list, or,
 * for an effect of reduced resolution, through a small off-screen buffer that is redrawn only when
 * its inputs change. When no program can be had, the functions report it so that the plain fill
 * can be drawn instead.
 */
#include "GlEffects.hpp"

#include "GlUtil.hpp"
#include "RenderTarget.hpp"
#include "SdlRenderer.hpp"

#include <engine/frame_clock.hpp>
#include <engine/log.hpp>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// The number of default values decides the type. Other counts give null, and the parameter is then
// left undeclared.
const char* glslType(size_t count)
{
    switch (count) {
    case 1:
        return "float";
    case 2:
        return "vec2";
    case 3:
        return "vec3";
    case 4:
        return "vec4";
    case 9:
        return "mat3";
    default:
        return nullptr;
    }
}

// Declares the vertex data as uniforms too, so it is one value per object and not one per vertex.
std::string paramDeclarations(const EffectDefinition& definition)
{
    std::string out = "uniform float totalTime;\n";
    for (const auto* list : {&definition.uniforms, &definition.vertexData}) {
        for (const EffectParam& p : *list) {
            if (const char* type = glslType(p.defaultValue.size())) {
                out += std::string("uniform ") + type + " " + p.name + ";\n";
            }
        }
    }
    return out;
}

} // namespace

// The attribute locations follow the order of Vertex's fields. Content y grows downwards and clip
// space y upwards, hence the flip: in a view of 200 by 100 from the origin, (50, 25) becomes
// (-0.5, 0.5).
std::string effectVertexSource(const EffectDefinition& definition, bool masked)
{
    std::string s = "#version 300 es\nprecision highp float;\n";
    if (masked) {
        s += "#define MASKED\n";
    }
    s += R"(uniform vec4 u_view;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_color;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_shape;
out vec4 v_color;
)" VORLUNE_GLSL_MASK_VERTEX;
    const bool moves = !definition.vertex.empty();
    if (moves) {
        // The line directive makes compile errors count from the first line of the effect's own
        // code.
        s += paramDeclarations(definition) + "#line 1\n" + definition.vertex + "\n";
    }
    s += "void main() {\n    vec2 p = a_pos;\n";
    // Moves the point before the mask and the projection use it, so the mask is looked up where
    // the vertex ends up.
    if (moves) {
        s += "    p = vertexKernel(p);\n";
    }
    s += R"(    placeMask(p);
    vec2 n = (p - u_view.xy) / u_view.zw;
    gl_Position = vec4(n.x * 2.0 - 1.0, 1.0 - n.y * 2.0, 0.0, 1.0);
    v_uv = a_uv;
    v_local = a_local;
    v_shape = a_shape;
    v_color = a_color;
}
)";
    return s;
}

// The samplers, the inputs and colorScale come ahead of the effect's code because GLSL needs them
// declared before use; main follows it and calls its kernel. A pixel right on a shape's outline
// has distance 0 and gets half coverage, and a plain quad, with a half width of 0, skips the cut.
std::string effectFragmentSource(const EffectDefinition& definition, bool masked)
{
    std::string s = "#version 300 es\nprecision highp float;\n";
    if (masked) {
        s += "#define MASKED\n";
    }
    s += R"(uniform sampler2D sampler0;
uniform sampler2D sampler1;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_shape;
in vec4 v_color;
out vec4 fragColor;
vec4 colorScale(vec4 color) { return color * v_color; }
)" VORLUNE_GLSL_MASK_FRAGMENT;
    s += paramDeclarations(definition);
    s += "#line 1\n" + definition.fragment + "\n";
    // Shapes keep their outline: the kernel's colour is cut by the shape's distance field.
    s += R"(void main() {
    vec4 color = kernel(v_uv);
    if (v_shape.x > 0.0) {
        float r = min(v_shape.z, min(v_shape.x, v_shape.y));
        vec2 q = abs(v_local) - (v_shape.xy - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        color *= clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
    }
    fragColor = color * maskCoverage();
}
)";
    return s;
}

// The result keeps the default's length, which is the length the shader declares. With a default
// of four numbers, two given ones replace the first two, and of six given ones the last two are
// ignored.
std::vector<float> effectParamValue(const EffectParam& param, const Paint& fill)
{
    std::vector<float> value = param.defaultValue;
    auto given = fill.effectParams.find(param.name);
    if (given != fill.effectParams.end()) {
        const size_t n = std::min(value.size(), given->second.size());
        std::copy(given->second.begin(), given->second.begin() + static_cast<std::ptrdiff_t>(n), value.begin());
    }
    return value;
}

// Needs the GL context that made the programs to be current still.
EffectPrograms::~EffectPrograms()
{
    for (auto& [key, compiled] : programs_) {
        if (compiled.program != 0) {
            glDeleteProgram(compiled.program);
        }
    }
}

// Goes by name alone, so the masked and unmasked programs of an effect stay or go together. A
// released effect is compiled again at its next use.
void EffectPrograms::releaseUnused(const std::unordered_set<std::string>& used)
{
    // a program still in use would only be marked for deletion
    glUseProgram(0);
    std::erase_if(programs_, [&](const auto& entry) {
        if (used.count(entry.first.first) != 0) {
            return false;
        }
        if (entry.second.program != 0) {
            glDeleteProgram(entry.second.program);
        }
        return true;
    });
}

namespace {

// Compares just what paramDeclarations writes into the source: names, order and value counts.
bool sameParams(const std::vector<EffectParam>& a, const std::vector<EffectParam>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const EffectParam& x, const EffectParam& y) {
        return x.name == y.name && x.defaultValue.size() == y.defaultValue.size();
    });
}

// Whether two definitions give the same shaders.
bool sameSource(const EffectDefinition& a, const EffectDefinition& b)
{
    return a.fragment == b.fragment && a.vertex == b.vertex && sameParams(a.uniforms, b.uniforms) &&
           sameParams(a.vertexData, b.vertexData);
}

} // namespace

// Returns 0 for an unknown effect or one that does not build. A failure is kept like a success, so
// a broken effect is not compiled again in every frame, only when its source changes.
unsigned EffectPrograms::program(const std::string& fullName, bool masked)
{
    const EffectDefinition* definition = findEffect(fullName);
    if (definition == nullptr) {
        return 0;
    }
    Compiled& compiled = programs_[{fullName, masked}];
    if (compiled.compiled && sameSource(compiled.definition, *definition)) {
        return compiled.program;
    }
    // A new definition under the name (or the first use): compile it.
    if (compiled.program != 0) {
        glDeleteProgram(compiled.program);
    }
    // Resetting the whole entry also drops the uniform locations, which belong to the deleted
    // program.
    compiled = Compiled{};
    compiled.definition = *definition;
    compiled.compiled = true;
    const std::string vertex = effectVertexSource(*definition, masked);
    const std::string fragment = effectFragmentSource(*definition, masked);
    std::string error;
    compiled.program = linkProgram(vertex.c_str(), fragment.c_str(), error);
    if (compiled.program == 0) {
        // The source is part of the key, so a text that fails is logged once for both mask
        // variants, and a changed text that fails is logged anew.
        if (reported_.insert(fullName + '\n' + definition->vertex + '\n' + definition->fragment).second) {
            logLine("effect " + fullName + " does not compile, drawn with its plain fill: " + error);
        }
        return 0;
    }
    const GLuint p = compiled.program;
    // glUniform1i writes to the program in use, so it has to be bound first. The units stay with
    // the program, and GL ignores a location of -1 for a sampler it does not use.
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "sampler0"), 0);
    glUniform1i(glGetUniformLocation(p, "sampler1"), 1);
    glUniform1i(glGetUniformLocation(p, "u_mask"), 2);
    glUseProgram(0);
    compiled.timeLocation = glGetUniformLocation(p, "totalTime");
    for (const auto* list : {&definition->uniforms, &definition->vertexData}) {
        for (const EffectParam& param : *list) {
            const int location = glGetUniformLocation(p, param.name.c_str());
            // A parameter the shader never reads has no location and needs no value later.
            if (location >= 0) {
                compiled.params.emplace_back(param, location);
            }
        }
    }
    return compiled.program;
}

// Relies on program() having been called for the same name and mask, as it fills the locations;
// without a built program the result is empty.
std::vector<UniformValue> EffectPrograms::uniforms(const std::string& fullName, bool masked, const Paint& fill,
                                                   double seconds) const
{
    std::vector<UniformValue> out;
    auto it = programs_.find({fullName, masked});
    if (it == programs_.end() || it->second.program == 0) {
        return out;
    }
    const Compiled& compiled = it->second;
    const EffectDefinition* definition = findEffect(fullName);
    if (compiled.timeLocation >= 0) {
        UniformValue time;
        time.location = compiled.timeLocation;
        time.count = 1;
        double t = seconds;
        // Holds the time still within a step, so the values stay equal and an unchanged picture
        // can be recognised: with 10 steps, 1.27 seconds becomes 1.2.
        if (definition != nullptr && definition->timeSteps > 0) {
            t = std::floor(t * definition->timeSteps) / definition->timeSteps;
        }
        // An effect that does not depend on time gets a constant 0, or its uniforms would differ
        // in every frame.
        time.v[0] = definition != nullptr && definition->isTimeDependent ? static_cast<float>(t) : 0.0f;
        out.push_back(time);
    }
    for (const auto& [param, location] : compiled.params) {
        const std::vector<float> value = effectParamValue(param, fill);
        UniformValue u;
        u.location = location;
        // UniformValue has room for 9 numbers.
        u.count = static_cast<uint8_t>(std::min<size_t>(value.size(), 9));
        std::copy(value.begin(), value.begin() + u.count, u.v.begin());
        out.push_back(u);
    }
    return out;
}

} // namespace engine::sdl

// ---- objects drawn with effects ----

namespace engine::sdl {

double SdlRenderer::effectSeconds() const
{
    return runtime::timeMs() / 1000.0;
}

// Starts a command for the object's effect; the caller adds the geometry next. On false the list
// is untouched. A texture passed in takes precedence over the fill's image.
bool SdlRenderer::beginEffect(const DisplayObject& object, const TexturePtr& ownTexture)
{
    const Paint& fill = object.fill;
    if (fill.effect.empty()) {
        return false;
    }
    // Reads the mask from the list, so the object's own mask must be pushed before this.
    const bool masked = list_.mask() != nullptr;
    const unsigned program = effects_.program(fill.effect, masked);
    if (program == 0) {
        return false;
    }
    if (const EffectDefinition* definition = findEffect(fill.effect);
        definition != nullptr && !definition->vertex.empty()) {
        // Vertex code can carry corners outside the quad's own box, so such programs are
        // remembered.
        wanderingPrograms_.insert(program);
    }
    TexturePtr first = ownTexture;
    if (!first) {
        first = fill.image.empty() ? textures_.white() : textures_.get(fill.image);
    }
    // Without a second image both samplers read the first, so neither is left without a texture.
    TexturePtr second = fill.image2.empty() ? first : textures_.get(fill.image2);
    list_.setEffectState(first, second, toBlend(object.blendMode), program,
                         effects_.uniforms(fill.effect, masked, fill, effectSeconds()));
    return true;
}

// False means that the effect could not be used and nothing was added. The effect itself is drawn
// without a stroke, tinted by the object's colour and opacity.
bool SdlRenderer::drawEffectShape(const DisplayObject& object, const DrawState& state, const Shape& box)
{
    Shape shape = box;
    const float white[4] = {object.tint.r, object.tint.g, object.tint.b, object.tint.a};
    premultiply(white, state.alpha, shape.color);
    shape.strokeWidth = 0;
    if (shape.color[3] == 0 && object.blendMode != BlendMode::erase) {
        return true;
    }
    const EffectDefinition* definition = findEffect(object.fill.effect);
    // A layer holds just the shape's own box, so effects that move vertices cannot use it. Only
    // normal and add blending are drawn this way.
    const bool layered = definition != nullptr && definition->resolution < 1 && definition->vertex.empty() &&
                         (object.blendMode == BlendMode::normal || object.blendMode == BlendMode::add);
    if (layered && drawEffectLayer(object, state, shape, definition->resolution)) {
        // a stroke, if any, follows as for any effect
    } else if (!beginEffect(object, nullptr)) {
        return false;
    } else {
        addShapeQuad(list_, toAffine(state.world), shape, pixelsPerUnit(state.world));
    }
    const Affine m = toAffine(state.world);
    const float ppu = pixelsPerUnit(state.world);
    // The stroke goes over the effect as a shape of its own.
    if (object.stroke.kind == Paint::Kind::color && object.strokeWidth > 0) {
        Shape outline = box;
        const float stroke[4] = {object.stroke.color.r, object.stroke.color.g, object.stroke.color.b,
                                 object.stroke.color.a};
        premultiply(stroke, state.alpha, outline.stroke);
        // A transparent fill leaves just the stroke, so the effect beneath stays visible.
        std::fill(outline.color, outline.color + 4, uint8_t{0});
        outline.strokeWidth = object.strokeWidth;
        list_.setState(textures_.white(), toBlend(object.blendMode), true);
        addShapeQuad(list_, m, outline, ppu);
    }
    return true;
}

// Draws the effect into a buffer kept for the object, then adds that buffer to the list as an
// image. It takes the unmasked program because the list's mask applies to the image quad. False
// leaves the list untouched, and the effect is then drawn directly.
bool SdlRenderer::drawEffectLayer(const DisplayObject& object, const DrawState& state, const Shape& shape,
                                  float resolution)
{
    constexpr int kMaxLayerPixels = 4096;
    const Paint& fill = object.fill;
    const unsigned program = effects_.program(fill.effect, false);
    if (program == 0 || shape.w <= 0 || shape.h <= 0) {
        return false;
    }
    // At 2 pixels per unit and a resolution of 0.5, a shape 200 units wide gets a buffer of 200
    // pixels instead of 400.
    const float ppu = pixelsPerUnit(state.world) * resolution;
    const int pw = std::clamp(static_cast<int>(std::ceil(shape.w * ppu)), 1, kMaxLayerPixels);
    const int ph = std::clamp(static_cast<int>(std::ceil(shape.h * ppu)), 1, kMaxLayerPixels);
    std::vector<UniformValue> uniforms = effects_.uniforms(fill.effect, false, fill, effectSeconds());
    const TexturePtr first = fill.image.empty() ? textures_.white() : textures_.get(fill.image);
    const TexturePtr second = fill.image2.empty() ? first : textures_.get(fill.image2);
    // What the buffer shows: it is drawn again only when some of it changes.
    Digest digest;
    // The object's position in the frame is left out, so moving it does not redraw the buffer.
    // Time counts through the uniforms, so an animated effect is redrawn whenever its time value
    // changes.
    digest.add(pw);
    digest.add(ph);
    digest.add(program);
    digest.add(first->serial);
    digest.add(second->serial);
    const float box[5] = {shape.cx, shape.cy, shape.w, shape.h, shape.radius};
    digest.add(box);
    digest.add(shape.color);
    for (const UniformValue& u : uniforms) {
        digest.add(u.location);
        digest.add(u.v.data(), sizeof(float) * u.count);
    }
    Layer& layer = layers_[&object];
    const auto owner = object.weak_from_this();
    if (!layer.target || layer.owner.owner_before(owner) || owner.owner_before(layer.owner) ||
        layer.target->width() != pw || layer.target->height() != ph) {
        layer.target = std::make_unique<RenderTarget>(pw, ph);
        layer.owner = owner;
        // A digest that differs from the current one forces the new, still empty buffer to be
        // drawn below.
        layer.digest = digest.value() + 1;
    }
    if (!layer.target->ok()) {
        return false;
    }
    if (layer.digest != digest.value()) {
        // The object's own box fills the buffer; the buffer holds the colours the effect gives, over nothing.
        DrawList own;
        own.setEffectState(first, second, Blend::normal, program, std::move(uniforms));
        addShapeQuad(own, Affine{}, shape, ppu);
        GLint framebuffer = 0;
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        layer.target->bind();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The view is exactly the shape's box, so the margin addShapeQuad puts around it falls
        // outside the buffer.
        batch_.draw(own, shape.cx - shape.w / 2, shape.cy - shape.h / 2, shape.w, shape.h);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // The texture object stays the same, so a new serial tells that its picture changed.
        layer.target->texture()->serial = newTextureSerial();
        layer.digest = digest.value();
        offscreenChanged_ = true;
    }
    // Tint and opacity are already in the buffer through the shape's colour; applying them here
    // would count them twice.
    const uint8_t white[4] = {255, 255, 255, 255};
    list_.setState(layer.target->texture(), toBlend(object.blendMode));
    // GL rows start at the bottom, so the buffer's top is its last row.
    addImageQuad(list_, toAffine(state.world), shape.cx - shape.w / 2, shape.cy - shape.h / 2, shape.cx + shape.w / 2,
                 shape.cy + shape.h / 2, UvRect{0, 1, 1, 0}, white);
    return true;
}

} // namespace engine::sdl
