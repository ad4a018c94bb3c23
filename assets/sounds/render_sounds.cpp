// Writes the application's own sounds as 16-bit mono WAV files under assets/sounds. Run
// assets/sounds/render.sh after a change; the written files are committed, so the build itself
// never runs this. WAV needs no decoder beyond what every audio back end has.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

struct Note {
    double frequency;
    double seconds;
};

// Notes one after the other, each with a soft attack and an exponential fade (a small chime).
std::vector<int16_t> chime(const std::vector<Note>& notes)
{
    std::vector<int16_t> samples;
    for (const Note& note : notes) {
        const int count = int(note.seconds * kRate);
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / kRate;
            const double attack = std::min(1.0, t / 0.005);
            const double fade = std::exp(-5.0 * t / note.seconds);
            const double wave = std::sin(2 * std::numbers::pi * note.frequency * t)
                              + 0.3 * std::sin(2 * std::numbers::pi * 2 * note.frequency * t);
            samples.push_back(int16_t(0.45 * 32767 * attack * fade * wave / 1.3));
        }
    }
    return samples;
}

void put32(std::FILE* file, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        std::fputc(int((value >> (8 * i)) & 0xFF), file);
}

void put16(std::FILE* file, uint16_t value)
{
    std::fputc(value & 0xFF, file);
    std::fputc(value >> 8, file);
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const uint32_t bytes = uint32_t(samples.size() * 2);
    std::fputs("RIFF", file);
    put32(file, 36 + bytes);
    std::fputs("WAVEfmt ", file);
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 1); // mono
    put32(file, kRate);
    put32(file, kRate * 2);
    put16(file, 2);
    put16(file, 16);
    std::fputs("data", file);
    put32(file, bytes);
    for (int16_t sample : samples)
        put16(file, uint16_t(sample));
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "assets/sounds";
    // A rising two-note chime: a new request to look at.
    if (!writeWav(folder + "/request_sound.wav", chime({{880.0, 0.18}, {1318.5, 0.32}}))) {
        std::fprintf(stderr, "cannot write %s/request_sound.wav\n", folder.c_str());
        return 1;
    }
    // One short low note: a scanned code that matches nothing.
    if (!writeWav(folder + "/beep.wav", chime({{440.0, 0.15}}))) {
        std::fprintf(stderr, "cannot write %s/beep.wav\n", folder.c_str());
        return 1;
    }
    return 0;
}
