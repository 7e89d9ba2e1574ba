/*
 * Builds a SkeletonData from skeleton JSON in the 3.x and 4.0 layouts. SkeletonJson parses the
 * text and hands the root to a Reader made for that one call, which reads bones, slots, skins,
 * linked meshes, events and animations in that order, because the later parts refer to the earlier
 * ones by name. Name maps filled on the way turn those references into indices or pointers. A
 * damaged or unknown item is generally skipped or left at its default, often with a warning, while
 * a count past a limit refuses the whole file and yields null.
 */
#include <engine/spine/skeleton_json.hpp>

#include "Math.hpp"
#include "Warnings.hpp"

#include <engine/record.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace engine::spine {

namespace {

// Numbers of a larger magnitude are treated as unusable. The bound lies far below the float
// maximum of about 3.4e38, which leaves room for later scaling.
constexpr float kLimit = 1e30f;

// The range is tested while the value is still a double, because converting an out-of-range double
// to float is undefined.
float safeFloat(double v, float fallback)
{
    if (!std::isfinite(v) || std::fabs(v) > kLimit) {
        return fallback;
    }
    return static_cast<float>(v);
}

// A missing field, a field of another kind and an unusable number all give the fallback, so
// callers need no checks of their own.
float num(const Record& obj, std::string_view key, float fallback)
{
    const Record* f = findField(obj, key);
    if (f == nullptr || !f->is_number()) {
        return fallback;
    }
    return safeFloat(asNumber(*f, fallback), fallback);
}

float numOf(const Record& value, float fallback)
{
    return value.is_number() ? safeFloat(asNumber(value, fallback), fallback) : fallback;
}

// The range is checked in 64 bits before narrowing. A value beyond one billion either way gives
// the fallback rather than a clamped number.
int intOf(const Record& value, int fallback)
{
    if (!value.is_number()) {
        return fallback;
    }
    const int64_t v = asInt(value, fallback);
    return v < -1000000000 || v > 1000000000 ? fallback : static_cast<int>(v);
}

int integer(const Record& obj, std::string_view key, int fallback)
{
    const Record* f = findField(obj, key);
    return f == nullptr ? fallback : intOf(*f, fallback);
}

// The fallback covers a missing field or one that is no string. An empty string in the file is
// returned as it is, so callers test for empty separately.
std::string text(const Record& obj, std::string_view key, std::string_view fallback = {})
{
    const Record* f = findField(obj, key);
    if (f == nullptr || !f->is_string()) {
        return std::string(fallback);
    }
    return f->get<std::string>();
}

// Numbers count as switches too: 0 is false and anything else is true.
bool flag(const Record& obj, std::string_view key, bool fallback)
{
    const Record* f = findField(obj, key);
    if (f == nullptr) {
        return fallback;
    }
    if (f->is_boolean()) {
        return f->get<bool>();
    }
    if (f->is_number()) {
        return asNumber(*f, fallback ? 1 : 0) != 0;
    }
    return fallback;
}

// Returns -1 for a character that is no hex digit, which parseColor takes as a failure.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "RRGGBB" or "RRGGBBAA"; false when the text is neither.
bool parseColor(std::string_view hex, Color& out, bool withAlpha)
{
    if (hex.size() != 6 && hex.size() != 8) {
        return false;
    }
    // Parsing goes into a local array, so a bad digit halfway leaves the caller's colour as it
    // was. "FF8000" gives 1, 128 / 255 = 0.502 and 0.
    float channels[4] = {1, 1, 1, 1};
    // Without withAlpha the last two of eight digits are neither read nor checked.
    const size_t count = withAlpha && hex.size() == 8 ? 4 : 3;
    for (size_t i = 0; i < count; ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out.r = channels[0];
    out.g = channels[1];
    out.b = channels[2];
    // Six digits leave out.a alone, so the alpha the caller started with remains.
    if (count == 4) {
        out.a = channels[3];
    }
    return true;
}

// Static, so that the references handed out by member stay valid.
const Record& emptyObject()
{
    static const Record empty = Record::object();
    return empty;
}

// Stands in an empty object for a missing field, so lookups can be chained without null checks. A
// field that exists may be of any kind, so callers still test for the array or object they need.
const Record& member(const Record& obj, std::string_view key)
{
    const Record* f = findField(obj, key);
    return f == nullptr ? emptyObject() : *f;
}

// The keys of a timeline in time order (a key that is no object is dropped).
std::vector<const Record*> sortedKeys(const Record& keys)
{
    // The pointers refer into the parsed document, which has to outlive the list.
    std::vector<const Record*> out;
    if (!keys.is_array()) {
        return out;
    }
    for (const Record& k : keys) {
        if (k.is_object()) {
            out.push_back(&k);
        }
    }
    // Keys with equal times keep their file order because the sort is stable. A key without a time
    // counts as time 0.
    std::stable_sort(out.begin(), out.end(),
                     [](const Record* a, const Record* b) { return num(*a, "time", 0) < num(*b, "time", 0); });
    return out;
}

// A linked mesh waiting for its parent, which may come later in the file or be a linked mesh
// itself. It is in no skin until resolveLinkedMeshes has copied the parent's geometry into it.
struct PendingLink {
    std::shared_ptr<MeshAttachment> mesh;
    // Not owned. The skin is held through a unique_ptr in data_->skins, so the pointer survives
    // growth of that vector.
    Skin* skin;
    // Used both to find the parent and to store the finished mesh, so the two share a slot.
    int slot;
    // The name the skin files the mesh under, which can differ from the mesh's own name.
    std::string key;
    // Empty means the skin named "default".
    std::string parentSkin;
    std::string parent;
    bool inheritDeform;
};

// Good for one file: the name maps, the vertex total and the refusal are never reset, so a second
// read would take the first file's names for duplicates.
class Reader {
public:
    Reader(const std::shared_ptr<const Atlas>& atlas, SkeletonVersion version, float scale)
        : atlas_(atlas), version_(version), scale_(scale)
    {
    }

    // Returns null exactly when refusal has been set. Other problems end up in warnings and the
    // rest is still read.
    std::shared_ptr<SkeletonData> read(const Record& root)
    {
        data_ = std::make_shared<SkeletonData>();
        data_->family = version_;
        data_->atlas = atlas_;
        const Record& skeleton = member(root, "skeleton");
        data_->version = text(skeleton, "spine");
        data_->hash = text(skeleton, "hash");
        data_->x = num(skeleton, "x", 0) * scale_;
        data_->y = num(skeleton, "y", 0) * scale_;
        data_->width = num(skeleton, "width", 0) * scale_;
        data_->height = num(skeleton, "height", 0) * scale_;
        data_->fps = num(skeleton, "fps", 30);
        data_->imagesPath = text(skeleton, "images");
        data_->audioPath = text(skeleton, "audio");

        if (!withinLimits(root)) {
            return nullptr;
        }
        // Bones come first because slots name their bones, and slots come before skins because
        // attachments are filed by slot index. An item looked up too early would be reported as
        // missing.
        readBones(member(root, "bones"));
        readSlots(member(root, "slots"));
        // One warning per kind with a non-empty list. The constraints themselves are not read.
        for (const char* kind : {"ik", "transform", "path", "physics"}) {
            const Record& list = member(root, kind);
            if (list.is_array() && !list.empty()) {
                warn(std::string(kind) + " constraints are not supported and are ignored");
            }
        }
        readSkins(member(root, "skins"));
        // Vertices are counted while the skins are read, so that limit can be passed here, after
        // withinLimits has already succeeded.
        if (!refusal.empty()) {
            return nullptr;
        }
        // Has to precede the animations and the setup check: both look attachments up in the
        // skins, and linked meshes enter a skin only in this step.
        resolveLinkedMeshes();
        // The event list must be complete before any animation is read, since event keys keep
        // pointers to its elements and further growth could move them.
        readEvents(member(root, "events"));
        const Record& animations = member(root, "animations");
        if (animations.is_object()) {
            for (auto it = animations.begin(); it != animations.end(); ++it) {
                readAnimation(it.key(), it.value());
            }
        }
        // Last, so that linked meshes which found their parent count as present.
        checkSetupAttachments();
        return data_;
    }

    Warnings warnings;
    // Why the whole file was refused (a count past its limit); empty when it was read.
    std::string refusal;

private:
    // Returns false in all cases so that a check can record the reason and fail in a single return
    // statement.
    bool refuse(const char* what, size_t count, size_t limit)
    {
        refusal = "too many " + std::string(what) + " (" + std::to_string(count) + ", at most " +
                  std::to_string(limit) + "); the file is not read";
        return false;
    }

    // Counts of bones, slots and attachments past any real skeleton's refuse the file before anything is built.
    bool withinLimits(const Record& root)
    {
        const Record& bones = member(root, "bones");
        if (bones.is_array() && bones.size() > kMaxSkeletonBones) {
            return refuse("bones", bones.size(), kMaxSkeletonBones);
        }
        const Record& slots = member(root, "slots");
        if (slots.is_array() && slots.size() > kMaxSkeletonSlots) {
            return refuse("slots", slots.size(), kMaxSkeletonSlots);
        }
        // Attachments are summed over all skins, before names or types are looked at, so entries
        // that would later be skipped count too.
        size_t attachments = 0;
        auto countSkin = [&attachments](const Record& slotsOfSkin) {
            if (slotsOfSkin.is_object()) {
                for (const Record& perSlot : slotsOfSkin) {
                    attachments += perSlot.is_object() ? perSlot.size() : 0;
                }
            }
        };
        const Record& skins = member(root, "skins");
        // Skins come either as an array of objects with an "attachments" member or as an object
        // whose values are the attachments themselves. Any other kind falls back to the empty
        // object and the loop does nothing.
        for (const Record& skin : skins.is_array() || skins.is_object() ? skins : emptyObject()) {
            countSkin(skins.is_array() ? member(skin, "attachments") : skin);
        }
        if (attachments > kMaxSkeletonAttachments) {
            return refuse("attachments", attachments, kMaxSkeletonAttachments);
        }
        return true;
    }

    // Adds a mesh's or polygon's vertices to the file's count; false (and the file refused) past the limit.
    bool countVertices(size_t count)
    {
        // The total runs across all meshes and clipping polygons of the file, so many small shapes
        // can reach the limit together.
        vertexCount_ += count;
        if (vertexCount_ > kMaxSkeletonVertices) {
            return refuse("vertices", vertexCount_, kMaxSkeletonVertices);
        }
        return true;
    }

    void warn(std::string message) { warnings.add(std::move(message)); }

    // Names are looked up through maps filled while reading, so a file reads in time linear in its size.
    int boneIndex(const std::string& name) const
    {
        const auto it = boneIndex_.find(name);
        return it == boneIndex_.end() ? -1 : it->second;
    }
    int slotIndex(const std::string& name) const
    {
        const auto it = slotIndex_.find(name);
        return it == slotIndex_.end() ? -1 : it->second;
    }
    Skin* skinNamed(const std::string& name) const
    {
        const auto it = skins_.find(name);
        return it == skins_.end() ? nullptr : it->second;
    }
    // The pointer leads into data_->events and is good only while no further event is added.
    const EventData* eventNamed(const std::string& name) const
    {
        const auto it = eventIndex_.find(name);
        return it == eventIndex_.end() ? nullptr : &data_->events[it->second];
    }

    // A parent has to appear before its children, so a parent's index is always lower than the
    // child's and the list can be processed front to back. When a bone is skipped, its descendants
    // are skipped as well, since their parent is then missing.
    void readBones(const Record& bones)
    {
        if (!bones.is_array()) {
            warn("no bones");
            return;
        }
        for (const Record& b : bones) {
            const std::string name = text(b, "name");
            // The first bone of a name wins; a later one is dropped with a warning.
            if (name.empty() || boneIndex(name) >= 0) {
                warn(name.empty() ? "a bone has no name" : "bone " + name + " is named twice");
                continue;
            }
            BoneData bone;
            // The index is the position in data_->bones, not in the file's array, so skipped
            // entries leave no gaps.
            bone.index = static_cast<int>(data_->bones.size());
            bone.name = name;
            const std::string parent = text(b, "parent");
            if (!parent.empty()) {
                bone.parent = boneIndex(parent);
                if (bone.parent < 0) {
                    warn("bone " + name + ": parent " + parent + " is missing");
                    continue;
                }
            }
            // Lengths and positions take the import scale. Angles and scale factors do not depend
            // on units and stay as written.
            bone.length = num(b, "length", 0) * scale_;
            bone.x = num(b, "x", 0) * scale_;
            bone.y = num(b, "y", 0) * scale_;
            bone.rotation = num(b, "rotation", 0);
            bone.scaleX = num(b, "scaleX", 1);
            bone.scaleY = num(b, "scaleY", 1);
            bone.shearX = num(b, "shearX", 0);
            bone.shearY = num(b, "shearY", 0);
            // "inherit" wins over "transform" when both are present; the two spell the same
            // setting.
            std::string inherit = text(b, "inherit", text(b, "transform"));
            if (inherit.empty()) {
                // The oldest exports wrote two switches instead of a mode.
                const bool rotation = flag(b, "inheritRotation", true);
                const bool scale = flag(b, "inheritScale", true);
                // Rotation off with scale on gives "noRotationOrReflection"; both off gives
                // "onlyTranslation". The result then goes through the same name matching as a mode
                // written in the file.
                inherit = !rotation && !scale ? "onlyTranslation"
                          : !rotation         ? "noRotationOrReflection"
                          : !scale            ? "noScale"
                                              : "normal";
            }
            if (inherit == "normal") {
                bone.inherit = Inherit::Normal;
            } else if (inherit == "onlyTranslation") {
                bone.inherit = Inherit::OnlyTranslation;
            } else if (inherit == "noRotationOrReflection") {
                bone.inherit = Inherit::NoRotationOrReflection;
            } else if (inherit == "noScale") {
                bone.inherit = Inherit::NoScale;
            } else if (inherit == "noScaleOrReflection") {
                bone.inherit = Inherit::NoScaleOrReflection;
            } else {
                // The bone is still added and keeps the mode BoneData starts with.
                warn("bone " + name + ": inherit mode " + inherit + " is unknown");
            }
            bone.skinRequired = flag(b, "skin", false);
            const std::string color = text(b, "color");
            if (!color.empty() && !parseColor(color, bone.color, true)) {
                warn("bone " + name + ": colour " + color + " is not understood");
            }
            // Registered only after the checks have passed, so a skipped bone cannot be found by
            // later lookups.
            boneIndex_.emplace(name, bone.index);
            data_->bones.push_back(bone);
        }
    }

    // The order of the slots is the base order that draw order keys are measured against in
    // readDrawOrder.
    void readSlots(const Record& slots)
    {
        if (!slots.is_array()) {
            return;
        }
        for (const Record& s : slots) {
            const std::string name = text(s, "name");
            if (name.empty() || slotIndex(name) >= 0) {
                warn(name.empty() ? "a slot has no name" : "slot " + name + " is named twice");
                continue;
            }
            const std::string boneName = text(s, "bone");
            const int bone = boneIndex(boneName);
            // A slot cannot exist without its bone. Once it is dropped, skin entries and timelines
            // for it are reported as missing and dropped too.
            if (bone < 0) {
                warn("slot " + name + ": bone " + boneName + " is missing");
                continue;
            }
            SlotData slot;
            slot.index = static_cast<int>(data_->slots.size());
            slot.name = name;
            slot.bone = bone;
            const std::string color = text(s, "color");
            if (!color.empty() && !parseColor(color, slot.color, true)) {
                warn("slot " + name + ": colour " + color + " is not understood");
            }
            const std::string dark = text(s, "dark");
            if (!dark.empty()) {
                // hasDark is set only by a colour that could be read, so a damaged one leaves the
                // slot without a dark colour.
                slot.hasDark = parseColor(dark, slot.dark, false);
                if (!slot.hasDark) {
                    warn("slot " + name + ": dark colour " + dark + " is not understood");
                }
            }
            // Kept as a name, because the skins have not been read yet. checkSetupAttachments
            // later reports a name that is found in no skin.
            slot.attachmentName = text(s, "attachment");
            const std::string blend = text(s, "blend", "normal");
            if (blend == "additive") {
                slot.blend = BlendMode::Additive;
            } else if (blend == "multiply") {
                slot.blend = BlendMode::Multiply;
            } else if (blend == "screen") {
                slot.blend = BlendMode::Screen;
            } else if (blend != "normal") {
                warn("slot " + name + ": blend mode " + blend + " is unknown");
            }
            slotIndex_.emplace(name, slot.index);
            data_->slots.push_back(slot);
        }
    }

    // Handles both layouts of the skins. Only the array form can list bones that belong to a skin.
    void readSkins(const Record& skins)
    {
        if (skins.is_array()) {
            for (const Record& s : skins) {
                const std::string name = text(s, "name");
                if (name.empty()) {
                    warn("a skin has no name");
                    continue;
                }
                Skin* skin = addSkin(name);
                if (skin == nullptr) {
                    continue;
                }
                const Record& bones = member(s, "bones");
                if (bones.is_array()) {
                    for (const Record& b : bones) {
                        // An entry that is no string is treated like an unknown bone name and
                        // reported the same way.
                        const int bone = b.is_string() ? boneIndex(b.get<std::string>()) : -1;
                        if (bone < 0) {
                            warn("skin " + name + ": a bone it lists is missing");
                        } else {
                            skin->bones.push_back(bone);
                        }
                    }
                }
                readSkinAttachments(*skin, member(s, "attachments"));
            }
        } else if (skins.is_object()) {
            // In the object form the key is the skin's name and the value holds its slots
            // directly.
            for (auto it = skins.begin(); it != skins.end(); ++it) {
                if (Skin* skin = addSkin(it.key())) {
                    readSkinAttachments(*skin, it.value());
                }
            }
        }
        // Stays null when the file has no skin of that name.
        data_->defaultSkin = skinNamed("default");
    }

    // Null means the name is already taken, and the caller then skips the second skin whole. The
    // returned pointer stays valid as the list grows, because the list holds unique_ptrs and not
    // the skins themselves.
    Skin* addSkin(const std::string& name)
    {
        if (skinNamed(name) != nullptr) {
            warn("skin " + name + " is named twice");
            return nullptr;
        }
        data_->skins.push_back(std::make_unique<Skin>(name));
        skins_.emplace(name, data_->skins.back().get());
        return data_->skins.back().get();
    }

    void readSkinAttachments(Skin& skin, const Record& slots)
    {
        if (!slots.is_object()) {
            return;
        }
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            const int slot = slotIndex(it.key());
            if (slot < 0) {
                warn("skin " + skin.name() + ": slot " + it.key() + " is missing");
                continue;
            }
            if (!it.value().is_object()) {
                continue;
            }
            // Testing refusal here stops the reading as soon as the vertex limit is passed. The
            // outer loops still run, but this loop then ends at once for the remaining slots and
            // skins.
            for (auto a = it.value().begin(); a != it.value().end() && refusal.empty(); ++a) {
                // Null covers skipped types, damaged data and linked meshes that are still
                // waiting, so none of these is stored yet.
                if (auto attachment = readAttachment(a.value(), a.key(), slot, skin)) {
                    // Filed under the key of the JSON entry, not under the attachment's "name",
                    // because slots and timelines refer to the key.
                    skin.setAttachment(slot, a.key(), std::move(attachment));
                }
            }
        }
    }

    // Without an atlas the result is null and no warning is given. With an atlas, a missing region
    // is reported, but the attachment is still built and gets plain image coordinates from
    // updateRegion.
    const AtlasRegion* findRegion(const std::string& path, const std::string& what)
    {
        if (atlas_ == nullptr) {
            return nullptr;
        }
        const AtlasRegion* region = atlas_->findRegion(path);
        if (region == nullptr) {
            warn(what + ": region " + path + " is not in the atlas");
        }
        return region;
    }

    // Reads plain or weighted vertices; false when they do not fit the vertex count.
    bool readVertices(VertexAttachment& attachment, const Record& vertices, size_t verticesLength)
    {
        // On failure the attachment may be partly filled, so the caller has to discard it.
        if (!vertices.is_array()) {
            return false;
        }
        attachment.worldVerticesLength = static_cast<int>(verticesLength);
        // Length alone tells the two layouts apart. A plain vertex takes two numbers, while a
        // weighted one takes at least five (a count, then bone, x, y and weight), so a well-formed
        // weighted list is always longer than verticesLength.
        if (vertices.size() == verticesLength) {
            attachment.vertices.reserve(verticesLength);
            for (const Record& v : vertices) {
                attachment.vertices.push_back(numOf(v, 0) * scale_);
            }
            return true;
        }
        const size_t vertexCount = verticesLength / 2;
        const int boneCount = static_cast<int>(data_->bones.size());
        size_t i = 0;
        for (size_t vertex = 0; vertex < vertexCount; ++vertex) {
            if (i >= vertices.size()) {
                return false;
            }
            const int n = intOf(vertices[i++], 0);
            // Checks that all n groups of four are present before they are read, so the inner loop
            // can index without further bounds tests. A count of zero or above the number of bones
            // marks the list as damaged.
            if (n <= 0 || n > boneCount || i + static_cast<size_t>(n) * 4 > vertices.size()) {
                return false;
            }
            // Each vertex is stored as a count followed by its bone indices, the layout
            // VertexAttachment::computeWorldVertices walks.
            attachment.bones.push_back(n);
            for (int k = 0; k < n; ++k) {
                const int bone = intOf(vertices[i], -1);
                if (bone < 0 || bone >= boneCount) {
                    return false;
                }
                attachment.bones.push_back(bone);
                attachment.vertices.push_back(numOf(vertices[i + 1], 0) * scale_);
                attachment.vertices.push_back(numOf(vertices[i + 2], 0) * scale_);
                // The weight is a share and not a length, so the import scale is left out.
                attachment.vertices.push_back(numOf(vertices[i + 3], 0));
                i += 4;
            }
        }
        // Numbers left over mean that the counts and the list disagree. One vertex bound to two
        // bones must use exactly 1 + 2 * 4 = 9 numbers.
        return i == vertices.size();
    }

    // Builds an attachment from its JSON entry. Null tells the caller to store nothing, which is
    // not always an error: linked meshes are queued and types that are never drawn are passed
    // over.
    std::shared_ptr<Attachment> readAttachment(const Record& map, const std::string& key, int slot, Skin& skin)
    {
        if (!map.is_object()) {
            return nullptr;
        }
        // The defaults form a chain: without "name" the key is used, and without "path" the name
        // is used. An entry "head" with neither field looks for region "head".
        const std::string name = text(map, "name", key);
        const std::string path = text(map, "path", name);
        const std::string type = text(map, "type", "region");
        const std::string what = "attachment " + name + " of slot " + data_->slots[static_cast<size_t>(slot)].name;
        const std::string color = text(map, "color");
        if (type == "region") {
            auto region = std::make_shared<RegionAttachment>(name);
            region->path = path;
            region->region = findRegion(path, what);
            region->x = num(map, "x", 0) * scale_;
            region->y = num(map, "y", 0) * scale_;
            region->rotation = num(map, "rotation", 0);
            region->scaleX = num(map, "scaleX", 1);
            region->scaleY = num(map, "scaleY", 1);
            region->width = num(map, "width", 32) * scale_;
            region->height = num(map, "height", 32) * scale_;
            if (!color.empty() && !parseColor(color, region->color, true)) {
                warn(what + ": colour " + color + " is not understood");
            }
            // Comes after all the fields are set, since the corner offsets are computed from size,
            // scale, rotation and position together.
            region->updateRegion();
            return region;
        }
        if (type == "mesh" || type == "linkedmesh") {
            auto mesh = std::make_shared<MeshAttachment>(name);
            mesh->path = path;
            mesh->region = findRegion(path, what);
            if (!color.empty() && !parseColor(color, mesh->color, true)) {
                warn(what + ": colour " + color + " is not understood");
            }
            mesh->width = num(map, "width", 0) * scale_;
            mesh->height = num(map, "height", 0) * scale_;
            // A linked mesh brings its own path, region, colour and size. Its geometry comes from
            // the parent, so the checks on uvs and triangles below do not apply to it.
            if (type == "linkedmesh") {
                // In 4.0 "timelines" decides and "deform" is only its fallback; the older formats
                // look at "deform" alone. With neither present the mesh follows its parent's
                // deform.
                const bool inherit = version_ == SkeletonVersion::V4_0
                                         ? flag(map, "timelines", flag(map, "deform", true))
                                         : flag(map, "deform", true);
                links_.push_back(PendingLink{mesh, &skin, slot, key, text(map, "skin"), text(map, "parent"), inherit});
                return nullptr;
            }
            const Record& uvs = member(map, "uvs");
            const Record& triangles = member(map, "triangles");
            // Three vertices are the minimum, which makes six numbers in x, y pairs. A missing
            // list arrives here as an empty object and fails the array test.
            if (!uvs.is_array() || uvs.size() < 6 || uvs.size() % 2 != 0 || !triangles.is_array() ||
                triangles.size() % 3 != 0) {
                warn(what + ": the mesh's uvs or triangles are damaged");
                return nullptr;
            }
            // Counted before any vertex is stored. Null is returned without a warning because
            // refusal already carries the reason.
            if (!countVertices(uvs.size() / 2)) {
                return nullptr;
            }
            for (const Record& u : uvs) {
                mesh->regionUVs.push_back(numOf(u, 0));
            }
            if (!readVertices(*mesh, member(map, "vertices"), uvs.size())) {
                warn(what + ": the mesh's vertices are damaged");
                return nullptr;
            }
            const uint32_t vertexCount = static_cast<uint32_t>(uvs.size() / 2);
            for (const Record& t : triangles) {
                const int index = intOf(t, -1);
                // The bound is checked here so that the stored indices always point at a vertex of
                // this mesh. One bad index drops the whole mesh.
                if (index < 0 || static_cast<uint32_t>(index) >= vertexCount) {
                    warn(what + ": a triangle names a vertex the mesh does not have");
                    return nullptr;
                }
                mesh->triangles.push_back(static_cast<uint32_t>(index));
            }
            // The file counts vertices while hullLength counts floats, so a hull of 4 becomes 8.
            // Clamping first keeps it within the mesh.
            mesh->hullLength = std::clamp(integer(map, "hull", 0), 0, static_cast<int>(vertexCount)) * 2;
            // Needs regionUVs and the region to be in place already.
            mesh->updateRegion();
            return mesh;
        }
        if (type == "clipping") {
            auto clip = std::make_shared<ClippingAttachment>(name);
            const std::string end = text(map, "end");
            if (!end.empty()) {
                // An unknown end slot leaves endSlot at -1 with a warning, and the polygon is
                // still kept.
                clip->endSlot = slotIndex(end);
                if (clip->endSlot < 0) {
                    warn(what + ": end slot " + end + " is missing");
                }
            }
            const int vertexCount = integer(map, "vertexCount", 0);
            // The test for at least 3 comes first so that a negative count is never converted to
            // size_t, where it would become huge and refuse the file. Smaller counts reach the
            // damage warning below instead.
            if (vertexCount >= 3 && !countVertices(static_cast<size_t>(vertexCount))) {
                return nullptr;
            }
            if (vertexCount < 3 || vertexCount > 100000 ||
                !readVertices(*clip, member(map, "vertices"), static_cast<size_t>(vertexCount) * 2)) {
                warn(what + ": the clipping polygon is damaged");
                return nullptr;
            }
            if (!color.empty()) {
                parseColor(color, clip->color, true);
            }
            return clip;
        }
        if (type == "boundingbox" || type == "point" || type == "path") {
            // Never drawn, and the game reads none of them.
            return nullptr;
        }
        // An unknown type costs only this attachment; the rest of the skin is still read.
        warn(what + ": attachment type " + type + " is unknown");
        return nullptr;
    }

    // Goes over the waiting links until a pass resolves none. If C links to B, B links to the
    // plain mesh A, and C is listed first, the first pass resolves B and the second resolves C.
    // Links that form a circle never find a finished parent, so the loop stops and they are
    // reported as missing.
    void resolveLinkedMeshes()
    {
        bool progress = true;
        while (!links_.empty() && progress) {
            progress = false;
            for (auto it = links_.begin(); it != links_.end();) {
                Skin* parentSkin = it->parentSkin.empty() ? skinNamed("default") : skinNamed(it->parentSkin);
                Attachment* parent = parentSkin == nullptr ? nullptr : parentSkin->findAttachment(it->slot, it->parent);
                // A parent that is itself still waiting is not in its skin yet and looks absent,
                // so the link is left for another pass. The type test also protects the cast
                // below.
                if (parent == nullptr || parent->type() != AttachmentType::Mesh) {
                    ++it;
                    continue;
                }
                auto* source = static_cast<MeshAttachment*>(parent);
                MeshAttachment& mesh = *it->mesh;
                // The geometry is copied, so each mesh can be read without following parentMesh.
                mesh.parentMesh = source;
                mesh.bones = source->bones;
                mesh.vertices = source->vertices;
                mesh.worldVerticesLength = source->worldVerticesLength;
                mesh.regionUVs = source->regionUVs;
                mesh.triangles = source->triangles;
                mesh.hullLength = source->hullLength;
                // Taking the parent's deformAttachment and not the parent itself passes an earlier
                // link's choice down the chain. A mesh that does not inherit points to itself.
                mesh.deformAttachment = it->inheritDeform ? source->deformAttachment : &mesh;
                // Has to follow the copy of regionUVs, because the shared image coordinates are
                // mapped through this mesh's own region.
                mesh.updateRegion();
                // From here on, links that name this mesh as their parent can find it, even later
                // in the same pass.
                it->skin->setAttachment(it->slot, it->key, it->mesh);
                // erase returns the next element, so the iterator is not advanced again.
                it = links_.erase(it);
                progress = true;
            }
        }
        for (const PendingLink& link : links_) {
            warn("linked mesh " + link.mesh->name() + ": parent mesh " + link.parent + " is missing");
        }
        links_.clear();
    }

    void readEvents(const Record& events)
    {
        if (!events.is_object()) {
            return;
        }
        for (auto it = events.begin(); it != events.end(); ++it) {
            const Record& e = it.value();
            EventData event;
            event.name = it.key();
            event.intValue = integer(e, "int", 0);
            event.floatValue = num(e, "float", 0);
            event.stringValue = text(e, "string");
            event.audioPath = text(e, "audio");
            // Volume and balance are read only for an event with sound; otherwise EventData's own
            // defaults stay.
            if (!event.audioPath.empty()) {
                event.volume = num(e, "volume", 1);
                event.balance = num(e, "balance", 0);
            }
            // The map stores a position and not a pointer, since the vector may move its elements
            // while it is still being filled.
            eventIndex_.emplace(event.name, data_->events.size());
            data_->events.push_back(std::move(event));
        }
    }

    // Sets the curve from key `frame` to the next. `from`/`to` are the two keys' values; `valueScale` scales the
    // absolute control values of the newest format.
    void readCurve(CurveTimeline& timeline, int frame, const Record& key, float t0, float t1, const float* from,
                   const float* to, int count, float valueScale, const std::string& what)
    {
        // A key without a curve leaves the timeline's own default for that stretch in place. The
        // same happens after each warning in this method.
        const Record* curve = findField(key, "curve");
        if (curve == nullptr) {
            return;
        }
        if (curve->is_string()) {
            if (curve->get<std::string>() == "stepped") {
                timeline.setStepped(frame);
            } else {
                warn(what + ": curve " + curve->get<std::string>() + " is unknown");
            }
            return;
        }
        // Control points as fractions of the way between the two keys: first time, first value,
        // second time, second value. Only the 3.x formats use them.
        float c[4] = {0, 0, 0, 1};
        bool normalized = true;
        if (version_ == SkeletonVersion::V4_0) {
            // Each channel has its own four numbers, so a translate key with x and y needs eight.
            if (!curve->is_array() || curve->size() < static_cast<size_t>(4 * count)) {
                warn(what + ": a curve has too few control values");
                return;
            }
            for (int k = 0; k < count; ++k) {
                const Record& cv = *curve;
                const size_t base = static_cast<size_t>(4 * k);
                auto value = [&](size_t i, float fallback) {
                    // A number from the file still needs valueScale, while the fallback comes from
                    // the key values, which are already scaled. Applying the scale to both would
                    // scale the fallback twice.
                    return cv[i].is_number() ? numOf(cv[i], 0) * valueScale : fallback;
                };
                // Control times are absolute and take no scale. A control point that cannot be
                // read falls back to the key on its own side.
                timeline.setBezier(frame, k, numOf(cv[base], t0), value(base + 1, from[k]), numOf(cv[base + 2], t1),
                                   value(base + 3, to[k]));
            }
            return;
        }
        // The flat form puts the first number in "curve" and the others beside it in the key. Only
        // 3.8 is allowed to use it.
        if (curve->is_number()) {
            if (version_ != SkeletonVersion::V3_8) {
                warn(what + ": a curve is written in another format's form");
                return;
            }
            c[0] = numOf(*curve, 0);
            c[1] = num(key, "c2", 0);
            c[2] = num(key, "c3", 0);
            // The array form is accepted for both 3.x versions, and elements past the fourth are
            // ignored.
            c[3] = num(key, "c4", 1);
        } else if (curve->is_array() && curve->size() >= 4) {
            for (size_t i = 0; i < 4; ++i) {
                c[i] = numOf((*curve)[i], c[i]);
            }
        } else {
            normalized = false;
        }
        if (!normalized) {
            warn(what + ": a curve is not understood");
            return;
        }
        // Turns fractions into absolute points. With times 1 to 3, values 10 to 30 and fractions
        // 0.25, 0.1, 0.75, 0.9, the points are (1.5, 12) and (2.5, 28). All channels share the
        // fractions, and no valueScale is needed because from and to are already scaled.
        const float span = t1 - t0;
        for (int k = 0; k < count; ++k) {
            const float dv = to[k] - from[k];
            timeline.setBezier(frame, k, t0 + c[0] * span, from[k] + c[1] * dv, t0 + c[2] * span, from[k] + c[3] * dv);
        }
    }

    // A timeline of keys holding named numbers (`fields`), each with a default and a scale.
    std::unique_ptr<Timeline> readBoneTimeline(const Record& keys, int bone, std::vector<Property> channels,
                                               const std::vector<std::string>& fields, float fallback, float scale,
                                               bool unwrapRotation, const std::string& what)
    {
        const std::vector<const Record*> sorted = sortedKeys(keys);
        // An empty timeline is never created; callers test for null before adding it.
        if (sorted.empty()) {
            return nullptr;
        }
        const int count = static_cast<int>(channels.size());
        auto timeline = std::make_unique<BoneTimeline>(static_cast<int>(sorted.size()), bone, std::move(channels));
        // Values of all keys in one block, count floats per key, so key f starts at f * count.
        std::vector<float> values(sorted.size() * static_cast<size_t>(count));
        for (size_t f = 0; f < sorted.size(); ++f) {
            for (int k = 0; k < count; ++k) {
                float v = num(*sorted[f], fields[static_cast<size_t>(k)], fallback);
                // One field more than there are channels means that the last name is an
                // alternative for the first. With {"value", "angle"} the angle is used only when
                // value is missing or unusable.
                if (k == 0 && fields.size() > static_cast<size_t>(count)) {
                    // A second spelling of the single value.
                    v = num(*sorted[f], fields[static_cast<size_t>(k)],
                            num(*sorted[f], fields[static_cast<size_t>(count)], fallback));
                }
                values[f * static_cast<size_t>(count) + static_cast<size_t>(k)] = v * scale;
            }
            // Indexing by f alone works because rotation has a single channel. Keys at 170 and
            // -170 degrees are stored as 170 and 190, a turn of 20 and not of 340. Each key builds
            // on the previous adjusted one, so the values can grow past a full turn.
            if (unwrapRotation && f > 0) {
                // The 3.x formats turn the short way between keys.
                const float previous = values[f - 1];
                values[f] = previous + wrap180(values[f] - previous);
            }
            timeline->setFrame(static_cast<int>(f), num(*sorted[f], "time", 0),
                               &values[f * static_cast<size_t>(count)]);
        }
        // A second pass, because a curve needs the time and the final value of the following key.
        // The last key has none, so its curve is not read.
        for (size_t f = 0; f + 1 < sorted.size(); ++f) {
            readCurve(*timeline, static_cast<int>(f), *sorted[f], timeline->time(static_cast<int>(f)),
                      timeline->time(static_cast<int>(f + 1)), &values[f * static_cast<size_t>(count)],
                      &values[(f + 1) * static_cast<size_t>(count)], count, scale, what);
        }
        return timeline;
    }

    // Sorts a bone's timelines by name and hands each to readBoneTimeline with its channels, field
    // names, default and scale. An unknown bone or timeline name is reported and skipped.
    void readBoneTimelines(const std::string& animation, const Record& bones,
                           std::vector<std::unique_ptr<Timeline>>& out)
    {
        if (!bones.is_object()) {
            return;
        }
        const bool legacy = version_ != SkeletonVersion::V4_0;
        for (auto it = bones.begin(); it != bones.end(); ++it) {
            const int bone = boneIndex(it.key());
            if (bone < 0) {
                warn("animation " + animation + ": bone " + it.key() + " is missing");
                continue;
            }
            if (!it.value().is_object()) {
                continue;
            }
            for (auto t = it.value().begin(); t != it.value().end(); ++t) {
                const std::string& kind = t.key();
                const std::string what = "animation " + animation + ", bone " + it.key() + ", " + kind;
                std::unique_ptr<Timeline> timeline;
                if (kind == "rotate") {
                    // The order of the names is the order of preference. Each format tries its own
                    // spelling first and accepts the other one as a fallback.
                    const std::vector<std::string> fields = legacy ? std::vector<std::string>{"angle", "value"}
                                                                   : std::vector<std::string>{"value", "angle"};
                    // Only the older formats are unwrapped. In 4.0 the angles are taken as
                    // written, so a key can ask for more than half a turn.
                    timeline = readBoneTimeline(t.value(), bone, {Property::Rotate}, fields, 0, 1, legacy, what);
                } else if (kind == "translate") {
                    timeline = readBoneTimeline(t.value(), bone, {Property::X, Property::Y}, {"x", "y"}, 0, scale_,
                                                false, what);
                } else if (kind == "scale") {
                    // Scale channels default to 1, so a key that gives only x leaves y at 1;
                    // translate and shear default to 0.
                    timeline = readBoneTimeline(t.value(), bone, {Property::ScaleX, Property::ScaleY}, {"x", "y"}, 1, 1,
                                                false, what);
                } else if (kind == "shear") {
                    timeline = readBoneTimeline(t.value(), bone, {Property::ShearX, Property::ShearY}, {"x", "y"}, 0, 1,
                                                false, what);
                } else if (kind == "translatex" || kind == "translatey" || kind == "scalex" || kind == "scaley" ||
                           kind == "shearx" || kind == "sheary") {
                    static const std::pair<const char*, Property> single[] = {
                        {"translatex", Property::X},  {"translatey", Property::Y},  {"scalex", Property::ScaleX},
                        {"scaley", Property::ScaleY}, {"shearx", Property::ShearX}, {"sheary", Property::ShearY}};
                    // The starting value never survives: the branch is entered only for the six
                    // names in the table, so the loop finds a match.
                    Property channel = Property::X;
                    for (const auto& [n, p] : single) {
                        if (kind == n) {
                            channel = p;
                        }
                    }
                    // The channel decides the default and the unit: 1 for a missing scale value,
                    // and the import scale for translation alone.
                    const bool isScale = channel == Property::ScaleX || channel == Property::ScaleY;
                    const bool isTranslate = channel == Property::X || channel == Property::Y;
                    timeline = readBoneTimeline(t.value(), bone, {channel}, {"value"}, isScale ? 1.0f : 0.0f,
                                                isTranslate ? scale_ : 1.0f, false, what);
                } else {
                    warn(what + " is not a bone timeline");
                    continue;
                }
                if (timeline) {
                    out.push_back(std::move(timeline));
                }
            }
        }
    }

    // Packs each key as red, green, blue, then alpha if the mode has it, then the three dark
    // channels if the mode has them. Rgba2 therefore fills seven floats, and this layout has to
    // agree with ColorTimeline::valuesOf, which sets the distance between keys.
    std::unique_ptr<Timeline> readColorTimeline(const Record& keys, int slot, ColorTimeline::Mode mode,
                                                const std::string& what)
    {
        const std::vector<const Record*> sorted = sortedKeys(keys);
        if (sorted.empty()) {
            return nullptr;
        }
        using Mode = ColorTimeline::Mode;
        const int count = ColorTimeline::valuesOf(mode);
        auto timeline = std::make_unique<ColorTimeline>(static_cast<int>(sorted.size()), slot, mode);
        std::vector<float> values(sorted.size() * static_cast<size_t>(count));
        for (size_t f = 0; f < sorted.size(); ++f) {
            const Record& key = *sorted[f];
            float* v = &values[f * static_cast<size_t>(count)];
            Color light, dark{0, 0, 0, 1};
            bool ok = true;
            if (mode == Mode::Alpha) {
                v[0] = num(key, "value", 1);
            } else {
                // Modes with one colour keep it under "color"; modes with two use "light" and
                // "dark".
                const std::string lightText = text(key, mode == Mode::Rgba || mode == Mode::Rgb ? "color" : "light");
                ok = parseColor(lightText, light, mode == Mode::Rgba || mode == Mode::Rgba2);
                if (mode == Mode::Rgba2 || mode == Mode::Rgb2) {
                    // The parse stands before && so that the dark colour is read even if the light
                    // one failed.
                    ok = parseColor(text(key, "dark"), dark, false) && ok;
                }
                v[0] = light.r;
                v[1] = light.g;
                v[2] = light.b;
                int i = 3;
                if (mode == Mode::Rgba || mode == Mode::Rgba2) {
                    v[i++] = light.a;
                }
                if (mode == Mode::Rgba2 || mode == Mode::Rgb2) {
                    v[i++] = dark.r;
                    v[i++] = dark.g;
                    v[i++] = dark.b;
                }
            }
            // The key is kept with the colours it has, so frame numbers still match the sorted
            // keys.
            if (!ok) {
                warn(what + ": a colour is not understood");
            }
            timeline->setFrame(static_cast<int>(f), num(key, "time", 0), v);
        }
        for (size_t f = 0; f + 1 < sorted.size(); ++f) {
            // Colours are not lengths, so the curve's control values get a scale of 1.
            readCurve(*timeline, static_cast<int>(f), *sorted[f], timeline->time(static_cast<int>(f)),
                      timeline->time(static_cast<int>(f + 1)), &values[f * static_cast<size_t>(count)],
                      &values[(f + 1) * static_cast<size_t>(count)], count, 1, what);
        }
        return timeline;
    }

    void readSlotTimelines(const std::string& animation, const Record& slots,
                           std::vector<std::unique_ptr<Timeline>>& out)
    {
        if (!slots.is_object()) {
            return;
        }
        using Mode = ColorTimeline::Mode;
        // Colour timelines have different names in the two families: "color" and "twoColor" before
        // 4.0, and "rgba", "rgb", "alpha", "rgba2" and "rgb2" in 4.0. A name from the other family
        // is reported and skipped.
        const bool newest = version_ == SkeletonVersion::V4_0;
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            const int slot = slotIndex(it.key());
            if (slot < 0) {
                warn("animation " + animation + ": slot " + it.key() + " is missing");
                continue;
            }
            if (!it.value().is_object()) {
                continue;
            }
            for (auto t = it.value().begin(); t != it.value().end(); ++t) {
                const std::string& kind = t.key();
                const std::string what = "animation " + animation + ", slot " + it.key() + ", " + kind;
                // Attachment timelines look the same in all formats. They switch from one name to
                // another, so no curve is read.
                if (kind == "attachment") {
                    const std::vector<const Record*> sorted = sortedKeys(t.value());
                    if (sorted.empty()) {
                        continue;
                    }
                    auto timeline = std::make_unique<AttachmentTimeline>(static_cast<int>(sorted.size()), slot);
                    for (size_t f = 0; f < sorted.size(); ++f) {
                        const Record* name = findField(*sorted[f], "name");
                        // A null or missing name stays an empty optional, which keeps it distinct
                        // from an empty string.
                        std::optional<std::string> value;
                        if (name != nullptr && name->is_string()) {
                            value = name->get<std::string>();
                        }
                        timeline->setFrame(static_cast<int>(f), num(*sorted[f], "time", 0), std::move(value));
                    }
                    out.push_back(std::move(timeline));
                    continue;
                }
                std::optional<Mode> mode;
                if (!newest && kind == "color") {
                    mode = Mode::Rgba;
                } else if (!newest && kind == "twoColor") {
                    mode = Mode::Rgba2;
                } else if (newest && kind == "rgba") {
                    mode = Mode::Rgba;
                } else if (newest && kind == "rgb") {
                    mode = Mode::Rgb;
                } else if (newest && kind == "alpha") {
                    mode = Mode::Alpha;
                } else if (newest && kind == "rgba2") {
                    mode = Mode::Rgba2;
                } else if (newest && kind == "rgb2") {
                    mode = Mode::Rgb2;
                }
                if (!mode) {
                    warn(what + " is not a slot timeline of this format");
                    continue;
                }
                if (auto timeline = readColorTimeline(t.value(), slot, *mode, what)) {
                    out.push_back(std::move(timeline));
                }
            }
        }
    }

    // The data is nested by skin, slot and attachment. At each level an unknown name is reported
    // and skipped, and the others are still read.
    void readDeformTimelines(const std::string& animation, const Record& deform,
                             std::vector<std::unique_ptr<Timeline>>& out)
    {
        if (!deform.is_object()) {
            return;
        }
        for (auto s = deform.begin(); s != deform.end(); ++s) {
            const Skin* skin = skinNamed(s.key());
            if (skin == nullptr) {
                warn("animation " + animation + ": deform skin " + s.key() + " is missing");
                continue;
            }
            if (!s.value().is_object()) {
                continue;
            }
            for (auto sl = s.value().begin(); sl != s.value().end(); ++sl) {
                const int slot = slotIndex(sl.key());
                if (slot < 0) {
                    warn("animation " + animation + ": deform slot " + sl.key() + " is missing");
                    continue;
                }
                if (!sl.value().is_object()) {
                    continue;
                }
                for (auto a = sl.value().begin(); a != sl.value().end(); ++a) {
                    const std::string what = "animation " + animation + ", deform of " + a.key();
                    const Attachment* attachment = skin->getAttachment(slot, a.key());
                    // The cast below relies on this test: besides regions, this reader stores only
                    // meshes and clipping polygons, and both are vertex attachments.
                    if (attachment == nullptr || attachment->type() == AttachmentType::Region) {
                        warn(what + ": no mesh of that name");
                        continue;
                    }
                    const auto* vertices = static_cast<const VertexAttachment*>(attachment);
                    const std::vector<const Record*> sorted = sortedKeys(a.value());
                    if (sorted.empty()) {
                        continue;
                    }
                    // For weighted vertices this is two floats per bone influence, not per vertex,
                    // which is how computeWorldVertices reads them.
                    const size_t length = vertices->deformLength();
                    auto timeline = std::make_unique<DeformTimeline>(static_cast<int>(sorted.size()), slot, vertices);
                    for (size_t f = 0; f < sorted.size(); ++f) {
                        const Record& key = *sorted[f];
                        // The file stores only the run that moves, and the rest has to be zero.
                        // With length 8, offset 2, values 5 and 6 and scale 1, the result is 0, 0,
                        // 5, 6, 0, 0, 0, 0.
                        std::vector<float> offsets(length, 0.0f);
                        const Record& given = member(key, "vertices");
                        const int start = integer(key, "offset", 0);
                        if (given.is_array()) {
                            // Only a warning: values that land inside the mesh are still used, and
                            // the test below drops the rest.
                            if (start < 0 || static_cast<size_t>(start) + given.size() > length) {
                                warn(what + ": a key moves vertices the mesh does not have");
                            }
                            for (size_t i = 0; i < given.size(); ++i) {
                                // Computed in 64 bits so that a large offset plus the index cannot
                                // overflow before it is checked.
                                const int64_t at = static_cast<int64_t>(start) + static_cast<int64_t>(i);
                                if (at >= 0 && static_cast<size_t>(at) < length) {
                                    offsets[static_cast<size_t>(at)] = numOf(given[i], 0) * scale_;
                                }
                            }
                        }
                        // The single value of the frame is a placeholder, since the key's real
                        // data is the vertex array set next.
                        const float zero = 0;
                        timeline->setFrame(static_cast<int>(f), num(key, "time", 0), &zero);
                        timeline->setVertices(static_cast<int>(f), std::move(offsets));
                    }
                    // The curve describes progress from one key's vertices (0) to the next key's
                    // (1), so one channel serves for all vertices.
                    const float from = 0, to = 1;
                    for (size_t f = 0; f + 1 < sorted.size(); ++f) {
                        readCurve(*timeline, static_cast<int>(f), *sorted[f], timeline->time(static_cast<int>(f)),
                                  timeline->time(static_cast<int>(f + 1)), &from, &to, 1, 1, what);
                    }
                    out.push_back(std::move(timeline));
                }
            }
        }
    }

    // A key lists only the slots that move and by how many places; this expands it to a full
    // order. With slots 0 to 3 and slot 0 moved by 2, place 2 gets slot 0, the untouched slots 1,
    // 2 and 3 fill the free places, and the order is 1, 2, 0, 3.
    void readDrawOrder(const std::string& animation, const Record& keys, std::vector<std::unique_ptr<Timeline>>& out)
    {
        const std::vector<const Record*> sorted = sortedKeys(keys);
        if (sorted.empty()) {
            return;
        }
        const int slotCount = static_cast<int>(data_->slots.size());
        auto timeline = std::make_unique<DrawOrderTimeline>(static_cast<int>(sorted.size()));
        for (size_t f = 0; f < sorted.size(); ++f) {
            const Record& offsets = member(*sorted[f], "offsets");
            // Stays empty for a key without offsets, and is emptied again for a damaged one, so
            // each key still gets its frame.
            std::vector<int> order;
            if (offsets.is_array() && !offsets.empty()) {
                // -1 marks a place that is still free.
                order.assign(static_cast<size_t>(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                bool ok = true;
                for (const Record& o : offsets) {
                    const int slot = slotIndex(text(o, "slot"));
                    // Moved slots have to be listed in rising order. An unknown slot gives -1 and
                    // fails here as well, and the test guarantees that the loop below reaches
                    // slot.
                    if (slot < original) {
                        ok = false;
                        break;
                    }
                    while (original != slot) {
                        unchanged.push_back(original++);
                    }
                    const int64_t to = static_cast<int64_t>(original) + integer(o, "offset", 0);
                    // A move past either end, or onto a place already taken, damages the whole
                    // key.
                    if (to < 0 || to >= slotCount || order[static_cast<size_t>(to)] != -1) {
                        ok = false;
                        break;
                    }
                    order[static_cast<size_t>(to)] = original++;
                }
                while (ok && original < slotCount) {
                    unchanged.push_back(original++);
                }
                // Filling from the back while taking from the back of unchanged keeps the
                // untouched slots in their relative order.
                for (int i = slotCount - 1; ok && i >= 0; --i) {
                    if (order[static_cast<size_t>(i)] == -1) {
                        if (unchanged.empty()) {
                            ok = false;
                            break;
                        }
                        order[static_cast<size_t>(i)] = unchanged.back();
                        unchanged.pop_back();
                    }
                }
                if (!ok) {
                    warn("animation " + animation + ": a draw order key is damaged");
                    order.clear();
                }
            }
            timeline->setFrame(static_cast<int>(f), num(*sorted[f], "time", 0), std::move(order));
        }
        out.push_back(std::move(timeline));
    }

    // Unknown events are dropped before the timeline is created, because its size is fixed then
    // and has to match the keys that remain.
    void readEventKeys(const std::string& animation, const Record& keys, std::vector<std::unique_ptr<Timeline>>& out)
    {
        const std::vector<const Record*> sorted = sortedKeys(keys);
        std::vector<Event> events;
        for (const Record* key : sorted) {
            const std::string name = text(*key, "name");
            const EventData* data = eventNamed(name);
            if (data == nullptr) {
                warn("animation " + animation + ": event " + name + " is missing");
                continue;
            }
            Event e;
            e.data = data;
            e.time = num(*key, "time", 0);
            // What a key does not give itself is taken from the event's own data.
            e.intValue = integer(*key, "int", data->intValue);
            e.floatValue = num(*key, "float", data->floatValue);
            e.stringValue = text(*key, "string", data->stringValue);
            e.volume = num(*key, "volume", data->volume);
            e.balance = num(*key, "balance", data->balance);
            events.push_back(std::move(e));
        }
        if (events.empty()) {
            return;
        }
        auto timeline = std::make_unique<EventTimeline>(static_cast<int>(events.size()));
        for (size_t i = 0; i < events.size(); ++i) {
            timeline->setFrame(static_cast<int>(i), std::move(events[i]));
        }
        out.push_back(std::move(timeline));
    }

    void readAnimation(const std::string& name, const Record& map)
    {
        if (!map.is_object()) {
            warn("animation " + name + " is damaged");
            return;
        }
        // The first animation of a name is kept and a later one is passed over without a warning.
        if (!animationNames_.insert(name).second) {
            return;
        }
        std::vector<std::unique_ptr<Timeline>> timelines;
        readBoneTimelines(name, member(map, "bones"), timelines);
        readSlotTimelines(name, member(map, "slots"), timelines);
        const Record* deform = findField(map, "deform");
        // Only the oldest family knows deform timelines as "ffd", and only when "deform" is
        // absent.
        if (deform == nullptr && version_ == SkeletonVersion::Legacy3) {
            deform = findField(map, "ffd");
        }
        if (deform != nullptr) {
            readDeformTimelines(name, *deform, timelines);
        }
        const Record* drawOrder = findField(map, "drawOrder");
        if (drawOrder == nullptr) {
            // The lower-case spelling is tried in all formats.
            drawOrder = findField(map, "draworder");
        }
        if (drawOrder != nullptr) {
            readDrawOrder(name, *drawOrder, timelines);
        }
        readEventKeys(name, member(map, "events"), timelines);
        for (const char* kind : {"ik", "transform", "path", "physics"}) {
            if (findField(map, kind) != nullptr) {
                warn("animation " + name + ": " + kind + " constraint keys are ignored");
            }
        }
        // The animation lasts as long as its longest timeline, or 0 without any. It has to be
        // worked out before the timelines are moved away below.
        float duration = 0;
        for (const auto& t : timelines) {
            duration = std::max(duration, t->duration());
        }
        data_->animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
    }

    // Changes nothing and only reports. A setup attachment counts as present if any skin has it,
    // because the skin used at run time is not known here.
    void checkSetupAttachments()
    {
        for (const SlotData& slot : data_->slots) {
            if (slot.attachmentName.empty()) {
                continue;
            }
            bool found = false;
            for (const auto& skin : data_->skins) {
                found = found || skin->getAttachment(slot.index, slot.attachmentName) != nullptr;
            }
            if (!found) {
                warn("slot " + slot.name + ": attachment " + slot.attachmentName + " is in no skin");
            }
        }
    }

    // May be null, in which case attachments are built without regions.
    std::shared_ptr<const Atlas> atlas_;
    SkeletonVersion version_;
    // Applied to lengths and positions as they are read, so the finished data needs no further
    // scaling.
    float scale_;
    std::shared_ptr<SkeletonData> data_;
    std::vector<PendingLink> links_;
    std::unordered_map<std::string, int> boneIndex_;
    std::unordered_map<std::string, int> slotIndex_;
    // Not owned; the skins belong to data_->skins.
    std::unordered_map<std::string, Skin*> skins_;
    std::unordered_map<std::string, size_t> eventIndex_;
    std::unordered_set<std::string> animationNames_;
    size_t vertexCount_ = 0;
};

} // namespace

SkeletonJson::SkeletonJson(std::shared_ptr<const Atlas> atlas, SkeletonVersion version)
    : atlas_(std::move(atlas)), version_(version)
{
}

// Returns null when the text is no JSON object or a limit was passed. The warnings of the previous
// call are cleared first, so warnings_ always describes the latest one.
std::shared_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json, std::string_view source)
{
    warnings_.clear();
    // Kept alive in this scope for the whole read, since the reader works with references and
    // pointers into it.
    const std::optional<Record> root = parseRecord(json, source.empty() ? "skeleton" : source, true);
    if (!root || !root->is_object()) {
        warnings_.push_back("the text is no skeleton JSON");
        Warnings once;
        once.add(warnings_.back());
        once.print("skeleton", source);
        return nullptr;
    }
    // A scale that is infinite or not a number would spoil all positions, so 1 is used in its
    // place.
    Reader reader(atlas_, version_, std::isfinite(scale_) ? scale_ : 1.0f);
    auto data = reader.read(*root);
    if (!data) {
        // After a refusal only the reason is kept; warnings gathered up to that point would
        // describe data nobody receives.
        warnings_ = {reader.refusal};
        Warnings once;
        once.add(reader.refusal);
        once.print("skeleton", source);
        return nullptr;
    }
    reader.warnings.print("skeleton", source);
    warnings_ = reader.warnings.lines();
    // The data carries its own copy, which remains after this reader is used for another file.
    data->warnings = warnings_;
    return data;
}

} // namespace engine::spine
