// Synthesises the game's sound effects (WAV) and music (MP3) and writes the
// jukebox playlist. Deterministic: the same build gives the same files.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Each sound is computed sample by sample into a float vector and handed to Write, which stores it
// through libsndfile. Effect supplies the loop, the fades and the limit for the mono effects, with
// the sound itself passed in as a function; Music has its own loop for the stereo tunes. Noise
// comes from a generator with a fixed start, so the order in which effects draw from it is part of
// the result. main carries on after a failed file and reports it in the exit code.
constexpr double Pi = 3.14159265358979323846;
constexpr int EffectRate = 22050;
constexpr int MusicRate = 44100;

// Our own noise source, so the output does not depend on the C library.
struct SNoise
{
    std::uint32_t state = 0x1234567u;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        // The low 8 bits are dropped and the other 24 map to -1 up to, but not including, 1: a
        // shifted value of 2^23 gives exactly 0.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
};

bool Write(const std::string& path, int format, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
    {
        std::fprintf(stderr, "generate_sounds: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    sf_close(f);
    if (!ok)
        std::fprintf(stderr, "generate_sounds: short write to %s\n", path.c_str());
    return ok;
}

// Calls fn once per sample in time order, which functions that keep state, such as a noise source,
// depend on. t is in seconds and u runs from 0 towards 1; half a second gives 11025 samples.
std::vector<float> Effect(double seconds, const std::function<double(double t, double u)>& fn)
{
    const int n = static_cast<int>(seconds * EffectRate);
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / EffectRate;
        // A short fade at both ends keeps the edges free of clicks.
        const double edge = std::min({1.0, t / 0.004, (seconds - t) / 0.01});
        out[static_cast<size_t>(i)] = static_cast<float>(std::clamp(fn(t, t / seconds) * edge, -1.0, 1.0));
    }
    return out;
}

// Engine hum: a few harmonics of a slightly wobbling fundamental.
std::vector<float> Engine(double fundamental, double seconds)
{
    // A fresh generator per call, so an engine sound does not change with the effects made before
    // it.
    SNoise noise;
    return Effect(seconds, [&](double t, double) {
        const double f = fundamental * (1.0 + 0.02 * std::sin(2 * Pi * 7 * t));
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2 * Pi * f * h * t) / h;
        // The harmonics' weights add up to 2.45, so the peak stays below 0.35 * 2.45 + 0.05, about
        // 0.91, and is not clipped.
        return 0.35 * v + 0.05 * noise.Next();
    });
}

// A tune: a bass line and a melody over a chord cycle, in stereo.
std::vector<float> Music(double seconds, double tempo, const std::vector<int>& melody, int root, double pan)
{
    const int n = static_cast<int>(seconds * MusicRate);
    std::vector<float> out(static_cast<size_t>(n) * 2);
    const double beat = 60.0 / tempo;
    auto midi = [](int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); };
    const int chords[4] = {0, 5, 7, 3};
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / MusicRate;
        const int b = static_cast<int>(t / beat);
        const double inBeat = t - b * beat;
        // The chord moves every four beats and the cycle repeats after 16; at tempo 128 a beat
        // lasts 0.46875 s, so the cycle takes 7.5 s.
        const int chord = chords[(b / 4) % 4];
        const double bassF = midi(root - 12 + chord);
        const double bass = 0.3 * std::sin(2 * Pi * bassF * t) * std::exp(-2.0 * inBeat);
        // melody holds semitone offsets, one per beat, that shift with the chord. It must not be
        // empty, as its size is the divisor.
        const int note = melody[static_cast<size_t>(b) % melody.size()] + root + chord;
        const double mf = midi(note);
        const double lead = 0.22 * (std::sin(2 * Pi * mf * t) + 0.3 * std::sin(4 * Pi * mf * t)) *
                            std::exp(-3.0 * inBeat);
        const double fade = std::min({1.0, t / 0.5, (seconds - t) / 1.0});
        // The bass is equal in both channels; pan, from 0 to 1, moves only the lead, so 0.6 puts
        // 40% left and 60% right.
        out[static_cast<size_t>(i) * 2] = static_cast<float>((bass + lead * (1.0 - pan)) * fade);
        out[static_cast<size_t>(i) * 2 + 1] = static_cast<float>((bass + lead * pan) * fade);
    }
    return out;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: generate_sounds <runtime dir>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path sfx = root / "data" / "sfx";
    std::filesystem::create_directories(sfx / "music");
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

    // The &= below evaluates its right side even when ok is already false, so one failure does not
    // keep the other files from being tried.
    bool ok = true;
    SNoise noise;
    ok &= Write((sfx / "shot.wav").string(), wav, EffectRate, 1, Effect(0.18, [&](double t, double u) {
                    return 0.8 * noise.Next() * std::exp(-18.0 * u) + 0.4 * std::sin(2 * Pi * 180 * t) * (1 - u);
                }));
    // Carried from sample to sample: each step closes a quarter of the gap to the noise, so 0.8
    // twice in a row gives 0.2, then 0.35.
    double low = 0.0;
    ok &= Write((sfx / "shotgun.wav").string(), wav, EffectRate, 1, Effect(0.45, [&](double, double u) {
                    low += 0.25 * (noise.Next() - low); // a darker, heavier burst
                    return 2.2 * low * std::exp(-7.0 * u);
                }));
    ok &= Write((sfx / "boing.wav").string(), wav, EffectRate, 1, Effect(0.5, [](double t, double u) {
                    const double f = 220.0 + 260.0 * std::exp(-6.0 * u);
                    return 0.7 * std::sin(2 * Pi * f * t) * std::exp(-4.0 * u);
                }));
    // The console's beep: a few milliseconds of a falling tone.
    ok &= Write((sfx / "click.wav").string(), wav, EffectRate, 1, Effect(0.03, [](double t, double u) {
                    return 0.5 * std::sin(2 * Pi * (1800.0 - 900.0 * u) * t) * (1 - u);
                }));
    ok &= Write((sfx / "engine_idle.wav").string(), wav, EffectRate, 1, Engine(48.0, 0.6));
    ok &= Write((sfx / "engine_fast.wav").string(), wav, EffectRate, 1, Engine(110.0, 0.4));

    ok &= Write((sfx / "bgmusic.mp3").string(), mp3, MusicRate, 2, Music(24.0, 128, {0, 4, 7, 12, 7, 4, 2, 4}, 57, 0.6));
    ok &= Write((sfx / "music" / "track1.mp3").string(), mp3, MusicRate, 2, Music(12.0, 140, {0, 3, 7, 10, 12, 10, 7, 3}, 52, 0.3));
    ok &= Write((sfx / "music" / "track2.mp3").string(), mp3, MusicRate, 2, Music(12.0, 110, {7, 5, 4, 2, 0, 2, 4, 5}, 60, 0.7));
    ok &= Write((sfx / "music" / "track3.mp3").string(), mp3, MusicRate, 2, Music(10.0, 160, {0, 0, 7, 7, 9, 9, 7, 5}, 55, 0.5));

    // Extended M3U: the header line, then an information line and a path per
    // track. The paths are written the way the game's data names are.
    std::ofstream m3u(root / "playlist.m3u", std::ios::binary | std::ios::trunc);
    m3u << "#EXTM3U\n"
        << "#EXTINF:12,Paint Runner\nData\\SFX\\Music\\track1.mp3\n"
        << "#EXTINF:12,Slow Drift\nData\\SFX\\Music\\track2.mp3\n"
        << "#EXTINF:10,Turret Hop\nData\\SFX\\Music\\track3.mp3\n";
    // Flushing here lets a failed open or write count in the exit code. The lengths in the list
    // match the seconds passed to Music.
    ok &= static_cast<bool>(m3u.flush());
    return ok ? 0 : 1;
}
