/*
 * Turns a tree of display objects into a list of quads and triangles and sends it to OpenGL ES.
 * build starts a fresh list and walks the tree; draw adds an object's geometry to the list, and
 * noteItem records digests and a box of what was added. damage compares these records with those
 * of the last drawn frame, after which draw repaints the whole frame or drawInside repaints given
 * rectangles. Both finish in endDraw, which makes the new frame the reference, so damage has to be
 * asked after build and before drawing.
 */
#include "SdlRenderer.hpp"

#include "RenderTarget.hpp"

#include <engine/effect.hpp>
#include <engine/files.hpp>
#include <engine/text.hpp>
#include <engine/textfield.hpp>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine::sdl {

namespace {

// The result still has straight alpha; callers pass it on to premultiply together with the
// object's alpha.
void mulColor(const Color& a, const Color& b, float out[4])
{
    out[0] = a.r * b.r;
    out[1] = a.g * b.g;
    out[2] = a.b * b.b;
    out[3] = a.a * b.a;
}

} // namespace

// There is no default label, so a compiler can warn when a new mode is not handled; a value
// without a case draws as normal.
Blend toBlend(BlendMode mode)
{
    switch (mode) {
    case BlendMode::add:
        return Blend::add;
    case BlendMode::multiply:
        return Blend::multiply;
    case BlendMode::screen:
        return Blend::screen;
    case BlendMode::erase:
        return Blend::erase;
    case BlendMode::normal:
        break;
    }
    return Blend::normal;
}

Affine toAffine(const Matrix& m)
{
    return Affine{m.a, m.b, m.c, m.d, m.tx, m.ty};
}

SdlRenderer::SdlRenderer() : textures_(resourceDir()) {}

SdlRenderer::~SdlRenderer() = default;

// The square root of the determinant is the mean scale of the matrix, whatever its rotation: a
// scale of 2 by 8 gives sqrt(16) = 4, times pixelScale_. The lower limit keeps a matrix flattened
// to nothing from giving 0, by which callers might divide.
float SdlRenderer::pixelsPerUnit(const Matrix& m) const
{
    return pixelScale_ * std::sqrt(std::max(std::fabs(m.a * m.d - m.b * m.c), 1e-8f));
}

void SdlRenderer::build(const DisplayObject& root, float pixelScale)
{
    pixelScale_ = pixelScale;
    textures_.setDisplayScale(pixelScale);
    list_.clear();
    // Marks the list as not yet drawn, without which damage would report nothing.
    builtDrawn_ = false;
    clipQuads_.clear();
    masks_.clear();
    items_.clear();
    clipBoxes_.clear();
    canvasDepth_ = 0;
    // Canvases and layers are kept from frame to frame; an entry goes once the object that owns it
    // is gone.
    std::erase_if(canvases_, [](const auto& entry) { return entry.second.owner.expired(); });
    std::erase_if(layers_, [](const auto& entry) { return entry.second.owner.expired(); });
    // A load budget serves one build. It becomes a deadline here and is reset, and the deadline
    // itself is cleared after the walk, so a later build without a new budget loads everything it
    // needs at once.
    if (loadBudgetMs_) {
        loadDeadline_ =
            std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double, std::milli>(*loadBudgetMs_));
        loadBudgetMs_.reset();
        loadedOne_ = false;
    }
    walkDraw(root, *this);
    loadDeadline_.reset();
}

// True tells the caller to leave the picture out of this frame. False for an unloaded picture
// counts as a load, so the caller should go on to load it. With a budget of 8 ms, a first load
// that takes 20 ms still goes ahead, and the next one finds the deadline passed and waits for
// another frame.
bool SdlRenderer::loadLater(bool loaded)
{
    if (loaded || !loadDeadline_) {
        return false;
    }
    // the first load of the frame always goes ahead, so it is never shown empty
    if (loadedOne_ && std::chrono::steady_clock::now() > *loadDeadline_) {
        return true;
    }
    loadedOne_ = true;
    return false;
}

// Collects the pictures the tree refers to and gives that set to the texture cache, which can
// release the rest. A hidden object is skipped with everything below it, so pictures used only
// there do not count as used. The built list is emptied on the way, so a build has to come before
// the next draw.
void SdlRenderer::releaseUnusedImages(const DisplayObject& root, const std::vector<const DisplayObject*>& hidden)
{
    std::unordered_set<std::string> used;
    const auto paint = [&](const Paint& p, bool premultiplied) {
        for (const std::string* image : {&p.image, &p.image2}) {
            if (!image->empty()) {
                used.insert(TextureCache::key(*image, premultiplied));
            }
        }
    };
    // An explicit stack takes the place of recursion, so a deep tree does not use up the call
    // stack. The order of visits does not matter, as the result is a set.
    std::vector<const DisplayObject*> open{&root};
    while (!open.empty()) {
        const DisplayObject* object = open.back();
        open.pop_back();
        if (std::find(hidden.begin(), hidden.end(), object) != hidden.end()) {
            continue;
        }
        paint(object->fill, false);
        // Such a mesh enters its fill pictures under both keys, plain and premultiplied, so that
        // neither form is released while it is in the tree.
        if (object->kind() == ObjectKind::mesh && static_cast<const Mesh*>(object)->premultipliedImage) {
            paint(object->fill, true);
        }
        paint(object->stroke, false);
        if (object->mask) {
            used.insert(object->mask->image);
        }
        if (object->kind() == ObjectKind::image) {
            used.insert(static_cast<const ImageRect*>(object)->path);
        }
        if (object->isGroup()) {
            for (const auto& child : static_cast<const Group*>(object)->children()) {
                open.push_back(child.get());
            }
        }
    }
    // The frames drawn last hold their pictures too: without this, the old scene's would go only after the new
    // scene's are loaded, and both would be held at once for a frame.
    list_.clear();
    drawn_.dropTextures();
    textures_.releaseUnused(used, imageReserveBytes);
}

int SdlRenderer::draw(float viewLeft, float viewTop, float viewW, float viewH)
{
    glClearColor(0, 0, 0, 1);
    // glClear is not limited by the viewport, so any border around it turns black as well.
    glClear(GL_COLOR_BUFFER_BIT);
    const int calls = batch_.draw(list_, viewLeft, viewTop, viewW, viewH);
    endDraw();
    return calls;
}

// Makes the frame just drawn the reference for the next damage. Swapping reuses the buffers
// instead of copying them, but leaves the older frame in list_ until build clears it; a second
// draw without a build in between would put out that older frame.
void SdlRenderer::endDraw()
{
    offscreenChanged_ = false;
    canvasDamage_.clear();
    texts_.endFrame();
    drawn_.swap(list_);
    drawnItems_.swap(items_);
    builtDrawn_ = true;
}

// Finds the box each command covers, in the coordinates of the list's vertices. A box is pushed
// for every command, whatever its op, so that box and command share an index. A command without
// geometry keeps the inverted starting box, which overlaps nothing.
void SdlRenderer::boxCommands()
{
    commandBoxes_.clear();
    const std::vector<Vertex>& quads = list_.vertices();
    const std::vector<MeshVertex>& meshVertices = list_.meshVertices();
    const std::vector<uint32_t>& indices = list_.meshIndices();
    for (const DrawCommand& c : list_.commands()) {
        std::array<float, 4> b{1e30f, 1e30f, -1e30f, -1e30f};
        const auto take = [&b](float x, float y) {
            b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        };
        // The vertices of these programs do not tell where the drawing ends up, so the box is made
        // practically endless and reaches into any rectangle.
        if (wanderingPrograms_.count(c.program) != 0) {
            b = {-1e30f, -1e30f, 1e30f, 1e30f};
        } else if (c.op == CommandOp::quads) {
            // Quad n owns vertices 4n to 4n + 3: with firstQuad 2 and quadCount 3 the loop reads
            // vertices 8 to 19. The check against the size keeps it inside the array.
            for (size_t i = static_cast<size_t>(c.firstQuad) * 4;
                 i < (static_cast<size_t>(c.firstQuad) + c.quadCount) * 4 && i < quads.size(); ++i) {
                take(quads[i].x, quads[i].y);
            }
        } else if (c.op == CommandOp::triangles) {
            for (size_t i = c.firstIndex; i < static_cast<size_t>(c.firstIndex) + c.indexCount && i < indices.size();
                 ++i) {
                if (indices[i] < meshVertices.size()) {
                    take(meshVertices[indices[i]].x, meshVertices[indices[i]].y);
                }
            }
        }
        commandBoxes_.push_back(b);
    }
}

// Repaints just the given rectangles, which are in framebuffer pixels with rows from the bottom.
// Pixels outside them stay as they are, so the framebuffer must still hold the frame that the
// damage was measured against.
int SdlRenderer::drawInside(const std::vector<PixelRect>& rects, float viewLeft, float viewTop, float viewW,
                            float viewH)
{
    int calls = 0;
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Content units per pixel; the limit of 1 avoids dividing by an empty viewport.
    const float sx = viewW / static_cast<float>(std::max(viewport[2], 1));
    const float sy = viewH / static_cast<float>(std::max(viewport[3], 1));
    // Each rectangle draws only the commands that reach into it, from the vertices sent once.
    boxCommands();
    GlBatch::Filter filter;
    filter.commandBoxes = &commandBoxes_;
    glClearColor(0, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    for (const PixelRect& r : rects) {
        glScissor(r.x, r.y, r.w, r.h);
        glClear(GL_COLOR_BUFFER_BIT);
        // the rectangle in content coordinates (rows from the top), a unit wider all round
        const float x0 = viewLeft + static_cast<float>(r.x - viewport[0]) * sx;
        // GL counts rows from the bottom and the content from the top. In a viewport at y 0, 750
        // high and one unit per pixel, a rectangle at y 100 with height 50 starts at 750 - 150 =
        // 600, and the filter then spans 599 to 651.
        const float y0 = viewTop + static_cast<float>(viewport[1] + viewport[3] - (r.y + r.h)) * sy;
        filter.within = {x0 - 1, y0 - 1, x0 + static_cast<float>(r.w) * sx + 1, y0 + static_cast<float>(r.h) * sy + 1};
        calls += batch_.draw(list_, viewLeft, viewTop, viewW, viewH, &filter);
        // The flag has to stay on for the first pass, as the later rectangles draw from the
        // vertices sent there.
        filter.upload = false;
    }
    glDisable(GL_SCISSOR_TEST);
    // This runs even for an empty set of rectangles: nothing is drawn then, but the new list still
    // becomes the reference.
    endDraw();
    return calls;
}

// Gives the areas that differ from the last drawn frame. The result is also empty once the built
// frame has been drawn, since the records have been swapped by then. Boxes in canvasDamage_ are
// added as they are, and stay there until endDraw clears them.
std::vector<Bounds> SdlRenderer::damage()
{
    if (builtDrawn_) {
        return {};
    }
    const FrameGeometry was{&drawn_.vertices(), &drawn_.meshVertices(), &drawn_.meshIndices()};
    const FrameGeometry now{&list_.vertices(), &list_.meshVertices(), &list_.meshIndices()};
    std::vector<Bounds> boxes = tracker_.compare(drawnItems_, items_, &was, &now);
    boxes.insert(boxes.end(), canvasDamage_.begin(), canvasDamage_.end());
    return boxes;
}

// Takes the sizes of the list's arrays, so that two marks, before and after an object, bound what
// the object added. A quad has four vertices, hence the division.
SdlRenderer::ListMark SdlRenderer::mark() const
{
    return ListMark{list_.vertices().size() / 4, list_.commands().size(), list_.meshVertices().size(),
                    list_.meshIndices().size()};
}

// Digests what decides a command's look apart from its geometry. Textures count by serial and not
// by address, because a new texture can get the address of a freed one; a missing texture counts
// as 0.
void SdlRenderer::addCommandState(Digest& digest, const DrawCommand& c) const
{
    digest.add(c.texture ? c.texture->serial : 0);
    digest.add(c.texture2 ? c.texture2->serial : 0);
    digest.add(c.mask ? c.mask->serial : 0);
    if (c.mask) {
        digest.add(c.maskMatrix);
    }
    const uint8_t flags[4] = {static_cast<uint8_t>(c.blend), static_cast<uint8_t>(c.shape), static_cast<uint8_t>(c.op),
                              c.clipDepth};
    digest.add(flags);
    digest.add(c.program);
    // The uniform values go in rather than the index of their set, so the same values stored at
    // another index give the same digest. An index outside the sets adds nothing.
    if (c.uniforms >= 0 && static_cast<size_t>(c.uniforms) < list_.uniformSets().size()) {
        for (const UniformValue& u : list_.uniformSets()[static_cast<size_t>(c.uniforms)]) {
            digest.add(u.location);
            digest.add(u.v.data(), sizeof(float) * u.count);
        }
    }
}

// Records what one object added since the mark, for damage to compare. Positions in the list are
// digested relative to the object's own start, so an unchanged object keeps its digest when
// objects before it add more or less geometry. An object that added no quads and no indices leaves
// no record.
void SdlRenderer::noteItem(const DisplayObject& object, const ListMark& before)
{
    const ListMark after = mark();
    if (after.quads == before.quads && after.meshIndices == before.meshIndices) {
        return;
    }
    // The corners and vertices go into `shape`, all else into `look`.
    Digest shape;
    Digest look;
    Bounds box{1e30f, 1e30f, -1e30f, -1e30f};
    auto take = [&box](float x, float y) {
        box.xMin = std::min(box.xMin, x);
        box.yMin = std::min(box.yMin, y);
        box.xMax = std::max(box.xMax, x);
        box.yMax = std::max(box.yMax, y);
    };
    const std::vector<Vertex>& vertices = list_.vertices();
    for (size_t i = before.quads * 4; i < after.quads * 4; ++i) {
        take(vertices[i].x, vertices[i].y);
    }
    shape.add(vertices.data() + before.quads * 4, (after.quads - before.quads) * 4 * sizeof(Vertex));
    const std::vector<MeshVertex>& meshVertices = list_.meshVertices();
    for (size_t i = before.meshVertices; i < after.meshVertices; ++i) {
        take(meshVertices[i].x, meshVertices[i].y);
    }
    shape.add(meshVertices.data() + before.meshVertices,
              (after.meshVertices - before.meshVertices) * sizeof(MeshVertex));
    const std::vector<uint32_t>& indices = list_.meshIndices();
    for (size_t i = before.meshIndices; i < after.meshIndices; ++i) {
        // Relative to the object's first vertex: index 104 after a mark of 100 vertices counts as
        // 4.
        look.add(indices[i] - static_cast<uint32_t>(before.meshVertices));
    }
    // The state of every command that draws some of the object's quads or triangles, and which of them it draws.
    const std::vector<DrawCommand>& commands = list_.commands();
    // Starts one command before the mark, because the list may have extended the last command with
    // this object's quads instead of opening a new one.
    for (size_t k = before.commands > 0 ? before.commands - 1 : 0; k < commands.size(); ++k) {
        const DrawCommand& c = commands[k];
        // Tests whether the command's range and the object's overlap. A command with quads 3 to 9
        // overlaps an object with quads 5 to 8, as 10 > 5 and 3 < 9.
        const bool quads = c.op == CommandOp::quads && c.quadCount > 0 && c.firstQuad + c.quadCount > before.quads &&
                           c.firstQuad < after.quads;
        const bool triangles = c.op == CommandOp::triangles && c.indexCount > 0 &&
                               c.firstIndex + c.indexCount > before.meshIndices && c.firstIndex < after.meshIndices;
        if (quads) {
            // Where the command starts within the object, 0 if it began earlier: first quads 3 and
            // 6 in an object that starts at 5 give 0 and 1.
            look.add(std::max<size_t>(c.firstQuad, before.quads) - before.quads);
        } else if (triangles) {
            look.add(std::max<size_t>(c.firstIndex, before.meshIndices) - before.meshIndices);
        }
        if (quads || triangles) {
            addCommandState(look, c);
        }
    }
    // A text's sprite may be drawn again at the place another text had in the cache's pages.
    if (object.kind() == ObjectKind::text) {
        look.add(static_cast<const Text&>(object).revision());
        const std::string& text = static_cast<const Text&>(object).text();
        look.add(text.data(), text.size());
    } else if (object.kind() == ObjectKind::textField) {
        const auto& field = static_cast<const TextField&>(object);
        look.add(field.text().data(), field.text().size());
        look.add(field.placeholder.data(), field.placeholder.size());
    }
    bool byParts = true;
    // A vertex kernel may move the drawing anywhere: such an effect changing redraws the whole frame.
    if (!object.fill.effect.empty()) {
        const EffectDefinition* effect = findEffect(object.fill.effect);
        if (effect != nullptr && !effect->vertex.empty()) {
            box = Bounds{-1e9f, -1e9f, 1e9f, 1e9f};
            byParts = false;
        }
    }
    // Comes after the box of a vertex effect was widened, so that even such an object stays within
    // its clip. The clip also goes into the digest, as moving it changes what shows without
    // touching a vertex.
    if (!clipBoxes_.empty()) {
        const Bounds& clip = clipBoxes_.back();
        box.xMin = std::max(box.xMin, clip.xMin);
        box.yMin = std::max(box.yMin, clip.yMin);
        box.xMax = std::min(box.xMax, clip.xMax);
        box.yMax = std::min(box.yMax, clip.yMax);
        look.add(clip);
    }
    // The full digest tells whether anything changed. The look is also kept on its own, so that a
    // comparison can tell moved corners from a changed picture or state.
    Digest digest;
    digest.add(look.value());
    digest.add(shape.value());
    const auto u32 = [](size_t v) { return static_cast<uint32_t>(v); };
    const ItemSpan span{u32(before.quads),        u32(after.quads - before.quads),
                        u32(before.meshVertices), u32(after.meshVertices - before.meshVertices),
                        u32(before.meshIndices),  u32(after.meshIndices - before.meshIndices)};
    (canvasDepth_ == 0 ? items_ : *canvasItems_)
        .push_back(DrawnItem{&object, digest.value(), box, look.value(), byParts, span});
}

// Draws a tree into an offscreen target at one pixel per unit, or returns false and changes
// nothing if the target is not usable. It does not go through endDraw, which would make this
// picture the reference for the window's damage. list_ holds the target's drawing afterwards, so
// the window needs a build before its next draw.
bool SdlRenderer::renderTo(RenderTarget& target, const DisplayObject& root)
{
    if (!target.ok()) {
        return false;
    }
    DrawList windowList;
    windowList.swap(drawn_);
    build(root, 1.0f);
    target.bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch_.draw(list_, 0, 0, static_cast<float>(target.width()), static_cast<float>(target.height()));
    texts_.endFrame();
    RenderTarget::unbind();
    // The window still shows its last frame; the next window frame compares against that.
    drawn_.swap(windowList);
    return true;
}

// Adds one object to the list between two marks. The mask is pushed before the leaf and popped
// after it, so that it applies to this object's commands and not to those that follow.
void SdlRenderer::draw(const DisplayObject& object, const DrawState& state)
{
    const ListMark before = mark();
    if (object.mask && object.kind() != ObjectKind::snapshot) {
        pushMask(object, state);
        drawLeaf(object, state);
        popMask();
    } else {
        drawLeaf(object, state);
    }
    // noteItem writes to items_ at depth 0 and through canvasItems_ otherwise, so this test also
    // keeps it from using a null pointer. Objects in deeper canvases leave no record of their own.
    if (canvasDepth_ == 0 || (canvasDepth_ == 1 && canvasItems_ != nullptr)) {
        noteItem(object, before);
    }
}

// The casts rely on kind() matching the object's class. Kinds without a case add nothing here.
void SdlRenderer::drawLeaf(const DisplayObject& object, const DrawState& state)
{
    switch (object.kind()) {
    case ObjectKind::rect:
        drawShape(object, state, 0.0f);
        break;
    case ObjectKind::roundedRect:
        drawShape(object, state, static_cast<const RoundedRect&>(object).cornerRadius);
        break;
    case ObjectKind::circle:
        // A circle is a shape whose corner radius is half its width: 40 wide gives a radius of 20.
        drawShape(object, state, object.width * 0.5f);
        break;
    case ObjectKind::image:
        drawImage(static_cast<const ImageRect&>(object), state);
        break;
    case ObjectKind::text:
        drawText(static_cast<const Text&>(object), state);
        break;
    case ObjectKind::line:
        drawLine(static_cast<const Line&>(object), state);
        break;
    case ObjectKind::textField:
        // The field's background goes first, so that text and caret lie over it.
        drawShape(object, state, 0.0f);
        drawTextField(static_cast<const TextField&>(object), state);
        break;
    case ObjectKind::snapshot:
        drawSnapshot(static_cast<const Snapshot&>(object), state);
        break;
    case ObjectKind::mesh:
        drawMesh(static_cast<const Mesh&>(object), state);
        break;
    default:
        break;
    }
}

// Rectangles, rounded rectangles and circles all become one quad, told apart by the corner radius.
// The fill is worked out first, then the stroke, and both go into the same Shape.
void SdlRenderer::drawShape(const DisplayObject& object, const DrawState& state, float radius)
{
    const Bounds box = object.localBounds();
    Shape shape;
    shape.cx = (box.xMin + box.xMax) / 2;
    shape.cy = (box.yMin + box.yMax) / 2;
    shape.w = box.width();
    shape.h = box.height();
    shape.radius = radius;
    // If the effect cannot be drawn, the code goes on with the fill's picture or colour instead.
    if (!object.fill.effect.empty() && drawEffectShape(object, state, shape)) {
        return;
    }

    // A flat colour is drawn over a white texture, so it takes the same path as pictures and
    // gradients.
    TexturePtr texture = textures_.white();
    float fill[4] = {0, 0, 0, 0};
    switch (object.fill.kind) {
    case Paint::Kind::color:
        mulColor(object.fill.color, object.tint, fill);
        break;
    case Paint::Kind::image:
    case Paint::Kind::composite:
    case Paint::Kind::effect:
        if (!object.fill.image.empty()) {
            // Waiting for the picture leaves out the whole shape, stroke included, until a later
            // frame.
            if (loadLater(textures_.has(object.fill.image))) {
                return;
            }
            texture = textures_.get(object.fill.image);
            mulColor(Color{}, object.tint, fill);
        } else if (object.fill.kind == Paint::Kind::effect) {
            // an effect that cannot draw leaves the plain fill colour
            mulColor(object.fill.color, object.tint, fill);
        }
        break;
    case Paint::Kind::gradient:
        texture = gradients_.get(object.fill.gradient, shape.w, shape.h);
        mulColor(Color{}, object.tint, fill);
        break;
    // The fill keeps alpha 0, so just the stroke can show.
    case Paint::Kind::none:
        break;
    }
    premultiply(fill, state.alpha, shape.color);
    // The stroke takes the object's alpha but not its tint, and needs a plain colour; other stroke
    // paints add no outline.
    if (object.stroke.kind == Paint::Kind::color && object.strokeWidth > 0) {
        const float stroke[4] = {object.stroke.color.r, object.stroke.color.g, object.stroke.color.b,
                                 object.stroke.color.a};
        premultiply(stroke, state.alpha, shape.stroke);
        shape.strokeWidth = object.strokeWidth;
    }
    if (shape.color[3] == 0 && shape.stroke[3] == 0 && object.blendMode != BlendMode::erase) {
        return;
    }
    list_.setState(texture, toBlend(object.blendMode), true);
    addShapeQuad(list_, toAffine(state.world), shape, pixelsPerUnit(state.world));
}

void SdlRenderer::drawImage(const ImageRect& image, const DrawState& state)
{
    const Bounds box = image.localBounds();
    float color[4];
    mulColor(image.fill.kind == Paint::Kind::color ? image.fill.color : Color{}, image.tint, color);
    uint8_t premultiplied[4];
    premultiply(color, state.alpha, premultiplied);
    // Stands before the loading, so a fully faded image does not use up the frame's load budget.
    if (premultiplied[3] == 0 && image.blendMode != BlendMode::erase) {
        return;
    }
    if (loadLater(textures_.has(image.path))) {
        return;
    }
    // A filter reads the image's own picture unless the fill names another.
    if (!image.fill.effect.empty() &&
        beginEffect(image, textures_.get(image.fill.image.empty() ? image.path : image.fill.image))) {
        // There is no setState on this path: beginEffect has prepared the list when it returns
        // true.
        addImageQuad(list_, toAffine(state.world), box.xMin, box.yMin, box.xMax, box.yMax, UvRect{}, premultiplied);
        return;
    }
    const TexturePtr picture = textures_.get(image.path);
    // A picture of nothing but transparent pixels (a touch area's) costs a quad over all it covers, for nothing.
    if (picture->invisible) {
        return;
    }
    list_.setState(picture, toBlend(image.blendMode));
    addImageQuad(list_, toAffine(state.world), box.xMin, box.yMin, box.xMax, box.yMax, UvRect{}, premultiplied);
}

// Draws one cached sprite per line. The cache key holds the pixel size, so a change of scale on
// screen makes new sprites instead of stretching the old ones.
void SdlRenderer::drawText(const Text& text, const DrawState& state)
{
    if (text.lines().empty() || text.fontSize() <= 0) {
        return;
    }
    float color[4];
    mulColor(text.fill.kind == Paint::Kind::color ? text.fill.color : Color{}, text.tint, color);
    uint8_t premultiplied[4];
    premultiply(color, state.alpha, premultiplied);
    if (premultiplied[3] == 0) {
        return;
    }
    const float ppu = pixelsPerUnit(state.world);
    // Font size 20 at 1.5 pixels per unit gives 30 pixels. k is then 20 / 30 and turns sprite
    // pixels back into local units, so a sprite 90 pixels wide covers 60 units. The lower limit of
    // 1 keeps tiny text from a size of 0 and k from a division by it.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize() * ppu)));
    // Texture pixels per local unit: the glyphs are drawn at the size they cover on screen.
    const float k = text.fontSize() / static_cast<float>(pixelSize);
    const Bounds box = text.localBounds();
    // The path of a font is looked up once per font name and then kept in fontFiles_.
    auto known = fontFiles_.find(text.font());
    if (known == fontFiles_.end()) {
        known = fontFiles_.emplace(text.font(), text::fontPath(text.font()).string()).first;
    }
    const std::string& font = known->second;
    const Affine m = toAffine(state.world);
    const Blend blend = toBlend(text.blendMode);
    for (size_t i = 0; i < text.lines().size(); ++i) {
        const TextKey key{font, pixelSize, text.lines()[i], 0, TextAlign::left};
        // A line that has to wait is skipped while the others are drawn, so a long text may fill
        // in over several frames.
        if (loadLater(texts_.has(key))) {
            continue;
        }
        const TextSprite line = texts_.get(key);
        if (!line) {
            continue;
        }
        const float w = static_cast<float>(line.width) * k;
        const float h = static_cast<float>(line.height) * k;
        // Alignment uses the width from the layout, since the sprite's width shifts a little with
        // the rounding of pixelSize. In a box 200 wide, a line of 120 starts 40 in when centred
        // and 80 in when aligned right.
        const float laidOut = i < text.lineWidths().size() ? text.lineWidths()[i] : w;
        float x0 = box.xMin;
        if (text.align() == engine::TextAlign::center) {
            x0 += (box.width() - laidOut) / 2;
        } else if (text.align() == engine::TextAlign::right) {
            x0 += box.width() - laidOut;
        }
        const float y0 = box.yMin + static_cast<float>(i) * text.lineHeight();
        list_.setState(line.texture, blend);
        addImageQuad(list_, m, x0, y0, x0 + w, y0 + h, line.uv, premultiplied);
    }
}

// Draws the value or placeholder as one line, centred in height, and then the caret. The text does
// not go through loadLater, so what is typed shows at once even when the load budget is spent.
void SdlRenderer::drawTextField(const TextField& field, const DrawState& state)
{
    const Bounds box = field.localBounds();
    // Narrow fields give up a quarter of their width on each side instead of 6 units: 16 wide
    // leaves 4 + 4 for padding and 8 for text.
    const float pad = std::min(6.0f, box.width() / 4);
    const float room = box.width() - 2 * pad;
    if (room <= 0 || field.fontSize <= 0) {
        return;
    }
    std::string shown = field.text();
    Color color = field.textColor;
    if (field.isSecure) {
        size_t characters = 0;
        for (unsigned char c : field.text()) {
            // Counts characters and not bytes by passing over UTF-8 continuation bytes (binary
            // 10xxxxxx). The two bytes C3 A9 of "é" count once and give one bullet.
            characters += (c & 0xC0) != 0x80 ? 1 : 0;
        }
        shown.clear();
        for (size_t i = 0; i < characters; ++i) {
            shown += "\u2022";
        }
    }
    // With focus an empty field stays blank, so that the caret does not stand in the placeholder.
    if (shown.empty() && !field.hasFocus()) {
        shown = field.placeholder;
        color = Color{0.5f, 0.5f, 0.5f, 1.0f};
    }
    const Affine m = toAffine(state.world);
    const float ppu = pixelsPerUnit(state.world);
    const int pixelSize = std::max(1, static_cast<int>(std::lround(field.fontSize * ppu)));
    const float k = field.fontSize / static_cast<float>(pixelSize);
    const float cy = (box.yMin + box.yMax) / 2;
    // Without a value the caret stands at the left edge of the text area.
    float textRight = box.xMin + pad;
    float rgba[4];
    mulColor(color, field.tint, rgba);
    uint8_t premultiplied[4];
    premultiply(rgba, state.alpha, premultiplied);
    auto known = fontFiles_.find(field.font);
    if (known == fontFiles_.end()) {
        known = fontFiles_.emplace(field.font, text::fontPath(field.font).string()).first;
    }
    const TextSprite sprite = texts_.get(TextKey{known->second, pixelSize, shown, 0, TextAlign::left});
    if (sprite) {
        float w = static_cast<float>(sprite.width) * k;
        const float h = static_cast<float>(sprite.height) * k;
        UvRect uv = sprite.uv;
        // A value wider than the field shows its end, where the typing happens.
        if (w > room) {
            // Moves the left edge of the texture part and keeps the right one. With u from 0 to
            // 0.5, a width of 200 and room for 100, u0 becomes 0.5 - 0.5 * 100 / 200 = 0.25, so
            // the glyphs keep their proportions.
            uv.u0 = uv.u1 - (uv.u1 - uv.u0) * room / w;
            w = room;
        }
        const float x0 = box.xMin + pad;
        list_.setState(sprite.texture, toBlend(field.blendMode));
        addImageQuad(list_, m, x0, cy - h / 2, x0 + w, cy + h / 2, uv, premultiplied);
        if (field.text() == shown || field.isSecure) {
            textRight = x0 + w;
        }
    }
    if (field.hasFocus()) {
        Shape caret;
        // Once the text fills the room, the caret stops at the right padding instead of moving on
        // into it.
        caret.cx = std::min(textRight + 1.5f, box.xMax - pad);
        caret.cy = cy;
        caret.w = 2;
        caret.h = field.fontSize * 1.1f;
        float caretColor[4];
        mulColor(field.textColor, field.tint, caretColor);
        premultiply(caretColor, state.alpha, caret.color);
        list_.setState(textures_.white(), Blend::normal, true);
        addShapeQuad(list_, m, caret, ppu);
    }
}

// Draws each pair of neighbouring points as a bar of its own, without joins or caps between them.
// Strokes other than a plain colour draw nothing.
void SdlRenderer::drawLine(const Line& line, const DrawState& state)
{
    if (line.points.size() < 2 || line.strokeWidth <= 0 || line.stroke.kind != Paint::Kind::color) {
        return;
    }
    const float color[4] = {line.stroke.color.r, line.stroke.color.g, line.stroke.color.b, line.stroke.color.a};
    Shape segment;
    premultiply(color, state.alpha, segment.color);
    if (segment.color[3] == 0) {
        return;
    }
    list_.setState(textures_.white(), toBlend(line.blendMode), true);
    // One value serves all segments, because the matrix of a segment turns and shifts but does not
    // scale.
    const float ppu = pixelsPerUnit(state.world);
    for (size_t i = 1; i < line.points.size(); ++i) {
        const Point a = line.points[i - 1];
        const Point b = line.points[i];
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A repeated point has no direction, and dividing by its length of 0 would give NaN.
        if (length <= 0) {
            continue;
        }
        // Each segment is a bar along its direction, centred between its ends.
        const float cs = dx / length;
        const float sn = dy / length;
        // Turns the bar's x axis onto the segment and moves its middle there. From (0, 0) to (30,
        // 40) the length is 50, cs 0.6, sn 0.8 and the centre (15, 20), so the bar's end at (25,
        // 0) lands on (30, 40).
        const Matrix along{cs, sn, -sn, cs, (a.x + b.x) / 2, (a.y + b.y) / 2};
        segment.w = length;
        segment.h = line.strokeWidth;
        addShapeQuad(list_, toAffine(state.world * along), segment, ppu);
    }
}

} // namespace engine::sdl
