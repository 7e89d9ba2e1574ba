// The layer table holds for the whole tree, and the checker finds each kind of forbidden include in a small
// fixture tree.
#include "layers/LayerTable.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using layers::LayerTable;

// A file that cannot be opened reads as empty text. That parses to an empty table without an
// error, and checkTree then reports every source file it finds as being in no layer.
std::string readText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one. After a failure the test goes on with an empty table.
LayerTable parsed(const std::string& text)
{
    std::string error;
    std::optional<LayerTable> table = LayerTable::parse(text, error);
    EXPECT_TRUE(table) << error;
    return table.value_or(LayerTable{});
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

TEST(Layers, TheRealTreeKeepsToTheTable)
{
    // The repository root comes from the environment; without the variable the test fails instead
    // of searching for it.
    const char* source = std::getenv("VORLUNE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path root(source);
    const LayerTable table = parsed(readText(root / "tests/layers/layers.txt"));
    // checkTree passes over folders that do not exist, so a wrong root could otherwise end with no
    // problems and a test that checked nothing.
    ASSERT_TRUE(fs::is_directory(root / "src/BusinessLayer"));
    const std::vector<std::string> problems = layers::checkTree(root, {"engine", "src", "tools"}, table);
    EXPECT_TRUE(problems.empty()) << "forbidden includes (see tests/layers/layers.txt):\n" << joined(problems);
}

// Gives each test an empty source tree of its own below the temporary folder. The process id in
// the name keeps test processes running side by side out of each other's files, and the removal in
// SetUp clears what an interrupted run with the same id may have left.
class LayersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("vorlune-layers-" + std::to_string(getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& path, const std::string& text)
    {
        // An ofstream does not create folders, so the parents come first. The stream below is a
        // temporary that closes at the end of its statement, so the text is on disk before
        // checkTree reads it.
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }

    fs::path root;
};

// Two layers are carved out of wider ones by a longer prefix: backend out of engine by a single
// header, and kit out of model by "src/Utils/ui", which has no slash at its end and so catches
// uiButton.hpp.
const char* const kTable = R"(
layer engine      engine/
layer backend     engine/include/engine/sdl_backend.hpp
layer objects     src/BusinessLayer/
layer model       src/GameModel/ src/Utils/
layer kit         src/Utils/ui src/Utils/gameui/
layer views       src/GameViews/
layer app         src/app/
external sdl      SDL SDL2/
allow objects:    engine
allow model:      objects engine
allow kit:        model objects engine
allow views:      kit model objects engine
allow app:        views kit model objects engine backend
allow backend:    engine sdl
area space:       GameViews.SpaceScene GameViews.Runner
area shop:        GameViews.Shop
)";

TEST_F(LayersFixture, EveryKindOfForbiddenIncludeIsNamedWithFileAndLine)
{
    write("engine/include/engine/record.hpp", "#pragma once\n");
    write("engine/include/engine/sdl_backend.hpp", "#include <SDL.h>\n");
    // Only the second line is a problem. The first stays within the layer, the third is a comment,
    // engine is allowed to objects, and <vector> is neither in the tree nor an external.
    write("src/BusinessLayer/Ship.cpp", "#include \"BusinessLayer/Ship.hpp\"\n"
                                        "#include \"GameModel/Model.hpp\"\n"
                                        "// #include \"GameModel/Model.hpp\" is only a comment\n"
                                        "#include <engine/record.hpp>\n"
                                        "#include <vector>\n");
    write("src/BusinessLayer/Ship.hpp", "#pragma once\n");
    write("src/GameModel/Model.hpp", "#pragma once\n#include \"Utils/uiButton.hpp\"\n");
    // The odd spacing is deliberate input for the include pattern, which accepts blanks on both
    // sides of the '#'.
    write("src/Utils/uiButton.hpp", "  #  include <SDL2/SDL_ttf.h>\n");
    // The first include resolves beside this file to src/Utils/uiButton.hpp, kit to kit, and
    // passes; the second reaches up into views.
    write("src/Utils/gameui/Panel.hpp", "#include \"../uiButton.hpp\"\n#include \"GameViews/Shop.hpp\"\n");
    write("src/GameViews/SpaceScene.hpp", "#pragma once\n");
    // The first two targets share the area space with this file, one through the listed module
    // itself and one through GameViews.Runner. Shop and Lonely are permitted by layer and fail on
    // the area; the backend header already fails on the layer.
    write("src/GameViews/SpaceScene/Galaxy.cpp", "#include \"GameViews/SpaceScene.hpp\"\n"
                                                 "#include \"GameViews/Runner/Camera.hpp\"\n"
                                                 "#include \"GameViews/Shop.hpp\"\n"
                                                 "#include \"GameViews/Lonely.hpp\"\n"
                                                 "#include <engine/sdl_backend.hpp>\n");
    write("src/GameViews/Runner/Camera.hpp", "#include \"Utils/gameui/Panel.hpp\"\n");
    write("src/GameViews/Shop.hpp", "#pragma once\n");
    // Passes although no area lists it: both files fall back to "module GameViews.Lonely".
    write("src/GameViews/Lonely.hpp", "#include \"GameViews/Lonely/Part.hpp\"\n");
    write("src/GameViews/Lonely/Part.hpp", "#pragma once\n");
    // The area rule is for includes from one screen to another, so app may include Shop; its layer
    // also lists backend.
    write("src/app/main.cpp", "#include <engine/sdl_backend.hpp>\n#include \"GameViews/Shop.hpp\"\n");
    write("src/Stray/Thing.cpp", "#pragma once\n");
    // Lies in no layer either, but its extension keeps it from being collected.
    write("src/notes.txt", "#include \"GameModel/Model.hpp\"\n");

    const std::vector<std::string> problems = layers::checkTree(root, {"engine", "src"}, parsed(kTable));
    const std::vector<std::string> expected = {
        "src/BusinessLayer/Ship.cpp:2: includes src/GameModel/Model.hpp (objects may not include model)",
        "src/GameModel/Model.hpp:2: includes src/Utils/uiButton.hpp (model may not include kit)",
        "src/GameViews/SpaceScene/Galaxy.cpp:3: includes src/GameViews/Shop.hpp (the screen area space may not "
        "include the area shop; shared pieces go to the kit)",
        "src/GameViews/SpaceScene/Galaxy.cpp:4: includes src/GameViews/Lonely.hpp (the screen area space may not "
        "include the area module GameViews.Lonely; shared pieces go to the kit)",
        "src/GameViews/SpaceScene/Galaxy.cpp:5: includes engine/include/engine/sdl_backend.hpp (views may not "
        "include backend)",
        "src/Stray/Thing.cpp: in no layer of the table",
        "src/Utils/gameui/Panel.hpp:2: includes src/GameViews/Shop.hpp (kit may not include views)",
        "src/Utils/uiButton.hpp:1: includes SDL2/SDL_ttf.h (kit may not use sdl)",
    };
    // Compares the whole list in order, by file and then by line, so a false alarm fails the test
    // just as a missed include does.
    EXPECT_EQ(problems, expected) << joined(problems);
}

TEST_F(LayersFixture, AModuleBelongsToTheAreaOfItsNearestListedParent)
{
    const LayerTable table = parsed(kTable);
    EXPECT_EQ(table.areaOf("GameViews.SpaceScene"), "space");
    EXPECT_EQ(table.areaOf("GameViews.SpaceScene.GalaxyView"), "space");
    EXPECT_EQ(table.areaOf("GameViews.Runner.runner"), "space");
    EXPECT_EQ(table.areaOf("GameViews.Shop.ShopDetailView"), "shop");
    // A module named like a listed one is not inside it.
    EXPECT_EQ(table.areaOf("GameViews.ShopSale"), "module GameViews.ShopSale");
    EXPECT_EQ(table.areaOf("GameViews.Lonely.Part"), "module GameViews.Lonely");
    EXPECT_EQ(layers::modulePathOf("src/GameViews/SpaceScene/GalaxyView.cpp"), "GameViews.SpaceScene.GalaxyView");
    // Only paths that begin with "src/" have a module; a src folder further down does not count.
    EXPECT_EQ(layers::modulePathOf("engine/src/scene.cpp"), "");
}

TEST(LayersTable, MistakesInTheTableAreNamedByLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"layer a x/\nallow a: b\n", "line 2: no layer b"},
        {"layer a x/\n\nallow b: a\n", "line 3: no layer b"},
        {"layer a\n", "line 1: layer needs a name and at least one prefix"},
        {"allow a b\n", "line 1: allow needs a name followed by ':'"},
        {"area one: GameViews.A\narea two: GameViews.A\n", "line 2: GameViews.A is in the areas one and two"},
        {"layers a x/\n", "line 1: unknown entry 'layers'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(LayerTable::parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
