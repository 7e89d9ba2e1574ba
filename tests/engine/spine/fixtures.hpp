#pragma once
// Small hand-written skeletons and atlases. The same skeleton is written once in each file version:
// a root, an arm with a non-uniform scale and a hand; a body quad (a red skin swaps it for a trimmed, rotated
// region), a weighted triangle on the arm, and a "walk" animation with a rotate key of each curve kind.

#include <engine/spine/atlas.hpp>
#include <engine/spine/skeleton_json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace fixtures {

inline const char* const kAtlasOld = R"(
ani.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 20, 10
  orig: 20, 10
  offset: 0, 0
  index: -1
body-red
  rotate: true
  xy: 20, 0
  size: 16, 8
  orig: 20, 10
  offset: 2, 1
  index: -1
arm
  rotate: false
  xy: 0, 32
  size: 32, 32
  orig: 32, 32
  offset: 0, 0
  index: -1
)";

inline const char* const kAtlasNew = R"(ani.png
	size: 64, 64
	filter: Linear, Linear
	pma: true
body
	bounds: 0, 0, 20, 10
body-red
	bounds: 20, 0, 16, 8
	offsets: 2, 1, 20, 10
	rotate: 90
arm
	bounds: 0, 32, 32, 32
)";

// Shared parts: bones, slots and the skins read the same in every version.
inline const char* const kBones = R"("bones": [
    { "name": "root" },
    { "name": "arm", "parent": "root", "x": 10, "rotation": 90, "scaleX": 2, "scaleY": 0.5 },
    { "name": "hand", "parent": "arm", "x": 5 }
  ],
  "slots": [
    { "name": "body", "bone": "root", "attachment": "body" },
    { "name": "arm", "bone": "arm", "attachment": "arm", "color": "ffffff80", "blend": "additive" }
  ],
  "events": { "step": { "int": 1, "string": "left" } },)";

inline const char* const kDefaultAttachments = R"({
      "body": { "body": { "width": 20, "height": 10 } },
      "arm": { "arm": { "type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "hull": 3,
                        "vertices": [1, 0, 1, 1, 1,  1, 2, 1, 2, 1,  2, 0, 0, 0, 0.5, 2, 0, 0, 0.5] } }
    })";

inline const char* const kRedAttachments =
    R"({ "body": { "body": { "path": "body-red", "width": 20, "height": 10 } } })";

// Older 3.x: skins as an object, curves as [cx1, cy1, cx2, cy2] normalised.
inline const std::string kLegacy = std::string(R"({
  "skeleton": { "spine": "3.6.53" },
  )") + kBones + R"(
  "skins": { "default": )" + kDefaultAttachments +
                                   R"(, "red": )" + kRedAttachments + R"( },
  "animations": {
    "walk": {
      "bones": {
        "arm": { "rotate": [
          { "time": 0, "angle": 0, "curve": [0.25, 0, 0.75, 1] },
          { "time": 1, "angle": 90, "curve": "stepped" },
          { "time": 2, "angle": 45 },
          { "time": 3, "angle": 0 } ] },
        "root": { "translate": [
          { "time": 0, "x": 0, "y": 0, "curve": [0.5, 0.1, 0.5, 0.9] },
          { "time": 2, "x": 10, "y": -4 } ] }
      },
      "slots": { "arm": { "color": [
        { "time": 0, "color": "ffffffff" },
        { "time": 3, "color": "00000000" } ] } },
      "events": [ { "time": 1.5, "name": "step" } ]
    },
    "idle": { "bones": { "hand": { "scale": [ { "time": 0, "x": 2, "y": 3 } ] } } }
  }
})";

// 3.8: skins as a list, curves as curve/c2/c3/c4 normalised.
inline const std::string kV38 = std::string(R"({
  "skeleton": { "spine": "3.8.99" },
  )") + kBones + R"(
  "skins": [ { "name": "default", "attachments": )" +
                                kDefaultAttachments + R"( }, { "name": "red", "attachments": )" + kRedAttachments +
                                R"( } ],
  "animations": {
    "walk": {
      "bones": {
        "arm": { "rotate": [
          { "curve": 0.25, "c3": 0.75 },
          { "time": 1, "angle": 90, "curve": "stepped" },
          { "time": 2, "angle": 45 },
          { "time": 3 } ] },
        "root": { "translate": [
          { "curve": 0.5, "c2": 0.1, "c3": 0.5, "c4": 0.9 },
          { "time": 2, "x": 10, "y": -4 } ] }
      },
      "slots": { "arm": { "color": [
        { "color": "ffffffff" },
        { "time": 3, "color": "00000000" } ] } },
      "events": [ { "time": 1.5, "name": "step" } ]
    },
    "idle": { "bones": { "hand": { "scale": [ { "x": 2, "y": 3 } ] } } }
  }
})";

// 4.0: rotate keys carry `value`, curves are absolute (4 numbers per value), colours use rgba.
inline const std::string kV40 = std::string(R"({
  "skeleton": { "spine": "4.0.64" },
  )") + kBones + R"(
  "skins": [ { "name": "default", "attachments": )" +
                                kDefaultAttachments + R"( }, { "name": "red", "attachments": )" + kRedAttachments +
                                R"( } ],
  "animations": {
    "walk": {
      "bones": {
        "arm": { "rotate": [
          { "curve": [0.25, 0, 0.75, 90] },
          { "time": 1, "value": 90, "curve": "stepped" },
          { "time": 2, "value": 45 },
          { "time": 3 } ] },
        "root": { "translate": [
          { "curve": [1, 1, 1, 9, 1, -0.4, 1, -3.6] },
          { "time": 2, "x": 10, "y": -4 } ] }
      },
      "slots": { "arm": { "rgba": [
        { "color": "ffffffff" },
        { "time": 3, "color": "00000000" } ] } },
      "events": [ { "time": 1.5, "name": "step" } ]
    },
    "idle": { "bones": { "hand": { "scale": [ { "x": 2, "y": 3 } ] } } }
  }
})";

inline std::shared_ptr<engine::spine::SkeletonData> read(const std::string& json,
                                                         engine::spine::SkeletonVersion version,
                                                         const char* atlasText = kAtlasNew, float scale = 1)
{
    auto atlas = engine::spine::Atlas::parse(atlasText);
    engine::spine::SkeletonJson reader(atlas, version);
    reader.setScale(scale);
    return reader.readSkeletonData(json, "fixture");
}

// A skeleton text of one version, for tables over the three.
struct VersionCase {
    const char* name;
    engine::spine::SkeletonVersion version;
    const std::string* json;
};

inline const VersionCase kVersions[] = {
    {"legacy", engine::spine::SkeletonVersion::Legacy3, &kLegacy},
    {"3.8", engine::spine::SkeletonVersion::V3_8, &kV38},
    {"4.0", engine::spine::SkeletonVersion::V4_0, &kV40},
};

} // namespace fixtures
