// Reading skeleton files far larger than any real one: a chain of bones at the reader's count limits, each with
// a slot and a rotate timeline, and a file of 200,000 bones that the count limit refuses. Both stay well under
// a second in the release build.
#include <engine/log.hpp>
#include <engine/spine/skeleton_json.hpp>

#include <benchmark/benchmark.h>

#include <string>

using namespace engine::spine;

namespace {

std::string boneChain(size_t bones, size_t slots)
{
    std::string json = R"({"bones": [{"name": "b0"})";
    for (size_t i = 1; i < bones; ++i) {
        json += R"(,{"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) + "\"}";
    }
    json += R"(], "slots": [)";
    std::string timelines;
    for (size_t i = 0; i < slots; ++i) {
        const std::string n = std::to_string(i);
        json += (i ? "," : "") + std::string(R"({"name": "s)") + n + R"(", "bone": "b)" + n + "\"}";
        timelines += (i ? "," : "") + std::string("\"b") + n + R"(": {"rotate": [{"time": 0, "angle": 1}]})";
    }
    return json + R"(], "animations": {"spin": {"bones": {)" + timelines + "}}}}";
}

void readEach(benchmark::State& bench, const std::string& json, bool expectRead)
{
    const engine::LogCapture quiet;
    size_t bones = 0;
    for (auto _ : bench) {
        SkeletonJson reader(nullptr, SkeletonVersion::V3_8);
        const auto data = reader.readSkeletonData(json, "bench.json");
        if ((data != nullptr) != expectRead) {
            bench.SkipWithError("unexpected outcome");
            return;
        }
        bones = data ? data->bones.size() : 0;
    }
    bench.counters["bones"] = static_cast<double>(bones);
    bench.counters["MB"] = static_cast<double>(json.size()) / 1e6;
}

void BM_ReadSkeletonAtTheCountLimits(benchmark::State& bench)
{
    static const std::string json = boneChain(kMaxSkeletonBones, kMaxSkeletonSlots);
    readEach(bench, json, true);
}
BENCHMARK(BM_ReadSkeletonAtTheCountLimits)->Unit(benchmark::kMillisecond);

void BM_RefuseSkeletonOf200000Bones(benchmark::State& bench)
{
    static const std::string json = boneChain(200000, 1);
    readEach(bench, json, false);
}
BENCHMARK(BM_RefuseSkeletonOf200000Bones)->Unit(benchmark::kMillisecond);

} // namespace
