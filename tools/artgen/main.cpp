// artgen: draws the placeholder images and synthesises the sounds of assets/manifest.json into the resource
// folder. Only entries whose recipe, source or generator changed since the last run are made again.
#include "artgen/Manifest.hpp"
#include "artgen/Painter.hpp"
#include "artgen/Skeletons.hpp"
#include "artgen/Synth.hpp"

#include <engine/files.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using namespace tools;

namespace {

// Command-line settings. The manifest, output folder and stamp file must be given; parseOptions
// fills in the asset folder when it is left out.
struct Options {
    fs::path manifest;
    fs::path assets;
    fs::path out;
    fs::path stamps;
    unsigned jobs = 4;
};

void usage()
{
    std::cerr << "usage: artgen --manifest FILE --out RESDIR --stamps FILE [--assets DIR] [-j N]\n";
}

// Returns false on an unknown argument, on a flag that stands last without its value, or when a
// required path is absent; main then prints the usage and exits with 2.
bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--manifest" && hasValue) {
            o.manifest = argv[++i];
        } else if (a == "--assets" && hasValue) {
            o.assets = argv[++i];
        } else if (a == "--out" && hasValue) {
            o.out = argv[++i];
        } else if (a == "--stamps" && hasValue) {
            o.stamps = argv[++i];
        } else if (a == "-j" && hasValue) {
            // Text that is no number reads as 0 and is raised to 1, as is a negative count, so at
            // least one worker runs.
            o.jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        } else {
            return false;
        }
    }
    // Runs after the loop so that the flags may come in any order: with "--manifest a/m.json"
    // alone, the assets are looked for in "a".
    if (o.assets.empty()) {
        o.assets = o.manifest.parent_path();
    }
    return !o.manifest.empty() && !o.out.empty() && !o.stamps.empty();
}

// The generator's own fingerprint: a rebuilt artgen may draw differently, so its entries are checked again.
std::string generatorHash()
{
    const std::optional<std::string> self = engine::readFile("/proc/self/exe");
    // An unreadable executable gives a constant hash, so a rebuilt generator then goes unnoticed
    // and only changes to the entries count.
    return sha256Hex(self ? *self : std::string("artgen"));
}

// Covers the generator, the kind, the recipe and the content of the source file, so a change to
// any of them makes the entry stale. Throws ToolError when a named source cannot be read.
std::string entryHash(const ArtEntry& e, const std::string& generator)
{
    std::string text = generator + "\n" + std::to_string(static_cast<int>(e.kind)) + "\n" + e.recipe.dump();
    if (!e.source.empty()) {
        text += "\n" + readText(e.source);
    }
    return sha256Hex(text);
}

// Runs on several worker threads at once; failures leave as exceptions, which the worker catches.
// Where writeIfChanged is used, an output with the same bytes keeps its file time.
void makeEntry(const ArtEntry& e, const Options& o)
{
    switch (e.kind) {
    case ArtEntry::Kind::Image:
        for (size_t i = 0; i < e.outputs.size(); ++i) {
            // The first output is painted with 1 as the third argument and each later one with 2.
            writeIfChanged(o.out / e.outputs[i], paintImage(e.recipe, e.outputs[i], i == 0 ? 1 : 2, e.source));
        }
        break;
    case ArtEntry::Kind::Sound: {
        std::vector<fs::path> outs;
        for (const std::string& out : e.outputs) {
            outs.push_back(o.out / out);
        }
        makeSound(e.recipe, outs, o.stamps.parent_path() / "artgen-work");
        break;
    }
    case ArtEntry::Kind::File:
        writeIfChanged(o.out / e.outputs.front(), readText(e.source));
        break;
    case ArtEntry::Kind::Skeleton:
        makeSkeleton(e.recipe, o.out);
        break;
    case ArtEntry::Kind::Slices:
        for (const auto& [path, png] : paintSlices(e.recipe)) {
            writeIfChanged(o.out / path, png);
        }
        break;
    }
}

} // namespace

// Hashes the entries, makes the stale ones in parallel, then rewrites the stamps and removes
// outputs that no entry names any more. Exit status is 0 on success, 1 on a failure and 2 on bad
// arguments.
int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        usage();
        return 2;
    }
    std::vector<ArtEntry> entries;
    try {
        entries = readManifest(o.manifest, o.assets);
    } catch (const std::exception& e) {
        std::cerr << "artgen: " << o.manifest.string() << ": " << e.what() << "\n";
        return 1;
    }

    // A stamp file that is missing, malformed or not an object leaves this empty: entries with
    // outputs are then made again and no old output is removed.
    Record oldStamps = Record::object();
    if (const std::optional<std::string> text = engine::readFile(o.stamps)) {
        if (std::optional<Record> parsed = engine::parseRecord(*text, {}, true); parsed && parsed->is_object()) {
            oldStamps = std::move(*parsed);
        }
    }

    const std::string generator = generatorHash();
    std::vector<std::string> hashes(entries.size());
    std::vector<size_t> todo;
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            // Hashing finishes before any drawing, so one unreadable source ends the run with
            // outputs and stamps untouched.
            hashes[i] = entryHash(entries[i], generator);
        } catch (const std::exception& e) {
            std::cerr << "artgen: " << entries[i].where << ": " << e.what() << "\n";
            return 1;
        }
        // Fresh means that every output carries the current hash and still exists; deleting one
        // file of an entry remakes the whole entry.
        const bool fresh = std::all_of(entries[i].outputs.begin(), entries[i].outputs.end(), [&](const auto& out) {
            return engine::getString(oldStamps, out) == hashes[i] && fs::exists(o.out / out);
        });
        if (!fresh) {
            todo.push_back(i);
        }
    }

    std::vector<bool> failed(entries.size(), false);
    std::mutex lock;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // Each worker claims the next index atomically, so no entry is made twice. With three
        // stale entries the indexes 0, 1 and 2 are handed out, and a worker that draws 3 or more
        // stops.
        for (size_t k = next++; k < todo.size(); k = next++) {
            const ArtEntry& e = entries[todo[k]];
            try {
                makeEntry(e, o);
            } catch (const std::exception& ex) {
                // The lock keeps message lines whole and also guards `failed`: vector<bool> packs
                // its flags into shared words, so unlocked writes to different elements would
                // race.
                const std::lock_guard<std::mutex> guard(lock);
                std::cerr << "artgen: " << o.manifest.string() << ": " << e.where << " (" << e.outputs.front()
                          << "): " << ex.what() << "\n";
                failed[todo[k]] = true;
            }
        }
    };
    std::vector<std::thread> pool;
    // Four jobs and two stale entries give two threads; with nothing stale, one thread starts and
    // ends at once.
    const unsigned threads = std::min<unsigned>(o.jobs, static_cast<unsigned>(std::max<size_t>(todo.size(), 1)));
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    for (std::thread& t : pool) {
        // Every worker must be done before `failed` is read below without the lock.
        t.join();
    }

    Record stamps = Record::object();
    bool anyFailed = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        anyFailed = anyFailed || failed[i];
        for (const std::string& out : entries[i].outputs) {
            // A failed entry keeps no stamp, so the next run makes it again.
            stamps[out] = failed[i] ? std::string() : hashes[i];
        }
    }
    // Files of entries that left the manifest go too.
    for (const auto& [out, hash] : oldStamps.items()) {
        // Joining an absolute key would replace the output folder, and ".." could lead out of it,
        // so such keys are passed over. Outputs of failed entries are in `stamps` too, so their
        // older files stay.
        if (!stamps.contains(out) && out.find("..") == std::string::npos && !out.empty() && out.front() != '/') {
            std::error_code ec;
            fs::remove(o.out / out, ec);
        }
    }
    std::error_code ec;
    // An error here is ignored because the write that follows reports it.
    fs::create_directories(o.stamps.parent_path(), ec);
    // Written on every run: the build uses its time to know artgen has run.
    const engine::WriteResult written = engine::writeFileAtomic(o.stamps, stamps.dump(1));
    if (!written) {
        std::cerr << "artgen: " << written.error << "\n";
        return 1;
    }
    if (!todo.empty()) {
        std::cout << "artgen: made " << todo.size() << " of " << entries.size() << " entries\n";
    }
    // The stamps are already written, so after a failure the next run need not repeat the entries
    // that succeeded.
    return anyFailed ? 1 : 0;
}
