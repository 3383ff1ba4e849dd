// The game's three sound effects, synthesised from scratch.
//
// Everything here is plain arithmetic on doubles (no library sine or
// exponential, no clock, no system random source), so the same program writes
// the same bytes on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace asset_tools {

inline constexpr int SOUND_SAMPLE_RATE = 44100;
inline constexpr int SOUND_CHANNELS = 1;
inline constexpr int SOUND_BITS = 16;

// One generated effect: where it goes below the asset root and its samples.
struct SoundEffect {
    std::string relative_path;           // e.g. "sounds/bullet_shoot.wav"
    std::vector<std::int16_t> samples;   // mono, SOUND_SAMPLE_RATE per second
};

std::vector<std::int16_t> synth_bullet_shoot();
std::vector<std::int16_t> synth_enemy_explosion();
std::vector<std::int16_t> synth_player_explosion();

// The three effects, in the order the game loads them: shot, enemy explosion,
// player explosion.
std::vector<SoundEffect> all_sound_effects();

// A complete WAV file (RIFF header + 16-bit little-endian PCM data), built byte
// by byte so that it does not depend on the host's byte order or struct layout.
std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& samples, int channels,
                                     int sample_rate);

// Writes every effect under `asset_dir` (creating "sounds/" as needed). On a
// failure returns false and puts a one-line reason into `error`.
bool write_sound_effects(const std::string& asset_dir, std::string& error);

}  // namespace asset_tools
