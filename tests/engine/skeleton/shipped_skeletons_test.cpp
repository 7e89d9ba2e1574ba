/*
 * Collects the atlases under the resource directory that have a JSON twin and takes each pair down
 * the whole loading path: parse the atlas, decipher the JSON, pick the format version, build
 * skeleton data, then pose a skeleton in a group. The path of a skeleton decides which animation
 * list it is held to. The versions met on the way are gathered and counted once the loop is over.
 */
#include <engine/cipher.hpp>
#include <engine/files.hpp>
#include <engine/record.hpp>
#include <engine/skeleton_group.hpp>
#include <engine/spine/skeleton_json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
namespace spine = engine::spine;

const std::vector<std::string> kUnitAnimations = {"idle",      "walk",    "walk2",   "death",  "damage",
                                                  "attack1",   "attack2", "defence", "repair", "heal",
                                                  "invisible", "scan",    "claw"};
const std::vector<std::string> kShipAnimations = {
    "flight_left",     "flight_right", "flight_straight", "idle",          "landing_gear_off",
    "landing_gear_on", "tap_angar",    "tap_engine",      "tap_generator", "tap_konverter",
    "tap_storage",     "tap_windows",  "top_bolids"};

// "3.8.99" -> "3.8": the family the game's version switch names.
spine::SkeletonVersion familyOf(const std::string& spine)
{
    // Looks for the second dot by starting just after the first: in "3.8.99" the dots are at 1 and
    // 3, so three characters are kept. With a single dot the search finds nothing and the whole
    // text is passed on.
    const size_t dot = spine.find('.', spine.find('.') + 1);
    return spine::versionFromName(spine.substr(0, dot));
}

// Every skeleton the game ships (an atlas beside an enciphered JSON of the same name) reads without a warning,
// draws all its attachments and holds the animations its kind of object plays.
TEST(ShippedSkeletons, ReadCleanlyInTheirVersionWithTheAnimationsTheGamePlays)
{
    const fs::path res = engine::resourceDir();
    std::vector<fs::path> atlases;
    std::error_code ec;
    // The error code overloads keep a missing directory from throwing; the loop then ends with an
    // empty list, which the assertion below reports.
    for (auto it = fs::recursive_directory_iterator(res / "GameResources", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() == ".atlas" && fs::exists(fs::path(it->path()).replace_extension(".json"))) {
            atlases.push_back(it->path());
        }
    }
    // Directory order is unspecified, so sorting keeps the order of failures the same from run to
    // run.
    std::sort(atlases.begin(), atlases.end());
    ASSERT_FALSE(atlases.empty()) << "no skeletons under " << res;

    std::set<spine::SkeletonVersion> versions;
    for (const fs::path& atlasPath : atlases) {
        const std::string name = fs::relative(atlasPath, res).generic_string();
        SCOPED_TRACE(name);
        auto atlas = spine::Atlas::parse(engine::readFile(atlasPath).value_or(""));
        // The message after << is evaluated only on failure, so front() is not reached for an
        // empty list.
        EXPECT_TRUE(atlas->warnings().empty()) << atlas->warnings().front();
        for (const auto& page : atlas->pages()) {
            EXPECT_TRUE(fs::exists(atlasPath.parent_path() / page->name)) << page->name;
        }
        const std::optional<std::string> plain =
            engine::decryptFromBase64(engine::readFile(fs::path(atlasPath).replace_extension(".json")).value_or(""));
        // A failed ASSERT leaves the whole test, so the skeletons after this one are not looked
        // at; a failed EXPECT lets the loop go on.
        ASSERT_TRUE(plain) << "the skeleton deciphers";
        const std::optional<engine::Record> json = engine::parseRecord(*plain);
        ASSERT_TRUE(json);
        // The reader needs its version when constructed, so the JSON is parsed once here just for
        // that field and the reader is then given the full text.
        const spine::SkeletonVersion version =
            familyOf(engine::getString(engine::getRecord(*json, "skeleton"), "spine"));
        versions.insert(version);
        spine::SkeletonJson reader(atlas, version);
        auto data = reader.readSkeletonData(*plain);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(reader.warnings().empty()) << reader.warnings().front();
        EXPECT_NE(data->findSlot("body"), -1) << "the slot enemies are tinted by";

        const std::vector<std::string>* expected = nullptr;
        // rfind with position 0 is a prefix test. Ships come first because their paths also begin
        // with "GameResources/units/" and would otherwise be held to the unit list.
        if (name.rfind("GameResources/units/ships/", 0) == 0) {
            expected = &kShipAnimations;
        } else if (name.rfind("GameResources/units/", 0) == 0 || name.rfind("GameResources/buildings/", 0) == 0) {
            expected = &kUnitAnimations;
        }
        if (expected != nullptr) {
            for (const std::string& animation : *expected) {
                EXPECT_NE(data->findAnimation(animation), nullptr) << animation;
            }
        }
        EXPECT_FALSE(data->animations.empty());

        auto skeleton = std::make_shared<spine::Skeleton>(std::shared_ptr<const spine::SkeletonData>(data));
        skeleton->updateWorldTransform();
        auto group = engine::newSkeletonGroup(nullptr, skeleton, "");
        // No animation has been applied, so this counts the slots filled in the setup pose; the
        // group must pose exactly that many.
        const auto shows = std::count_if(skeleton->slots().begin(), skeleton->slots().end(),
                                         [](const spine::Slot& slot) { return slot.attachment() != nullptr; });
        EXPECT_GT(shows, 0);
        EXPECT_EQ(group->pose().attachments().size(), static_cast<size_t>(shows));
        for (const spine::PosedAttachment& posed : group->pose().attachments()) {
            EXPECT_NE(posed.page, nullptr) << "slot " << posed.slot << " finds its region";
        }
    }
    // Every reader is exercised by what the game ships.
    EXPECT_EQ(versions.size(), 3u);
}

} // namespace
