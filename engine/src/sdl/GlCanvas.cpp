// Clipping containers, image masks and snapshots' off-screen canvases.
#include "RenderTarget.hpp"
#include "SdlRenderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

// Longest side of a canvas in pixels. A larger snapshot is still drawn whole, only coarser,
// because the view is given to the batch in content units: 3000 units at a pixel scale of 2 would
// need 6000 pixels and get 4096.
constexpr int kMaxCanvasPixels = 4096;

// Transforms each corner on its own, so a rotated box stays a rotated quad. The order is the one
// addClip expects, and the fields left at zero make it a plain quad without a shape.
std::array<Vertex, 4> boxQuad(const Matrix& m, const Bounds& box)
{
    std::array<Vertex, 4> q{};
    const float xs[4] = {box.xMin, box.xMax, box.xMax, box.xMin};
    const float ys[4] = {box.yMin, box.yMin, box.yMax, box.yMax};
    for (int i = 0; i < 4; ++i) {
        const Point p = m.apply(xs[i], ys[i]);
        q[static_cast<size_t>(i)].x = p.x;
        q[static_cast<size_t>(i)].y = p.y;
    }
    return q;
}

} // namespace

// Keeps the quad on a stack, since popClip has to unmark the very same area of the stencil. The
// upright box around it goes on a second stack, as a cheap bound of what can show.
void SdlRenderer::pushClip(const Group&, const Bounds& clip, const DrawState& state)
{
    clipQuads_.push_back(boxQuad(state.world, clip));
    list_.addClip(CommandOp::clipPush, clipQuads_.back().data());
    // Starts inside out, so the first corner sets all four sides.
    Bounds box{1e30f, 1e30f, -1e30f, -1e30f};
    for (const Vertex& v : clipQuads_.back()) {
        box.xMin = std::min(box.xMin, v.x);
        box.yMin = std::min(box.yMin, v.y);
        box.xMax = std::max(box.xMax, v.x);
        box.yMax = std::max(box.yMax, v.y);
    }
    // A nested clip shows only inside the outer one. Where they do not meet the box ends up inside
    // out: an outer clip of 0 to 100 and an inner one of 150 to 200 give a minimum of 150 and a
    // maximum of 100.
    if (!clipBoxes_.empty()) {
        const Bounds& outer = clipBoxes_.back();
        box = {std::max(box.xMin, outer.xMin), std::max(box.yMin, outer.yMin), std::min(box.xMax, outer.xMax),
               std::min(box.yMax, outer.yMax)};
    }
    clipBoxes_.push_back(box);
}

void SdlRenderer::popClip()
{
    if (clipQuads_.empty()) {
        return;
    }
    list_.addClip(CommandOp::clipPop, clipQuads_.back().data());
    clipQuads_.pop_back();
    if (!clipBoxes_.empty()) {
        clipBoxes_.pop_back();
    }
}

// Saves the current mask before any early return, so a popMask pairs with it even when the object
// has no mask. A nested mask replaces the outer one until then.
void SdlRenderer::pushMask(const DisplayObject& object, const DrawState& state)
{
    masks_.push_back(MaskState{list_.mask(), list_.maskMatrix()});
    if (!object.mask || object.mask->image.empty()) {
        return;
    }
    const Mask& mask = *object.mask;
    TexturePtr texture = textures_.get(mask.image);
    // The floor keeps a density of zero from dividing by zero. Without a size of its own, a mask
    // of 200 pixels at density 2 is 100 units wide.
    const float density = std::max(texture->density, 1e-3f);
    const float w = static_cast<float>(mask.imageWidth > 0 ? mask.imageWidth : texture->width) / density;
    const float h = static_cast<float>(mask.imageHeight > 0 ? mask.imageHeight : texture->height) / density;
    // A leaf's mask sits on its box's centre, a group's on its origin.
    float cx = 0, cy = 0;
    if (!object.isGroup() || object.kind() == ObjectKind::snapshot) {
        const Bounds box = object.localBounds();
        cx = (box.xMin + box.xMax) / 2;
        cy = (box.yMin + box.yMax) / 2;
    }
    const float r = mask.rotation * 3.14159265358979f / 180.0f;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    const float sx = mask.xScale * w;
    const float sy = mask.yScale * h;
    // the unit square of the mask image, centred on the origin, into content coordinates
    const Matrix place = state.world * Matrix{cs * sx, sn * sx, -sn * sy, cs * sy, cx + mask.x, cy + mask.y};
    MaskMatrix m{};
    const float det = place.a * place.d - place.b * place.c;
    if (std::fabs(det) < 1e-12f) {
        // a mask scaled to nothing hides everything
        m = {0, 0, -1, 0, 0, -1};
    } else {
        const Matrix inv = place.inverse();
        // The inverse leads from content back to the unit square around the origin, and the half
        // shifts it to 0 to 1. A mask 100 wide centred on x = 50 has an inverse scale of 0.01 and
        // offset of -0.5, so x = 0 gives u = 0 and x = 100 gives u = 1. The terms are reordered
        // because MaskMatrix goes by rows.
        m = {inv.a, inv.c, inv.tx + 0.5f, inv.b, inv.d, inv.ty + 0.5f};
    }
    list_.setMask(texture, m);
}

void SdlRenderer::popMask()
{
    if (masks_.empty()) {
        return;
    }
    list_.setMask(masks_.back().texture, masks_.back().matrix);
    masks_.pop_back();
}

// Turns changed boxes of the canvas, whose origin is its centre, into boxes in content
// coordinates, where the snapshot shows them.
void SdlRenderer::noteCanvasDamage(const Snapshot& snapshot, const DrawState& state, const std::vector<Bounds>& boxes)
{
    const float w = snapshot.width;
    const float h = snapshot.height;
    const Bounds shown = snapshot.localBounds();
    for (const Bounds& b : boxes) {
        // A unit more all round takes in the filtering of the canvas's pixels onto the frame.
        const float x0 = std::max(b.xMin - 1, -w / 2), x1 = std::min(b.xMax + 1, w / 2);
        const float y0 = std::max(b.yMin - 1, -h / 2), y1 = std::min(b.yMax + 1, h / 2);
        // The box lies wholly outside the canvas, so nothing of it shows.
        if (x1 < x0 || y1 < y0) {
            continue;
        }
        Bounds out{1e30f, 1e30f, -1e30f, -1e30f};
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
            // The canvas is stretched over the local bounds, which may differ from its own size:
            // with a width of 200 shown from 50 to 150, x = 0 lands on 100. All four corners are
            // taken because the world transform may rotate.
            const Point p = state.world.apply(shown.xMin + (x + w / 2) / w * shown.width(),
                                              shown.yMin + (y + h / 2) / h * shown.height());
            out = {std::min(out.xMin, p.x), std::min(out.yMin, p.y), std::max(out.xMax, p.x), std::max(out.yMax, p.y)};
        }
        canvasDamage_.push_back(out);
    }
}

// Brings the snapshot's canvas up to date if needed, then adds it to the current list as one
// textured quad.
void SdlRenderer::drawSnapshot(const Snapshot& snapshot, const DrawState& state)
{
    const float w = snapshot.width;
    const float h = snapshot.height;
    if (w <= 0 || h <= 0) {
        return;
    }
    auto& self = const_cast<Snapshot&>(snapshot);
    Canvas& canvas = canvases_[&snapshot];
    // Two owners are the same when neither orders before the other. This works without locking,
    // even once the earlier object is gone.
    const auto owner = snapshot.weak_from_this();
    const int pw = std::clamp(static_cast<int>(std::ceil(w * pixelScale_)), 1, kMaxCanvasPixels);
    const int ph = std::clamp(static_cast<int>(std::ceil(h * pixelScale_)), 1, kMaxCanvasPixels);
    bool redraw = self.invalidated;
    bool fresh = false;
    // Another object at the same address, a new size or display scale: the canvas starts afresh.
    if (!canvas.target || canvas.owner.owner_before(owner) || owner.owner_before(canvas.owner) ||
        canvas.target->width() != pw || canvas.target->height() != ph) {
        canvas.target = std::make_unique<RenderTarget>(pw, ph);
        canvas.owner = owner;
        redraw = true;
        fresh = true;
    }
    if (!canvas.target->ok()) {
        return;
    }
    const bool addCanvas = self.canvasInvalidated && self.canvas && self.canvas->numChildren() > 0;
    if (redraw || addCanvas) {
        // An outermost canvas drawn again from its group alone tells where it changed by its items, as the
        // frame does; one drawn into another canvas, or drawn over, counts as changed everywhere.
        const bool outermost = canvasDepth_ == 0;
        const Color& clear = snapshot.clearColor;
        const bool sameClear = clear.r == canvas.clear.r && clear.g == canvas.clear.g && clear.b == canvas.clear.b &&
                               clear.a == canvas.clear.a;
        // Comparing items is only meaningful when the last drawing was traced too, on the same
        // target and over the same clear colour.
        const bool traced = outermost && redraw && !addCanvas && !fresh && canvas.traced && sameClear;
        std::vector<DrawnItem> items;
        if (outermost) {
            canvasItems_ = &items;
        }
        // The canvas is drawn with a list of its own; what this frame has walked so far waits aside.
        DrawList outer;
        // The swap leaves an empty list with no open clip and no mask, so those around the
        // snapshot do not cut into its canvas.
        outer.swap(list_);
        std::vector<std::array<Vertex, 4>> outerClips;
        outerClips.swap(clipQuads_);
        std::vector<MaskState> outerMasks;
        outerMasks.swap(masks_);
        std::vector<Bounds> outerClipBoxes;
        outerClipBoxes.swap(clipBoxes_);
        ++canvasDepth_;

        GLint framebuffer = 0;
        GLint viewport[4] = {0, 0, 0, 0};
        // The bound framebuffer may itself be an outer canvas, so it is read back rather than
        // assumed.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        canvas.target->bind();
        if (redraw) {
            const Color& c = snapshot.clearColor;
            // The canvas holds premultiplied colours, so the clear colour is multiplied by its
            // alpha as well.
            glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
            glClear(GL_COLOR_BUFFER_BIT);
            if (snapshot.group) {
                walkDraw(*snapshot.group, *this);
                batch_.draw(list_, -w / 2, -h / 2, w, h);
            }
        }
        if (addCanvas) {
            // Without this the group's quads, already drawn above, would be drawn a second time.
            list_.clear();
            walkDraw(*snapshot.canvas, *this);
            batch_.draw(list_, -w / 2, -h / 2, w, h);
            // What was drawn into the canvas stays with the picture: a later redraw draws it again.
            self.commitCanvas();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

        list_.swap(outer);
        clipQuads_.swap(outerClips);
        masks_.swap(outerMasks);
        clipBoxes_.swap(outerClipBoxes);
        --canvasDepth_;
        if (outermost) {
            canvasItems_ = nullptr;
        }
        // The comparison needs the previous items, so it runs before they are replaced below.
        if (traced) {
            noteCanvasDamage(snapshot, state, tracker_.compare(canvas.items, items));
        } else {
            // the picture changed under the same texture
            canvas.target->texture()->serial = newTextureSerial();
        }
        canvas.items = std::move(items);
        // Items of a nested or drawn-over canvas do not describe all of its picture, so the next
        // redraw must not compare with them.
        canvas.traced = outermost && redraw && !addCanvas;
        canvas.clear = clear;
        self.invalidated = false;
        self.canvasInvalidated = false;
        offscreenChanged_ = true;
    }

    const float color[4] = {snapshot.tint.r, snapshot.tint.g, snapshot.tint.b, snapshot.tint.a};
    uint8_t premultiplied[4];
    premultiply(color, state.alpha, premultiplied);
    if (premultiplied[3] == 0 && snapshot.blendMode != BlendMode::erase) {
        return;
    }
    // The mask is set before the command starts, since it sticks only to commands started after
    // it. It covers the finished picture, not the objects inside the canvas.
    const bool masked = static_cast<bool>(snapshot.mask);
    if (masked) {
        pushMask(snapshot, state);
    }
    const Bounds box = snapshot.localBounds();
    // GL rows start at the bottom, so the canvas's top is its last row.
    list_.setState(canvas.target->texture(), toBlend(snapshot.blendMode));
    addImageQuad(list_, toAffine(state.world), box.xMin, box.yMin, box.xMax, box.yMax, UvRect{0, 1, 1, 0},
                 premultiplied);
    if (masked) {
        popMask();
    }
}

} // namespace engine::sdl
