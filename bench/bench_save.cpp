// Saving and loading one save file of about 50 KB, as the game does on every ship save.
#include "Utils/FileUtils.hpp"

#include <benchmark/benchmark.h>

namespace {

// Adds units with the keys 1000, 1001 and so on until their JSON text reaches 51,200 bytes. The
// ship around them comes on top, so the whole record is slightly larger.
Record fiftyKilobyteRecord()
{
    Record units = Record::object();
    for (int i = 0; units.dump().size() < 50 * 1024; ++i) {
        units[std::to_string(1000 + i)] = {{"typeId", i % 17},
                                           {"level", i % 5},
                                           {"name", "Unit " + std::to_string(i)},
                                           {"params", {{"health", 120.5}, {"damage", "10:20"}, {"dead", false}}},
                                           {"position", "3,2"}};
    }
    return {{"currentId", 1}, {"ships", {{"1", {{"units", units}}}}}};
}

// Each iteration loads the name it has just saved, so one file serves the whole run and is removed
// at the end.
void BM_SaveAndLoadObject(benchmark::State& state)
{
    const Record record = fiftyKilobyteRecord();
    for (auto _ : state) {
        saveObject({"BenchShips", record});
        std::optional<Record> loaded = loadObject({"BenchShips"});
        benchmark::DoNotOptimize(loaded);
    }
    // Counts the JSON text once per iteration, although it is both saved and loaded; the size of
    // the file on disk does not enter.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.dump().size()));
    removeFile("BenchShips");
}
BENCHMARK(BM_SaveAndLoadObject)->Unit(benchmark::kMillisecond);

// Hands the encoded form straight to the decoder, so no file is named here and none needs
// removing.
void BM_EncodeAndDecodeObject(benchmark::State& state)
{
    const Record record = fiftyKilobyteRecord();
    for (auto _ : state) {
        std::optional<Record> decoded = decodeObject(encodeObject(record));
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_EncodeAndDecodeObject)->Unit(benchmark::kMillisecond);

} // namespace
