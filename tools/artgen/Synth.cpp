/*
 * Makes placeholder sounds by running sox in two steps. synthArguments builds the command that
 * plays all tones of a recipe into one temporary WAV, and encodeArguments builds the command that
 * applies the whole-sound effects and encodes that WAV. makeSound runs the first once and the
 * second for each output, replacing a file only when its bytes differ. Bad recipe values surface
 * as ToolError while the arguments are being built, before the program in question starts.
 */
#include "artgen/Synth.hpp"

#include <engine/files.hpp>

#include <cmath>
#include <cstdio>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace tools {

namespace {

// A number as sox reads it, never in exponent form.
std::string num(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    return buf;
}

// Zero passes despite the name, so callers that need more, such as "dur" and "rate", test for it
// themselves. A missing field gives the fallback, which is not checked against `max`.
double positive(const Record& record, const char* key, double fallback, double max)
{
    const Record* value = engine::findField(record, key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_number() || value->get<double>() < 0 || value->get<double>() > max) {
        throw ToolError(std::string("\"") + key + "\" must be a number from 0 to " + num(max));
    }
    return value->get<double>();
}

const std::set<std::string>& waves()
{
    // synthArguments recognises the noises by "noise" in the name and gives them no frequency, so
    // a new noise type has to contain that word.
    static const std::set<std::string> all = {"sine",  "square",     "triangle",  "sawtooth",  "trapezium",
                                              "pluck", "whitenoise", "pinknoise", "brownnoise"};
    return all;
}

} // namespace

std::vector<std::string> synthArguments(const Record& recipe, const fs::path& wav)
{
    const int rate = static_cast<int>(positive(recipe, "rate", 44100, 48000));
    if (rate < 8000) {
        throw ToolError("\"rate\" must be at least 8000");
    }
    // -R makes sox use the same random numbers on each run, so noise comes out identical and
    // makeSound can compare bytes. -n stands for no input file; the options after it describe the
    // output: mono, 16 bits.
    std::vector<std::string> args = {"sox", "-R", "-V1", "-n", "-r",        std::to_string(rate),
                                     "-c",  "1",  "-b",  "16", wav.string()};
    const Record tones = engine::getArray(recipe, "tones");
    for (size_t i = 0; i < tones.size(); ++i) {
        const Record& tone = tones[i];
        if (!tone.is_object()) {
            throw ToolError("tones[" + std::to_string(i) + "] must be an object");
        }
        const std::string wave = engine::getString(tone, "wave", "sine");
        if (waves().count(wave) == 0) {
            throw ToolError("tones[" + std::to_string(i) + "]: unknown \"wave\" \"" + wave + "\"");
        }
        const double dur = positive(tone, "dur", 0.1, 600);
        if (dur <= 0) {
            throw ToolError("tones[" + std::to_string(i) + "]: \"dur\" must be above 0");
        }
        if (i > 0) {
            // Each tone is its own effects chain; sox plays the chains one after another.
            args.push_back(":");
        }
        args.insert(args.end(), {"synth", num(dur), wave});
        if (wave.find("noise") == std::string::npos) {
            const double from = positive(tone, "from", 440, 20000);
            // "to" falls back to "from", so leaving it out means a steady tone. A sweep is written
            // as a pair, 440 to 880 giving "440.0000:880.0000".
            const double to = positive(tone, "to", from, 20000);
            if (wave == "pluck" && to != from) {
                throw ToolError("tones[" + std::to_string(i) + "]: a \"pluck\" cannot sweep (no \"to\")");
            }
            args.push_back(to != from ? num(from) + ":" + num(to) : num(from));
        }
        // Short ramps at both ends prevent clicks where tones meet. They last 5 ms, or a quarter
        // of a tone shorter than 20 ms: one of 10 ms gets 2.5 ms each way, leaving half at full
        // level.
        const double fade = std::min(0.005, dur / 4);
        args.insert(args.end(), {"fade", "q", num(fade), num(dur), num(fade)});
        if (engine::hasField(tone, "gain")) {
            const double gain = engine::getNumber(tone, "gain");
            // The finiteness test is needed because NaN would slip through both comparisons.
            if (!std::isfinite(gain) || gain > 20 || gain < -60) {
                throw ToolError("tones[" + std::to_string(i) + "]: \"gain\" must be from -60 to 20 dB");
            }
            args.insert(args.end(), {"gain", num(gain)});
        }
    }
    return args;
}

std::vector<std::string> encodeArguments(const Record& recipe, const fs::path& wav, const fs::path& out,
                                         const std::string& type)
{
    // The type is passed explicitly because the output's temporary ".part" name doesn't reveal it.
    // Effects run in argument order: reverb and fade act on the repeated whole, and "norm" comes
    // last because the others change the peak.
    std::vector<std::string> args = {"sox", "-R", "-V1", wav.string(), "-t", type, out.string()};
    // Counts extra plays, so 2 gives three in all. A fraction is cut off.
    const int repeat = static_cast<int>(positive(recipe, "repeat", 0, 100));
    if (repeat > 0) {
        args.insert(args.end(), {"repeat", std::to_string(repeat)});
    }
    const double reverb = positive(recipe, "reverb", 0, 100);
    if (reverb > 0) {
        args.insert(args.end(), {"reverb", num(reverb)});
    }
    const Record* fade = engine::findField(recipe, "fade");
    if (fade != nullptr) {
        if (!fade->is_array() || fade->size() != 2 || !(*fade)[0].is_number() || !(*fade)[1].is_number()) {
            throw ToolError("\"fade\" must be [in, out] in seconds");
        }
        // The stop position "-0" means the end of the audio, so the fade-out lands there without
        // the length being known.
        args.insert(args.end(), {"fade", "t", num((*fade)[0].get<double>()), "-0", num((*fade)[1].get<double>())});
    }
    // Every sound ends at the same loudness, a little below full scale.
    args.insert(args.end(), {"norm", num(-1 - positive(recipe, "quieter", 0, 40))});
    return args;
}

void makeSound(const Record& recipe, const std::vector<fs::path>& outputs, const fs::path& workDir)
{
    std::error_code ec;
    fs::create_directories(workDir, ec);
    // Needs at least one output. Hashing the first path gives each sound its own WAV name, so
    // sounds can share a work folder.
    const fs::path wav = workDir / (sha256Hex(outputs.front().string()).substr(0, 16) + ".wav");
    if (runProgram(synthArguments(recipe, wav)) != 0) {
        throw ToolError("sox could not synthesise the tones");
    }
    for (const fs::path& out : outputs) {
        const std::string type = out.extension() == ".ogg" ? "ogg" : "mp3";
        fs::create_directories(out.parent_path(), ec);
        // Encoding goes to a neighbouring file that is renamed once complete, so a failed run
        // leaves the previous sound intact.
        const fs::path partial = out.string() + ".part";
        if (runProgram(encodeArguments(recipe, wav, partial, type)) != 0) {
            fs::remove(partial, ec);
            fs::remove(wav, ec);
            throw ToolError("sox could not write " + out.string());
        }
        // An unchanged sound keeps its file and its time, so nothing downstream rebuilds.
        const std::optional<std::string> fresh = engine::readFile(partial);
        const std::optional<std::string> old = engine::readFile(out);
        if (fresh && old && *fresh == *old) {
            fs::remove(partial, ec);
            continue;
        }
        fs::rename(partial, out, ec);
        if (ec) {
            fs::remove(wav, ec);
            throw ToolError(out.string() + ": " + ec.message());
        }
    }
    fs::remove(wav, ec);
}

} // namespace tools
