// packdata: puts one data file of content/ into the resource folder: enciphered with the game's own save code,
// or copied as it is for the few files the game reads plain. A JSON syntax error stops the build.
#include "common/ToolSupport.hpp"

#include "Utils/FileUtils.hpp"

#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    bool plain = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--plain") {
            plain = true;
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) {
        std::cerr << "usage: packdata [--plain] SOURCE.json OUTPUT\n";
        return 2;
    }
    const fs::path in = paths[0];
    const fs::path out = paths[1];
    try {
        const std::string text = tools::readText(in);
        const tools::Record record = tools::parseJsonText(text, in.string());
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        if (plain) {
            tools::writeIfChanged(out, text);
            return 0;
        }
        const engine::WriteResult written = writeObjectFile(out, record, false);
        if (!written) {
            throw tools::ToolError(written.error);
        }
    } catch (const std::exception& e) {
        std::cerr << "packdata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
