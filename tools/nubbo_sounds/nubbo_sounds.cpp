// Synthesises Nubbo's four sounds as 16-bit mono PCM WAV files.
//
//   nubbo_sounds <folder>
//
// Every note is built from a few sine partials under a soft attack and an
// exponential decay, and every file starts and ends in silence, so nothing
// clicks, and the alarm ("phone.wav") loops seamlessly. The output depends on
// nothing but this file: running it again writes the same sounds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 44100;
// Loudest sample of every file, a little under full scale: the program plays
// them at 0.22 (one-shots) and 0.5 (the alarm), so there is headroom to spare.
constexpr double peakLevel = 0.7;

using Samples = std::vector<double>;

Samples silence(int milliseconds)
{
    return Samples(std::size_t(std::lround(milliseconds * sampleRate / 1000.0)), 0.0);
}

struct Partial {
    double ratio;      // to the note's frequency
    double level;      // to the first partial
    double decayRate;  // how much faster than the note it fades
};

// A mallet-like tone: round and short-lived upper partials.
const std::vector<Partial> bell = {{1.0, 1.0, 1.0}, {2.0, 0.28, 1.8}, {3.0, 0.09, 2.6}, {4.02, 0.04, 3.5}};
// A softened square wave for the alarm: odd partials only, quickly rolled off.
const std::vector<Partial> chirp = {{1.0, 1.0, 1.0}, {3.0, 0.16, 1.0}, {5.0, 0.05, 1.0}};

struct Note {
    double start;       // seconds
    double length;      // seconds until the release has reached silence
    double frequency;   // Hz at the start
    double level;
    double decay;       // seconds for the first partial to fall by 1/e
    const std::vector<Partial>* timbre = &bell;
    double glideTo = 0;        // Hz at the end, 0 for a steady pitch
    double vibratoDepth = 0;   // share of the frequency
    double attack = 0.008;     // seconds
    double release = 0.04;     // seconds, at the end of `length`
};

void add(Samples& out, const Note& note)
{
    const auto first = std::size_t(std::lround(note.start * sampleRate));
    const auto count = std::size_t(std::lround(note.length * sampleRate));
    std::vector<double> phase(note.timbre->size(), 0.0);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = double(i) / sampleRate;
        const double along = t / note.length;
        double frequency = note.glideTo > 0 ? note.frequency * std::pow(note.glideTo / note.frequency, along)
                                            : note.frequency;
        frequency *= 1.0 + note.vibratoDepth * std::sin(2 * std::numbers::pi * 5.5 * t);

        double envelope = std::min(1.0, t / note.attack);
        const double untilEnd = note.length - t;
        if (untilEnd < note.release)
            envelope *= untilEnd / note.release;

        double value = 0;
        for (std::size_t p = 0; p < note.timbre->size(); ++p) {
            const Partial& partial = (*note.timbre)[p];
            phase[p] += 2 * std::numbers::pi * frequency * partial.ratio / sampleRate;
            value += partial.level * std::exp(-t * partial.decayRate / note.decay) * std::sin(phase[p]);
        }
        out[first + i] += note.level * envelope * value;
    }
}

// Scales to the common peak level and fades the last few milliseconds, so a
// tail that is still ringing ends in silence.
void finish(Samples& out)
{
    double peak = 0;
    for (double v : out)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? peakLevel / peak : 0;
    const auto fade = std::min<std::size_t>(out.size(), sampleRate / 100);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double v = out[i] * gain;
        const std::size_t fromEnd = out.size() - 1 - i;
        if (fromEnd < fade)
            v *= double(fromEnd) / double(fade);
        out[i] = v;
    }
}

// Lock engaged: a bright rising arpeggio that comes to rest on the octave.
Samples start()
{
    Samples out = silence(2233);
    const double c5 = 523.25, e5 = 659.26, g5 = 783.99, c6 = 1046.50;
    add(out, {.start = 0.00, .length = 0.60, .frequency = c5, .level = 0.55, .decay = 0.30});
    add(out, {.start = 0.13, .length = 0.60, .frequency = e5, .level = 0.50, .decay = 0.30});
    add(out, {.start = 0.26, .length = 0.70, .frequency = g5, .level = 0.48, .decay = 0.32});
    add(out, {.start = 0.42, .length = 1.80, .frequency = c6, .level = 0.50, .decay = 0.55, .vibratoDepth = 0.003});
    add(out, {.start = 0.42, .length = 1.80, .frequency = c5, .level = 0.30, .decay = 0.60});
    finish(out);
    return out;
}

// Something off the list: two quick notes, then a small rising "hm?".
Samples caught()
{
    Samples out = silence(1932);
    add(out, {.start = 0.00, .length = 0.35, .frequency = 659.26, .level = 0.55, .decay = 0.16});
    add(out, {.start = 0.20, .length = 0.40, .frequency = 523.25, .level = 0.55, .decay = 0.18});
    add(out, {.start = 0.55, .length = 1.30, .frequency = 392.00, .level = 0.60, .decay = 0.45, .glideTo = 587.33,
              .vibratoDepth = 0.004, .attack = 0.03, .release = 0.25});
    finish(out);
    return out;
}

// The phone is up: two groups of three chirps, alternating pitch. The file
// begins and ends in silence, so it loops without a seam.
Samples phone()
{
    Samples out = silence(1919);
    const double low = 880.0, high = 1174.66;
    for (double group : {0.02, 0.98}) {
        for (int i = 0; i < 3; ++i) {
            add(out, {.start = group + i * 0.16, .length = 0.11, .frequency = i % 2 == 0 ? low : high, .level = 0.5,
                      .decay = 0.5, .timbre = &chirp, .attack = 0.01, .release = 0.03});
        }
    }
    finish(out);
    return out;
}

// The clock ran out: a quick arpeggio, then a warm chord with a few sparkles.
Samples complete()
{
    Samples out = silence(3760);
    const double g4 = 392.00, c5 = 523.25, e5 = 659.26, g5 = 783.99, c6 = 1046.50;
    add(out, {.start = 0.00, .length = 0.40, .frequency = g4, .level = 0.45, .decay = 0.25});
    add(out, {.start = 0.12, .length = 0.40, .frequency = c5, .level = 0.45, .decay = 0.25});
    add(out, {.start = 0.24, .length = 0.40, .frequency = e5, .level = 0.45, .decay = 0.25});
    add(out, {.start = 0.36, .length = 0.50, .frequency = g5, .level = 0.45, .decay = 0.28});
    for (double f : {c5, e5, g5, c6}) {
        add(out, {.start = 0.62, .length = 3.05, .frequency = f, .level = 0.30, .decay = 1.10, .vibratoDepth = 0.004,
                  .attack = 0.02, .release = 0.6});
    }
    add(out, {.start = 0.85, .length = 0.80, .frequency = 2 * e5, .level = 0.16, .decay = 0.30});
    add(out, {.start = 1.00, .length = 0.80, .frequency = 2 * g5, .level = 0.14, .decay = 0.30});
    add(out, {.start = 1.15, .length = 1.20, .frequency = 2 * c6, .level = 0.12, .decay = 0.40});
    finish(out);
    return out;
}

void putLe(std::ofstream& file, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        file.put(char((value >> (8 * i)) & 0xFF));
}

bool writeWav(const std::filesystem::path& path, const Samples& samples)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    file.write("RIFF", 4);
    putLe(file, 36 + dataBytes, 4);
    file.write("WAVEfmt ", 8);
    putLe(file, 16, 4);              // format chunk size
    putLe(file, 1, 2);               // PCM
    putLe(file, 1, 2);               // mono
    putLe(file, sampleRate, 4);
    putLe(file, sampleRate * 2, 4);  // bytes per second
    putLe(file, 2, 2);               // bytes per frame
    putLe(file, 16, 2);              // bits per sample
    file.write("data", 4);
    putLe(file, dataBytes, 4);
    for (double v : samples) {
        const auto pcm = std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        putLe(file, std::uint16_t(pcm), 2);
    }
    return bool(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: nubbo_sounds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::pair<const char*, Samples> sounds[] = {
        {"start.wav", start()}, {"caught.wav", caught()}, {"phone.wav", phone()}, {"complete.wav", complete()}};
    for (const auto& [name, samples] : sounds) {
        if (!writeWav(folder / name, samples)) {
            std::fprintf(stderr, "could not write %s\n", (folder / name).string().c_str());
            return 1;
        }
    }
    return 0;
}
