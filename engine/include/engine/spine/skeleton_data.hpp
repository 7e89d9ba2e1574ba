#pragma once
// The version-independent model of a skeleton file: bones, slots, skins with their attachments, events and
// animations. Every reader version fills the same model; skeletons and animation states share one instance.

#include <engine/spine/animation.hpp>
#include <engine/spine/atlas.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::spine {

class Skeleton;
class Slot;
class Bone;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

enum class BlendMode { Normal, Additive, Multiply, Screen };

// How a bone takes its parent's transform.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

// The file's version family, which decides how curves and a few keys are written.
enum class SkeletonVersion { Legacy3, V3_8, V4_0 };
// "3.8" and "4.0" name their families; anything else is the older 3.x format.
SkeletonVersion versionFromName(std::string_view name);

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
    // Active only while the skin lists the bone.
    bool skinRequired = false;
    Color color{0.61f, 0.61f, 0.61f, 1};
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    Color color;
    bool hasDark = false;
    Color dark{0, 0, 0, 1};
    std::string attachmentName;
    BlendMode blend = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1;
    float balance = 0;
};

enum class AttachmentType { Region, Mesh, Clipping };

class Attachment {
public:
    Attachment(AttachmentType type, std::string name) : type_(type), name_(std::move(name)) {}
    virtual ~Attachment() = default;
    AttachmentType type() const { return type_; }
    const std::string& name() const { return name_; }

private:
    AttachmentType type_;
    std::string name_;
};

// A quad of an atlas region placed relative to its slot's bone.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(AttachmentType::Region, std::move(name)) {}

    std::string path;
    const AtlasRegion* region = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
    Color color;
    // Corners in the bone's space and their page texture coordinates, in the order bottom-left, top-left,
    // top-right, bottom-right (x, y pairs).
    float offsets[8] = {};
    float uvs[8] = {};

    // Works out offsets and uvs from the placement and the region (trimming and rotation included).
    void updateRegion();
    // The four corners in world space, x, y pairs.
    void computeWorldVertices(const Bone& bone, float* out) const;
};

// Vertices bound to one bone (plain x, y pairs) or weighted over several bones.
class VertexAttachment : public Attachment {
public:
    using Attachment::Attachment;

    // Weighted: for each vertex the bone count, then that many bone indices. Empty when not weighted.
    std::vector<int> bones;
    // Unweighted: x, y per vertex. Weighted: x, y, weight per bone of each vertex.
    std::vector<float> vertices;
    int worldVerticesLength = 0;
    // The attachment whose deform keys move this one (itself, or a linked mesh's parent).
    const VertexAttachment* deformAttachment = this;

    int vertexCount() const { return worldVerticesLength / 2; }
    // Number of floats a deform of this attachment holds (one x, y per bind position).
    size_t deformLength() const { return bones.empty() ? vertices.size() : vertices.size() / 3 * 2; }
    // World x, y of every vertex; deform offsets (deformLength() floats) are added when given.
    void computeWorldVertices(const Skeleton& skeleton, const Slot& slot, float* out) const;
};

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(AttachmentType::Mesh, std::move(name)) {}

    std::string path;
    const AtlasRegion* region = nullptr;
    Color color;
    // Texture coordinates in 0..1 of the untrimmed image, and the same in page coordinates.
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<uint32_t> triangles;
    int hullLength = 0;
    float width = 0, height = 0;
    // Set for a linked mesh: the mesh whose geometry it shares.
    const MeshAttachment* parentMesh = nullptr;

    void updateRegion();
};

class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name) : VertexAttachment(AttachmentType::Clipping, std::move(name)) {}
    // Clipping lasts up to and including this slot; -1 clips to the end of the draw order.
    int endSlot = -1;
    Color color{0.2275f, 0.2275f, 0.8078f, 1};
};

class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void setAttachment(int slot, std::string_view name, std::shared_ptr<Attachment> attachment);
    const Attachment* getAttachment(int slot, std::string_view name) const;
    Attachment* findAttachment(int slot, std::string_view name);
    // Every (slot, name, attachment) of the skin.
    struct Entry {
        int slot;
        std::string name;
        std::shared_ptr<Attachment> attachment;
    };
    const std::vector<Entry>& entries() const { return entries_; }

    std::vector<int> bones;
    bool hasBone(int bone) const;

private:
    // Orders (slot, name) keys and finds them by a (slot, view of the name) without building a string.
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            return a.first != b.first ? a.first < b.first : std::string_view(a.second) < std::string_view(b.second);
        }
    };
    std::string name_;
    std::vector<Entry> entries_;
    // Where each (slot, name) sits in entries_.
    std::map<std::pair<int, std::string>, size_t, KeyLess> index_;
};

class SkeletonData {
public:
    std::string version;
    SkeletonVersion family = SkeletonVersion::Legacy3;
    std::string hash;
    float x = 0, y = 0, width = 0, height = 0;
    float fps = 30;
    std::string imagesPath, audioPath;

    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    const Skin* defaultSkin = nullptr;
    std::vector<EventData> events;
    std::vector<std::unique_ptr<Animation>> animations;
    // The atlas the attachments' regions live in.
    std::shared_ptr<const Atlas> atlas;
    // What the reader could not use, each once.
    std::vector<std::string> warnings;

    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const Skin* findSkin(std::string_view name) const;
    const EventData* findEvent(std::string_view name) const;
    const Animation* findAnimation(std::string_view name) const;
};

} // namespace engine::spine
