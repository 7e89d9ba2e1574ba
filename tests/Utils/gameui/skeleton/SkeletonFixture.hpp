#pragma once
// Small skeleton files of each runtime written into a resource folder of the test's own, and a fresh cache.

#include "Utils/gameui/SpineLoader.hpp"
#include "support/ScopedEnv.hpp"
#include "support/TestFolder.hpp"

#include <engine/cipher.hpp>
#include <engine/files.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace skeletonfixture {

// Page A holds the quads and the meshes, page B one quad.
inline const char* const kAtlas = R"(pageA.png
	size: 64, 64
a1
	bounds: 0, 0, 16, 16
a2
	bounds: 16, 0, 16, 16
m
	bounds: 0, 32, 32, 32

pageB.png
	size: 32, 32
b1
	bounds: 0, 0, 32, 32
)";

// Back to front: two quads and a four-corner mesh on page A ("swap" may show a six-corner mesh instead), then an
// empty slot that can show the page B quad at half alpha. "fade" lasts 1.4 s; "hop" lifts the root by 30 over 1 s.
inline std::string skeletonJson(const std::string& version)
{
    return R"({
  "skeleton": { "spine": ")" +
           version + R"(" },
  "bones": [ { "name": "root" }, { "name": "head", "parent": "root", "y": 50 } ],
  "slots": [
    { "name": "back", "bone": "root", "attachment": "a1" },
    { "name": "body", "bone": "root", "attachment": "a2" },
    { "name": "swap", "bone": "root", "attachment": "m4" },
    { "name": "top", "bone": "head" }
  ],
  "skins": [ { "name": "default", "attachments": {
    "back": { "a1": { "x": -20, "width": 16, "height": 16 } },
    "body": { "a2": { "x": 20, "width": 16, "height": 16 } },
    "swap": {
      "m4": { "type": "mesh", "path": "m", "width": 32, "height": 32, "hull": 4,
              "uvs": [ 0, 1, 1, 1, 1, 0, 0, 0 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
              "vertices": [ -16, -16, 16, -16, 16, 16, -16, 16 ] },
      "m6": { "type": "mesh", "path": "m", "width": 32, "height": 32, "hull": 6,
              "uvs": [ 0, 1, 0.5, 1, 1, 1, 1, 0, 0.5, 0, 0, 0 ],
              "triangles": [ 0, 1, 4, 4, 5, 0, 1, 2, 3, 3, 4, 1 ],
              "vertices": [ -16, -16, 0, -16, 16, -16, 16, 16, 0, 16, -16, 16 ] }
    },
    "top": { "b1": { "width": 32, "height": 32, "color": "ffffff80" } }
  } } ],
  "animations": {
    "fade": { "slots": { "body": { ")" +
           (version.rfind("4.", 0) == 0 ? "rgba" : "color") +
           R"(": [ { "time": 0, "color": "ffffffff" }, { "time": 1.4, "color": "ffffff00" } ] } } },
    "hop": { "bones": { "root": { "translate": [ { "time": 0, "y": 0 }, { "time": 1, "y": 30 } ] } } }
  }
})";
}

// The older 3.x layout of the same figure (skins as an object).
inline std::string legacyJson()
{
    return R"({
  "skeleton": { "spine": "3.6.53" },
  "bones": [ { "name": "root" }, { "name": "head", "parent": "root", "y": 50 } ],
  "slots": [
    { "name": "back", "bone": "root", "attachment": "a1" },
    { "name": "body", "bone": "root", "attachment": "a2" },
    { "name": "top", "bone": "head", "attachment": "b1" }
  ],
  "skins": { "default": {
    "back": { "a1": { "x": -20, "width": 16, "height": 16 } },
    "body": { "a2": { "x": 20, "width": 16, "height": 16 } },
    "top": { "b1": { "width": 32, "height": 32 } }
  } },
  "animations": {
    "fade": { "slots": { "body": { "color": [ { "time": 0, "color": "ffffffff" }, { "time": 1.4, "color": "ffffff00" } ] } } },
    "hop": { "bones": { "root": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 0, "y": 30 } ] } } }
  }
})";
}

// A resource folder of the test's own (VORLUNE_RES_DIR points at it) and an empty skeleton cache.
class SkeletonFiles : public testing::Test {
protected:
    void SetUp() override
    {
        res = testsupport::freshTestFolder() / "res";
        resEnv = std::make_unique<ScopedEnv>("VORLUNE_RES_DIR", res.c_str());
        gameui::skeletonDataCache().clear();
    }
    void TearDown() override { gameui::skeletonDataCache().clear(); }

    void write(const std::string& path, const std::string& text)
    {
        const auto full = res / path;
        std::filesystem::create_directories(full.parent_path());
        ASSERT_TRUE(engine::writeFileAtomic(full, text)) << full;
    }

    // "<folder>/<name>.atlas" and "<folder>/<name>.json" (enciphered unless clean), in the layout of the version.
    void writeSkeleton(const std::string& folder, const std::string& name, const std::string& version,
                       bool clean = false)
    {
        write(folder + name + ".atlas", kAtlas);
        const std::string json = version == "3.x" ? legacyJson() : skeletonJson(version == "4.0" ? "4.0.64" : "3.8.99");
        write(folder + name + ".json", clean ? json : engine::encryptToBase64(json));
    }

    static Record params(const std::string& folder, const std::string& name, const std::string& version)
    {
        Record p{{"fileName", folder}, {"atlasFile", name + ".atlas"}, {"jsonFile", name + ".json"}};
        if (version != "3.x") {
            p["spineVersion"] = version;
        }
        return p;
    }

    std::filesystem::path res;
    std::unique_ptr<ScopedEnv> resEnv;
};

} // namespace skeletonfixture
