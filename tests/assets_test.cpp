// The committed sounds and background are exactly what the generators under
// tools/ produce, and they load and behave as the game needs them to.
#include "sound_synth.h"
#include "starfield.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The committed assets, relative to the source root where the tests run.
const fs::path COMMITTED_ASSETS = "assets";

const char* const SOUND_PATHS[] = {
    "sounds/bullet_shoot.wav",
    "sounds/enemy_explosion.wav",
    "sounds/player_explosion.wav",
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh directory under the system's temporary directory, removed again
// when the test ends.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zarkovane-assets-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes an image and converts it to 8-bit RGBA, so that pictures saved in
// different pixel formats can be compared pixel by pixel.
SurfacePtr load_rgba(const fs::path& path) {
    SurfacePtr loaded(IMG_Load(path.string().c_str()));
    if (!loaded) {
        return nullptr;
    }
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

const std::uint8_t* pixel_at(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

double luma(const std::uint8_t* px) { return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]; }

// Samples of a 16-bit WAV as SDL decodes it.
struct DecodedWav {
    SDL_AudioSpec audio{};
    std::vector<std::int16_t> samples;
    bool ok = false;
    std::string error;
};

DecodedWav decode_wav(const fs::path& path) {
    DecodedWav result;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.string().c_str(), &result.audio, &buffer, &length) == nullptr) {
        result.error = SDL_GetError();
        return result;
    }
    result.ok = true;
    result.samples.resize(length / 2);
    for (std::size_t i = 0; i < result.samples.size(); ++i) {
        const auto lo = static_cast<unsigned>(buffer[2 * i]);
        const auto hi = static_cast<unsigned>(buffer[2 * i + 1]);
        result.samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    SDL_FreeWAV(buffer);
    return result;
}

double zero_crossings_per_second(const std::vector<std::int16_t>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return crossings * static_cast<double>(asset_tools::SOUND_SAMPLE_RATE) / samples.size();
}

}  // namespace

// ---------------------------------------------------------------- sounds ---

class SoundFileTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SoundFileTest, CommittedFileIsByteForByteWhatTheGeneratorWrites) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
    std::string error;
    ASSERT_TRUE(asset_tools::write_sound_effects(dir.path().string(), error)) << error;

    const std::vector<std::uint8_t> generated = read_file(dir.path() / GetParam());
    const std::vector<std::uint8_t> committed = read_file(COMMITTED_ASSETS / GetParam());
    ASSERT_FALSE(generated.empty());
    ASSERT_EQ(committed.size(), generated.size())
        << GetParam() << " is stale: regenerate the assets";
    std::size_t first_difference = committed.size();
    for (std::size_t i = 0; i < committed.size(); ++i) {
        if (committed[i] != generated[i]) {
            first_difference = i;
            break;
        }
    }
    EXPECT_EQ(first_difference, committed.size())
        << GetParam() << " differs from the generator's output at byte " << first_difference;
}

TEST_P(SoundFileTest, LoadsAsAShortCleanSixteenBitEffect) {
    const DecodedWav wav = decode_wav(COMMITTED_ASSETS / GetParam());
    ASSERT_TRUE(wav.ok) << GetParam() << ": " << wav.error;
    EXPECT_EQ(wav.audio.format, AUDIO_S16LSB);
    EXPECT_EQ(wav.audio.freq, 44100);
    ASSERT_GE(wav.audio.channels, 1);
    ASSERT_LE(wav.audio.channels, 2);

    const double seconds =
        static_cast<double>(wav.samples.size()) / wav.audio.channels / wav.audio.freq;
    EXPECT_GE(seconds, 0.1) << GetParam();
    EXPECT_LE(seconds, 0.6) << GetParam();

    double energy = 0.0;
    int peak = 0;
    for (std::int16_t s : wav.samples) {
        energy += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    const double rms = std::sqrt(energy / wav.samples.size());
    EXPECT_GT(rms, 1000.0) << GetParam() << " is too quiet to hear in the game";
    EXPECT_LT(peak, 32767) << GetParam() << " clips";
    // It must fade out rather than stop on a click.
    EXPECT_LT(std::abs(static_cast<int>(wav.samples.back())), 100) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(AllEffects, SoundFileTest, ::testing::ValuesIn(SOUND_PATHS),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                             return fs::path(param_info.param).stem().string();
                         });

TEST(SoundEffectsTest, ThreeDifferentSoundsFromShortShotToLongLowExplosion) {
    const std::vector<asset_tools::SoundEffect> effects = asset_tools::all_sound_effects();
    ASSERT_EQ(effects.size(), 3u);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i].relative_path, SOUND_PATHS[i]);
        for (std::size_t j = i + 1; j < effects.size(); ++j) {
            EXPECT_NE(effects[i].samples, effects[j].samples)
                << effects[i].relative_path << " and " << effects[j].relative_path;
        }
    }
    const auto& shot = effects[0].samples;
    const auto& enemy = effects[1].samples;
    const auto& player = effects[2].samples;
    EXPECT_LT(shot.size(), enemy.size());
    EXPECT_LT(enemy.size(), player.size());
    // The player's explosion is the heavier one: far less high-frequency content.
    EXPECT_LT(zero_crossings_per_second(player), 0.5 * zero_crossings_per_second(enemy));
}

TEST(WavEncodingTest, HeaderAndSamplesAreLittleEndianPcm) {
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
    const std::vector<std::uint8_t> expected = {
        'R', 'I', 'F', 'F', 48, 0, 0, 0,  // 36 + 12 data bytes
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16, 0, 0, 0,                      // format block size
        1, 0,                             // PCM
        2, 0,                             // channels
        0x22, 0x56, 0, 0,                 // 22050 Hz
        0x88, 0x58, 0x01, 0,              // 88200 bytes per second
        4, 0,                             // bytes per frame
        16, 0,                            // bits per sample
        'd', 'a', 't', 'a', 12, 0, 0, 0,
        0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12,
    };
    EXPECT_EQ(asset_tools::encode_wav(samples, 2, 22050), expected);
}

// ------------------------------------------------------------ background ---

TEST(StarfieldFileTest, CommittedPictureHasTheGeneratorsPixels) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
    std::string error;
    ASSERT_TRUE(asset_tools::write_starfield(dir.path().string(), error)) << error;

    const SurfacePtr generated = load_rgba(dir.path() / asset_tools::STARFIELD_RELATIVE_PATH);
    ASSERT_TRUE(generated) << SDL_GetError();
    const SurfacePtr committed = load_rgba(COMMITTED_ASSETS / asset_tools::STARFIELD_RELATIVE_PATH);
    ASSERT_TRUE(committed) << SDL_GetError();
    ASSERT_EQ(committed->w, generated->w);
    ASSERT_EQ(committed->h, generated->h);

    long differing = 0;
    int first_x = -1;
    int first_y = -1;
    for (int y = 0; y < committed->h; ++y) {
        for (int x = 0; x < committed->w; ++x) {
            if (std::memcmp(pixel_at(committed.get(), x, y), pixel_at(generated.get(), x, y), 4) != 0) {
                if (differing++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first at (" << first_x << ", " << first_y
                            << "): regenerate the assets";
}

TEST(StarfieldFileTest, CommittedPictureIsADarkSkyWithStars) {
    const SurfacePtr sky = load_rgba(COMMITTED_ASSETS / asset_tools::STARFIELD_RELATIVE_PATH);
    ASSERT_TRUE(sky) << SDL_GetError();
    ASSERT_EQ(sky->w, 800);
    ASSERT_EQ(sky->h, 600);

    double total = 0.0;
    int stars = 0;          // clearly visible points of light
    int tinted_stars = 0;   // bright and clearly coloured
    int bright_sky = 0;     // pixels light enough to hurt white text
    int see_through = 0;
    for (int y = 0; y < sky->h; ++y) {
        for (int x = 0; x < sky->w; ++x) {
            const std::uint8_t* px = pixel_at(sky.get(), x, y);
            const double l = luma(px);
            total += l;
            stars += l > 120.0 ? 1 : 0;
            bright_sky += l > 60.0 ? 1 : 0;
            const int hi = std::max({px[0], px[1], px[2]});
            const int lo = std::min({px[0], px[1], px[2]});
            tinted_stars += (hi > 150 && hi - lo > 50) ? 1 : 0;
            see_through += px[3] != 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(see_through, 0) << "the background must be opaque";
    const double mean = total / (sky->w * sky->h);
    EXPECT_LT(mean, 20.0) << "the sky must stay dark behind the text and sprites";
    EXPECT_GT(mean, 2.0) << "not a plain black picture";
    EXPECT_GE(stars, 200);
    EXPECT_GE(tinted_stars, 5);
    EXPECT_LT(bright_sky, sky->w * sky->h / 100) << "too much of the sky is bright";
}
