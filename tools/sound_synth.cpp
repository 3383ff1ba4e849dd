#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "asset_file.h"
#include "xorshift.h"

namespace asset_tools {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double RATE = SOUND_SAMPLE_RATE;

int samples_for_ms(int ms) { return SOUND_SAMPLE_RATE * ms / 1000; }

// sin(2 * pi * phase), phase counted in cycles. Own polynomial instead of
// std::sin, whose last bit may differ between C libraries.
double sine_cycles(double phase) {
    double p = phase - std::floor(phase);  // [0, 1)
    if (p >= 0.5) {
        p -= 1.0;  // [-0.5, 0.5)
    }
    if (p > 0.25) {
        p = 0.5 - p;  // sin(pi - x) = sin(x)
    } else if (p < -0.25) {
        p = -0.5 - p;
    }
    const double x = 2.0 * PI * p;  // [-pi/2, pi/2]
    const double x2 = x * x;
    // Taylor series to x^11: error below 1e-7 on this interval.
    return x * (1.0 - x2 / 6.0 *
                          (1.0 - x2 / 20.0 *
                                     (1.0 - x2 / 42.0 *
                                                (1.0 - x2 / 72.0 * (1.0 - x2 / 110.0)))));
}

// Noise with a fixed seed per effect.
using NoiseSource = Xorshift;

double power(double base, int exponent) {
    double result = 1.0;
    for (int i = 0; i < exponent; ++i) {
        result *= base;
    }
    return result;
}

// Linear rise over `attack_s` seconds, then (1 - u)^shape down to silence at
// the end of the sound, u running from 0 to 1 over the whole length.
double envelope(double t, double length_s, double attack_s, int shape) {
    const double u = t / length_s;
    const double fall = power(1.0 - u, shape);
    return t < attack_s ? fall * (t / attack_s) : fall;
}

// Removes any slow offset from the mix (one-pole high-pass around 35 Hz), then
// scales the loudest sample to `peak` of full scale and rounds to 16 bits.
std::vector<std::int16_t> finish(const std::vector<double>& mix, double peak) {
    std::vector<double> clean(mix.size());
    double previous_in = 0.0;
    double previous_out = 0.0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        previous_out = mix[i] - previous_in + 0.995 * previous_out;
        previous_in = mix[i];
        clean[i] = previous_out;
    }

    double loudest = 0.0;
    for (double v : clean) {
        loudest = std::max(loudest, std::fabs(v));
    }
    const double scale = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;

    std::vector<std::int16_t> out(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        const double v = std::clamp(std::floor(clean[i] * scale + 0.5), -32768.0, 32767.0);
        out[i] = static_cast<std::int16_t>(v);
    }
    return out;
}

void push_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

void push_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    push_u16(out, v & 0xFFFFu);
    push_u16(out, (v >> 16) & 0xFFFFu);
}

void push_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(tag[i]));
    }
}

}  // namespace

// A laser "pew": the pitch jumps up for a few milliseconds, then falls fast
// from about 1.6 kHz to 250 Hz. Two slightly detuned voices with a few
// harmonics give it some body.
std::vector<std::int16_t> synth_bullet_shoot() {
    const int count = samples_for_ms(160);
    const double length = count / RATE;
    const double rise = 0.012;
    std::vector<double> mix(static_cast<std::size_t>(count));
    double phase_a = 0.0;
    double phase_b = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = i / RATE;
        double freq;
        if (t < rise) {
            freq = 900.0 + 700.0 * (t / rise);
        } else {
            const double u = (t - rise) / (length - rise);
            freq = 250.0 + 1350.0 * power(1.0 - u, 3);
        }
        phase_a += freq / RATE;
        phase_b += freq * 1.012 / RATE;
        const double voice_a = sine_cycles(phase_a) + 0.35 * sine_cycles(2.0 * phase_a) +
                               0.2 * sine_cycles(3.0 * phase_a);
        const double voice_b = sine_cycles(phase_b) + 0.25 * sine_cycles(2.0 * phase_b);
        mix[static_cast<std::size_t>(i)] =
            (voice_a + 0.6 * voice_b) * envelope(t, length, 0.003, 2);
    }
    return finish(mix, 0.55);
}

// A short burst: white noise through a low-pass filter whose cut-off closes
// as the sound dies away, over a quick low thump.
std::vector<std::int16_t> synth_enemy_explosion() {
    const int count = samples_for_ms(400);
    const double length = count / RATE;
    NoiseSource noise(0x5EED0001u);
    std::vector<double> mix(static_cast<std::size_t>(count));
    double stage1 = 0.0;
    double stage2 = 0.0;
    double thump_phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = i / RATE;
        const double u = t / length;
        const double openness = 0.04 + 0.5 * power(1.0 - u, 2);
        stage1 += openness * (noise.bipolar() - stage1);
        stage2 += openness * (stage1 - stage2);
        const double burst = (stage1 + stage2) * envelope(t, length, 0.002, 3);

        thump_phase += (50.0 + 110.0 * power(1.0 - u, 2)) / RATE;
        const double thump = 0.35 * sine_cycles(thump_phase) * power(1.0 - u, 5);

        mix[static_cast<std::size_t>(i)] = burst + thump;
    }
    return finish(mix, 0.7);
}

// The ship going up: a bright crack, then a long, dark, rolling rumble with
// crackling debris, over a deep falling boom.
std::vector<std::int16_t> synth_player_explosion() {
    const int count = samples_for_ms(580);
    const double length = count / RATE;
    NoiseSource noise(0x5EED0002u);
    NoiseSource debris(0x5EED0003u);
    std::vector<double> mix(static_cast<std::size_t>(count));
    double stage1 = 0.0;
    double stage2 = 0.0;
    double stage3 = 0.0;
    double boom_phase = 0.0;
    double crackle = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = i / RATE;
        const double u = t / length;
        const double white = noise.bipolar();

        // Rumble: three filter stages for a heavy, low noise.
        const double openness = 0.015 + 0.18 * power(1.0 - u, 2);
        stage1 += openness * (white - stage1);
        stage2 += openness * (stage1 - stage2);
        stage3 += openness * (stage2 - stage3);
        const double rumble = 2.2 * (stage2 + stage3) * envelope(t, length, 0.004, 2);

        // The first 40 ms: unfiltered noise for the initial crack, faded in
        // over one millisecond so that it does not pop.
        const double crack_in = std::min(1.0, t / 0.001);
        const double crack =
            t < 0.04 ? 0.25 * crack_in * white * power(1.0 - t / 0.04, 2) : 0.0;

        // Debris: sparse few-millisecond noise ticks that thin out over the
        // first two thirds.
        if (u < 0.66 && debris.unit() < 0.0015 * (1.0 - u / 0.66)) {
            crackle = 0.3 + 0.4 * debris.unit();
        }
        crackle *= 0.992;
        const double debris_click = 0.5 * crackle * white;

        boom_phase += (30.0 + 60.0 * power(1.0 - u, 2)) / RATE;
        const double boom = 0.5 * sine_cycles(boom_phase) * envelope(t, length, 0.003, 3);

        mix[static_cast<std::size_t>(i)] = rumble + crack + debris_click + boom;
    }
    return finish(mix, 0.85);
}

std::vector<SoundEffect> all_sound_effects() {
    return {
        {"sounds/bullet_shoot.wav", synth_bullet_shoot()},
        {"sounds/enemy_explosion.wav", synth_enemy_explosion()},
        {"sounds/player_explosion.wav", synth_player_explosion()},
    };
}

std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& samples, int channels,
                                     int sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto block_align = static_cast<std::uint32_t>(channels * SOUND_BITS / 8);
    const auto byte_rate = static_cast<std::uint32_t>(sample_rate) * block_align;

    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    push_tag(out, "RIFF");
    push_u32(out, 36 + data_bytes);  // everything after this field
    push_tag(out, "WAVE");
    push_tag(out, "fmt ");
    push_u32(out, 16);  // size of the PCM format block
    push_u16(out, 1);   // PCM
    push_u16(out, static_cast<std::uint32_t>(channels));
    push_u32(out, static_cast<std::uint32_t>(sample_rate));
    push_u32(out, byte_rate);
    push_u16(out, block_align);
    push_u16(out, SOUND_BITS);
    push_tag(out, "data");
    push_u32(out, data_bytes);
    for (std::int16_t s : samples) {
        push_u16(out, static_cast<std::uint16_t>(s));  // two's complement, low byte first
    }
    return out;
}

bool write_sound_effects(const std::string& asset_dir, std::string& error) {
    namespace fs = std::filesystem;
    for (const SoundEffect& effect : all_sound_effects()) {
        if (!write_file(fs::path(asset_dir) / effect.relative_path,
                        encode_wav(effect.samples, SOUND_CHANNELS, SOUND_SAMPLE_RATE), error)) {
            return false;
        }
    }
    return true;
}

}  // namespace asset_tools
