/*
 * Turns a skeleton's current state into flat vertex, UV and index buffers, plus one record per
 * visible attachment giving its range in them. Slots are visited in draw order: each region or
 * mesh is computed into a scratch buffer, then appended whole or cut against the active clip
 * polygon. A clipping attachment draws nothing; it opens a clip that stays in force for later
 * slots until its end slot closes it. The clip outline is reduced to counter-clockwise convex
 * pieces, because the cutter handles only convex shapes.
 */
#include <engine/spine/skeleton_pose.hpp>

#include <algorithm>
#include <cmath>

namespace engine::spine {

namespace {

// Twice the signed area of triangle a, b, p: positive when p lies left of the line from a to b,
// zero when on it. With a=(0,0), b=(1,0), p=(0,1) it gives 1. The inside tests below rely on this
// sign, so they need counter-clockwise input.
float cross(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Shoelace sum over the closed outline, positive for counter-clockwise order. The square (0,0),
// (1,0), (1,1), (0,1) sums to 2 and returns 1.
float signedArea(const std::vector<float>& p)
{
    float area = 0;
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        area += p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
    }
    return area / 2;
}

// Expects counter-clockwise points and looks for a right turn. Collinear points give zero and are
// accepted.
bool isConvex(const std::vector<float>& p)
{
    const size_t n = p.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n, k = (i + 2) % n;
        if (cross(p[2 * i], p[2 * i + 1], p[2 * j], p[2 * j + 1], p[2 * k], p[2 * k + 1]) < 0) {
            return false;
        }
    }
    return true;
}

// Points on an edge or corner count as inside, so a vertex touching a candidate ear blocks it.
bool insideTriangle(const float* a, const float* b, const float* c, const float* p)
{
    return cross(a[0], a[1], b[0], b[1], p[0], p[1]) >= 0 && cross(b[0], b[1], c[0], c[1], p[0], p[1]) >= 0 &&
           cross(c[0], c[1], a[0], a[1], p[0], p[1]) >= 0;
}

// Ear clipping of a counter-clockwise polygon into triangles.
std::vector<std::vector<float>> triangulate(const std::vector<float>& p)
{
    std::vector<std::vector<float>> out;
    // Holds the vertices not yet clipped off, as indices into p. Erasing from it leaves p alone,
    // so the point pointers stay valid.
    std::vector<size_t> idx(p.size() / 2);
    for (size_t i = 0; i < idx.size(); ++i) {
        idx[i] = i;
    }
    auto pt = [&](size_t i) { return &p[2 * idx[i]]; };
    while (idx.size() > 3) {
        bool found = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const size_t prev = (i + idx.size() - 1) % idx.size(), next = (i + 1) % idx.size();
            const float* a = pt(prev);
            const float* b = pt(i);
            const float* c = pt(next);
            // A reflex or collinear corner cannot be an ear; taking one would emit an inverted or
            // zero-area triangle.
            if (cross(a[0], a[1], b[0], b[1], c[0], c[1]) <= 0) {
                continue;
            }
            bool empty = true;
            for (size_t k = 0; k < idx.size() && empty; ++k) {
                if (k != prev && k != i && k != next && insideTriangle(a, b, c, pt(k))) {
                    empty = false;
                }
            }
            if (!empty) {
                continue;
            }
            out.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
            // Cutting the ear removes only its tip; both neighbours remain and may become ears on
            // the next pass.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            found = true;
            break;
        }
        if (!found) {
            // Self-crossing outline: give up on the rest rather than loop.
            break;
        }
    }
    // Reached with three vertices only when every ear was found; after giving up, more than three
    // are left and this is skipped.
    if (idx.size() == 3) {
        const float* a = pt(0);
        const float* b = pt(1);
        const float* c = pt(2);
        if (cross(a[0], a[1], b[0], b[1], c[0], c[1]) > 0) {
            out.push_back({a[0], a[1], b[0], b[1], c[0], c[1]});
        }
    }
    return out;
}

// Position and texture coordinates travel together so that a cut interpolates both by the same
// fraction.
struct ClipVertex {
    float x, y, u, v;
};

} // namespace

// Opens a clip unless one is already open, in which case the new one is ignored, so clips do not
// nest. The polygon holds vertexCount x,y pairs and is copied.
void SkeletonClipping::clipStart(int endSlot, const float* polygon, int vertexCount)
{
    if (clipping_) {
        return;
    }
    // Set before the outline is checked: a degenerate outline still opens a clip, with no convex
    // pieces, and clipTriangles then emits nothing until the clip ends.
    clipping_ = true;
    endSlot_ = endSlot;
    convex_.clear();
    if (vertexCount < 3) {
        return;
    }
    std::vector<float> p(polygon, polygon + 2 * vertexCount);
    const float area = signedArea(p);
    if (!std::isfinite(area) || std::fabs(area) < 1e-9f) {
        return;
    }
    // Clockwise outlines are reversed pair by pair, since the convexity test, the ear clipper and
    // the edge tests all take left as inside.
    if (area < 0) {
        for (int i = 0, j = vertexCount - 1; i < j; ++i, --j) {
            std::swap(p[2 * i], p[2 * j]);
            std::swap(p[2 * i + 1], p[2 * j + 1]);
        }
    }
    if (isConvex(p)) {
        convex_.push_back(std::move(p));
    } else {
        convex_ = triangulate(p);
    }
}

// Closes the clip only if this slot is the one it was opened for, so it can be called for any
// slot.
void SkeletonClipping::clipEnd(int slot)
{
    if (clipping_ && endSlot_ == slot) {
        clipEnd();
    }
}

void SkeletonClipping::clipEnd()
{
    clipping_ = false;
    endSlot_ = -1;
    convex_.clear();
}

// Cuts each triangle against each convex piece, edge by edge (Sutherland-Hodgman), and appends the
// results. A triangle spanning several pieces is emitted once per piece, with its own vertices.
// Indices count from the vertex total at entry, not from the buffer's start.
void SkeletonClipping::clipTriangles(const float* vertices, const float* uvs, const uint32_t* triangles,
                                     size_t triangleCount, std::vector<float>& outVertices, std::vector<float>& outUvs,
                                     std::vector<uint32_t>& outIndices) const
{
    const uint32_t base = static_cast<uint32_t>(outVertices.size() / 2);
    std::vector<ClipVertex> poly, next;
    for (size_t t = 0; t < triangleCount; ++t) {
        for (const std::vector<float>& clip : convex_) {
            poly.clear();
            for (int k = 0; k < 3; ++k) {
                const uint32_t i = triangles[3 * t + static_cast<size_t>(k)];
                poly.push_back({vertices[2 * i], vertices[2 * i + 1], uvs[2 * i], uvs[2 * i + 1]});
            }
            const size_t edges = clip.size() / 2;
            // Each pass keeps the part left of one clip edge and feeds it to the next, stopping
            // early once nothing is left.
            for (size_t e = 0; e < edges && !poly.empty(); ++e) {
                const float ax = clip[2 * e], ay = clip[2 * e + 1];
                const float bx = clip[2 * ((e + 1) % edges)], by = clip[2 * ((e + 1) % edges) + 1];
                next.clear();
                for (size_t i = 0; i < poly.size(); ++i) {
                    const ClipVertex& p = poly[i];
                    const ClipVertex& q = poly[(i + 1) % poly.size()];
                    const float sp = cross(ax, ay, bx, by, p.x, p.y);
                    const float sq = cross(ax, ay, bx, by, q.x, q.y);
                    if (sp >= 0) {
                        next.push_back(p);
                    }
                    if ((sp >= 0) != (sq >= 0)) {
                        // The signs differ here, so the divisor cannot be zero. With sp=3 and
                        // sq=-1, s is 0.75: the crossing lies three quarters of the way from p to
                        // q.
                        const float s = sp / (sp - sq);
                        next.push_back({p.x + (q.x - p.x) * s, p.y + (q.y - p.y) * s, p.u + (q.u - p.u) * s,
                                        p.v + (q.v - p.v) * s});
                    }
                }
                poly.swap(next);
            }
            if (poly.size() < 3) {
                continue;
            }
            const uint32_t first = static_cast<uint32_t>(outVertices.size() / 2) - base;
            for (const ClipVertex& v : poly) {
                outVertices.push_back(v.x);
                outVertices.push_back(v.y);
                outUvs.push_back(v.u);
                outUvs.push_back(v.v);
            }
            // A triangle cut by a convex piece stays convex, so a fan from its first vertex covers
            // it. Five vertices give (0,1,2), (0,2,3) and (0,3,4).
            for (uint32_t k = 1; k + 1 < poly.size(); ++k) {
                outIndices.push_back(first);
                outIndices.push_back(first + k);
                outIndices.push_back(first + k + 1);
            }
        }
    }
}

// Rebuilds all buffers from scratch, so results of the previous call are lost.
void SkeletonPose::pose(const Skeleton& skeleton)
{
    static const uint32_t kQuad[6] = {0, 1, 2, 2, 3, 0};
    attachments_.clear();
    vertices_.clear();
    uvs_.clear();
    indices_.clear();
    clipper_.clipEnd();
    const auto& slots = skeleton.slots();
    const auto& bones = skeleton.bones();
    for (int slotIndex : skeleton.drawOrder()) {
        if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= slots.size()) {
            continue;
        }
        const Slot& slot = slots[static_cast<size_t>(slotIndex)];
        const Bone& bone = bones[static_cast<size_t>(slot.bone())];
        // An inactive bone hides its slot, but the slot must still be able to end a clip, or later
        // slots would stay cut.
        if (!bone.active) {
            clipper_.clipEnd(slotIndex);
            continue;
        }
        const Attachment* attachment = slot.attachment();
        if (attachment == nullptr) {
            continue;
        }
        // An attachment type without a case below keeps these zero counts, adds no geometry and
        // gets no record.
        const float* uvs = nullptr;
        const uint32_t* triangles = nullptr;
        size_t vertexCount = 0, indexCount = 0;
        PosedAttachment item;
        switch (attachment->type()) {
        case AttachmentType::Clipping: {
            const auto& clip = static_cast<const ClippingAttachment&>(*attachment);
            // The length counts floats, two per vertex, and the buffer must be sized before the
            // world positions are written.
            scratch_.resize(static_cast<size_t>(clip.worldVerticesLength));
            clip.computeWorldVertices(skeleton, slot, scratch_.data());
            clipper_.clipStart(clip.endSlot, scratch_.data(), clip.vertexCount());
            continue;
        }
        case AttachmentType::Region: {
            const auto& region = static_cast<const RegionAttachment&>(*attachment);
            scratch_.resize(8);
            region.computeWorldVertices(bone, scratch_.data());
            uvs = region.uvs;
            triangles = kQuad;
            vertexCount = 4;
            indexCount = 6;
            item.region = region.region;
            item.color = region.color;
            break;
        }
        case AttachmentType::Mesh: {
            const auto& mesh = static_cast<const MeshAttachment&>(*attachment);
            scratch_.resize(static_cast<size_t>(mesh.worldVerticesLength));
            mesh.computeWorldVertices(skeleton, slot, scratch_.data());
            uvs = mesh.uvs.data();
            triangles = mesh.triangles.data();
            vertexCount = static_cast<size_t>(mesh.vertexCount());
            indexCount = mesh.triangles.size();
            item.region = mesh.region;
            item.color = mesh.color;
            break;
        }
        }
        item.slot = slotIndex;
        item.attachment = attachment;
        item.page = item.region != nullptr ? item.region->page : nullptr;
        item.blend = slot.data().blend;
        const Color& sk = skeleton.color;
        // Skeleton, slot and attachment tints multiply per channel: alphas of 0.5, 0.5 and 1 give
        // 0.25.
        item.color = Color{sk.r * slot.color.r * item.color.r, sk.g * slot.color.g * item.color.g,
                           sk.b * slot.color.b * item.color.b, sk.a * slot.color.a * item.color.a};
        item.hasDark = slot.data().hasDark;
        item.dark = slot.dark;
        // Range starts are taken before appending, and the counts afterwards by subtraction,
        // because clipping can change the number of vertices and indices.
        item.firstVertex = static_cast<uint32_t>(vertices_.size() / 2);
        item.firstIndex = static_cast<uint32_t>(indices_.size());
        if (clipper_.isClipping()) {
            clipper_.clipTriangles(scratch_.data(), uvs, triangles, indexCount / 3, vertices_, uvs_, indices_);
        } else {
            vertices_.insert(vertices_.end(), scratch_.begin(),
                             scratch_.begin() + static_cast<std::ptrdiff_t>(2 * vertexCount));
            uvs_.insert(uvs_.end(), uvs, uvs + 2 * vertexCount);
            // Indices are copied unshifted, so on this path too they are relative to the item's
            // firstVertex, which the consumer has to add.
            indices_.insert(indices_.end(), triangles, triangles + indexCount);
        }
        item.vertexCount = static_cast<uint32_t>(vertices_.size() / 2) - item.firstVertex;
        item.indexCount = static_cast<uint32_t>(indices_.size()) - item.firstIndex;
        // An attachment clipped away entirely leaves no indices and gets no record.
        if (item.indexCount > 0) {
            attachments_.push_back(item);
        }
        // Runs after the slot is drawn, so the end slot itself is still clipped.
        clipper_.clipEnd(slotIndex);
    }
    // Closes a clip whose end slot did not come up after it in the draw order.
    clipper_.clipEnd();
}

} // namespace engine::spine
