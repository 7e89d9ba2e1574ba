// savetool: looks into save and data files and makes new ones.
//   savetool show FILE      prints the record of an enciphered or plain file as indented JSON
//   savetool pack IN OUT    enciphers the JSON file IN into OUT, as the game saves it
#include "common/ToolSupport.hpp"

#include "Utils/FileUtils.hpp"

#include <engine/files.hpp>

#include <iostream>

namespace fs = std::filesystem;
using tools::Record;

namespace {

int usage()
{
    std::cerr << "usage: savetool show FILE\n"
                 "       savetool pack IN.json OUT\n";
    return 2;
}

int show(const fs::path& file)
{
    const std::string text = tools::readText(file);
    std::optional<Record> record = decodeObject(text, false);
    if (!record) {
        // A person may point the tool at a plain data file too.
        record = decodeObject(text, true);
    }
    if (!record) {
        throw tools::ToolError(file.string() +
                               ": neither a file enciphered under this build's pass phrase nor JSON text");
    }
    std::cout << engine::dumpRecord(*record, 2) << "\n";
    return 0;
}

int pack(const fs::path& in, const fs::path& out)
{
    const Record record = tools::readJsonFile(in);
    const engine::WriteResult written = writeObjectFile(out, record, false);
    if (!written) {
        throw tools::ToolError(written.error);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "show") {
            return show(args[1]);
        }
        if (args.size() == 3 && args[0] == "pack") {
            return pack(args[1], args[2]);
        }
    } catch (const std::exception& e) {
        std::cerr << "savetool: " << e.what() << "\n";
        return 1;
    }
    return usage();
}
