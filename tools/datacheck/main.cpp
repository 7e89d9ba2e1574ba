// datacheck: checks the shipped data of a resource folder; exits 1 and lists every gap when there is one.
#include "datacheck/DataCheck.hpp"

#include <iostream>

// Reads the options as name and value pairs, runs one check and turns its report into lines on
// stdout and an exit code, with 2 kept for a wrong command line.
int main(int argc, char** argv)
{
    tools::DataCheckOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--res") {
            options.resDir = argv[i + 1];
        } else if (a == "--src") {
            options.sourceDir = argv[i + 1];
        } else if (a == "--plain-list") {
            options.plainFiles = tools::readPlainList(argv[i + 1]);
        } else {
            // An empty resDir marks the error, so an unknown option ends in the usage text even
            // after a good --res.
            options.resDir.clear();
            break;
        }
    }
    // An even argc means an option lacks its value: "--res DIR --src" gives 4, and the loop stops
    // before --src.
    if (options.resDir.empty() || argc % 2 == 0) {
        std::cerr << "usage: datacheck --res RESDIR [--src SRCDIR] [--plain-list FILE]\n";
        return 2;
    }
    options.shippedGame = true;
    const tools::DataCheckReport report = tools::runDataCheck(options);
    for (const std::string& line : report.problems) {
        std::cout << "datacheck: " << line << "\n";
    }
    std::cout << "datacheck: " << report.filesChecked << " files, " << report.problems.size() << " problems\n";
    return report.ok() ? 0 : 1;
}
