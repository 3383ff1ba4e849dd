// The committed sounds, background and icons are exactly what the generators
// under tools/ produce, and they load and look as the game needs them to.
#include "icon.h"
#include "installer_pictures.h"
#include "sound_synth.h"
#include "starfield.h"
#include "windows_icon.h"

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
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The committed assets and icons, relative to the source root where the tests
// run.
const fs::path COMMITTED_ASSETS = "assets";
const fs::path COMMITTED_ICONS = "packaging/icons";
const fs::path COMMITTED_WEB_ICONS = "platform/web/icons";

// Relative to the assets directory and in the generator's order: the test of the three sounds
// compares entry i with effect i, and takes 0, 1 and 2 as the shot, the enemy's explosion and the
// player's.
const char* const SOUND_PATHS[] = {
    "sounds/bullet_shoot.wav",
    "sounds/enemy_explosion.wav",
    "sounds/player_explosion.wav",
};

// A file that cannot be opened gives an empty vector, not an error, so a caller that must tell a
// missing file from a matching one has to check for emptiness.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh directory under the system's temporary directory, removed again
// when the test ends.
class TempDir {
public:
    // mkdtemp() overwrites the six X's in place, hence the writable string. If it fails, path_
    // stays empty; each test asserts on that before it writes anything.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zarkovane-assets-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        if (!path_.empty()) {
            std::error_code ec;
            // The overload with an error code reports a failed removal there instead of throwing,
            // which would end the program from inside a destructor.
            fs::remove_all(path_, ec);
        }
    }
    // A copy would remove the directory while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Lets unique_ptr release surfaces through SDL, so a failed ASSERT, which returns from the test
// early, leaks none.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes an image and converts it to 8-bit RGBA, so that pictures saved in
// different pixel formats can be compared pixel by pixel.
SurfacePtr load_rgba(const fs::path& path) {
    // On failure the result is null and SDL's error text says why; the callers print it.
    SurfacePtr loaded(IMG_Load(path.string().c_str()));
    if (!loaded) {
        return nullptr;
    }
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine, which is
    // what lets the pixel tests read px[0] to px[3]. The conversion makes a new surface, and the
    // loaded one is freed on return.
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Only for surfaces with four bytes per pixel, and without a bounds check. Rows are stepped by
// pitch, which may exceed w * 4: with a pitch of 1024, pixel (3, 2) starts at byte 2 * 1024 + 3 *
// 4 = 2060.
const std::uint8_t* pixel_at(const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
}

// Two RGBA pictures of the same size with the same pixels; `name` says which.
void expect_same_pixels(const SDL_Surface* committed, const SDL_Surface* generated, const std::string& name) {
    // The loop below takes its bounds from the committed picture and reads both, so unequal sizes
    // must stop here. An ASSERT leaves only this helper; the calling test goes on with its next
    // statement.
    ASSERT_EQ(committed->w, generated->w) << name;
    ASSERT_EQ(committed->h, generated->h) << name;
    long differing = 0;
    int first_x = -1;
    int first_y = -1;
    for (int y = 0; y < committed->h; ++y) {
        for (int x = 0; x < committed->w; ++x) {
            if (std::memcmp(pixel_at(committed, x, y), pixel_at(generated, x, y), 4) != 0) {
                // The old count is 0 only at the first mismatch, so the coordinates kept are the
                // first in row order, while the count goes on over the whole picture.
                if (differing++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << name << ": first at (" << first_x << ", " << first_y
                            << "): regenerate the assets";
}

// Perceived brightness. The weights add up to 1, so the result stays within 0 to 255: full green
// alone gives 0.587 * 255, about 149.7, and full blue only about 29.
double luma(const std::uint8_t* px) { return 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]; }

// Samples of a 16-bit WAV as SDL decodes it.
struct DecodedWav {
    // When ok is false, samples is empty and error holds SDL's text. With two channels the samples
    // are interleaved, left and right in turn.
    SDL_AudioSpec audio{};
    std::vector<std::int16_t> samples;
    bool ok = false;
    std::string error;
};

// The bytes are taken as 16-bit little-endian without looking at the format; the test that uses
// the result checks the format itself.
DecodedWav decode_wav(const fs::path& path) {
    DecodedWav result;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.string().c_str(), &result.audio, &buffer, &length) == nullptr) {
        result.error = SDL_GetError();
        return result;
    }
    result.ok = true;
    // SDL gives the length in bytes, two for each sample.
    result.samples.resize(length / 2);
    for (std::size_t i = 0; i < result.samples.size(); ++i) {
        const auto lo = static_cast<unsigned>(buffer[2 * i]);
        const auto hi = static_cast<unsigned>(buffer[2 * i + 1]);
        // Built from single bytes, low one first, so the host's byte order does not matter. The
        // bytes 0x00 0x80 give 0x8000, which as a signed value is -32768.
        result.samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    SDL_FreeWAV(buffer);
    return result;
}

// A rough measure of pitch: the more high frequencies, the more sign changes. Zero counts as
// positive, so 5, -3, 0, -1 has three crossings. The samples are taken as one channel at the
// generator's rate, and there must be at least one, since their number is the divisor.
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
    // The generator writes the whole set on every run, though each instance of the test looks at
    // just one file of it.
    ASSERT_TRUE(asset_tools::write_sound_effects(dir.path().string(), error)) << error;

    const std::vector<std::uint8_t> generated = read_file(dir.path() / GetParam());
    const std::vector<std::uint8_t> committed = read_file(COMMITTED_ASSETS / GetParam());
    // Without this, two files that could not be read would both be empty and pass as equal.
    ASSERT_FALSE(generated.empty());
    ASSERT_EQ(committed.size(), generated.size())
        << GetParam() << " is stale: regenerate the assets";
    // The size stands for "no difference", as no index can reach it. The size check above makes it
    // valid to index both vectors in the loop.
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
    // The channel count divides the length below, so it must be at least 1 before going on.
    ASSERT_GE(wav.audio.channels, 1);
    ASSERT_LE(wav.audio.channels, 2);

    // The vector counts every channel's samples, so they are divided by the channels first: 17640
    // samples in stereo at 44100 Hz are 8820 frames, or 0.2 seconds.
    const double seconds =
        static_cast<double>(wav.samples.size()) / wav.audio.channels / wav.audio.freq;
    EXPECT_GE(seconds, 0.1) << GetParam();
    EXPECT_LE(seconds, 0.6) << GetParam();

    double energy = 0.0;
    int peak = 0;
    for (std::int16_t s : wav.samples) {
        energy += static_cast<double>(s) * s;
        // Widened to int first because the absolute value of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    // The root of the mean square reflects the loudness of the whole effect, where the peak could
    // come from a single sample.
    const double rms = std::sqrt(energy / wav.samples.size());
    EXPECT_GT(rms, 1000.0) << GetParam() << " is too quiet to hear in the game";
    // Both ends of the range fail: 32767 itself, and -32768, whose absolute value is 32768.
    EXPECT_LT(peak, 32767) << GetParam() << " clips";
    // It must fade out rather than stop on a click.
    EXPECT_LT(std::abs(static_cast<int>(wav.samples.back())), 100) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(AllEffects, SoundFileTest, ::testing::ValuesIn(SOUND_PATHS),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                             // The test is named after the file without directory or extension,
                             // such as bullet_shoot. GoogleTest allows only letters, digits and
                             // underscores here, so a new sound needs a file name that keeps to
                             // them.
                             return fs::path(param_info.param).stem().string();
                         });

TEST(SoundEffectsTest, ThreeDifferentSoundsFromShortShotToLongLowExplosion) {
    const std::vector<asset_tools::SoundEffect> effects = asset_tools::all_sound_effects();
    // An ASSERT, because the indexes into SOUND_PATHS and effects[2] below rely on there being
    // exactly three.
    ASSERT_EQ(effects.size(), 3u);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i].relative_path, SOUND_PATHS[i]);
        // Starting at i + 1 compares each pair once: 0 with 1, 0 with 2 and 1 with 2.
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
    // The extremes and -1 test the sign, and 0x1234 the byte order: it must come out as 0x34,
    // 0x12. Six samples make 12 data bytes, which as stereo is three frames.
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
    // The rates in the header follow from these arguments: 2 channels of 2 bytes make 4 bytes per
    // frame, and 22050 * 4 = 88200 bytes per second.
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
    // Decoded pixels are compared, not file bytes, so a picture encoded differently but looking
    // the same still passes.
    expect_same_pixels(committed.get(), generated.get(), asset_tools::STARFIELD_RELATIVE_PATH);
}

TEST(StarfieldFileTest, CommittedPictureIsADarkSkyWithStars) {
    const SurfacePtr sky = load_rgba(COMMITTED_ASSETS / asset_tools::STARFIELD_RELATIVE_PATH);
    ASSERT_TRUE(sky) << SDL_GetError();
    // Fixed numbers, not the generator's own constants, so a change of size there is noticed here.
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
            // Pixels are counted, not stars: one star covering four bright pixels adds four. Each
            // of them is also counted in bright_sky, whose limit is lower.
            stars += l > 120.0 ? 1 : 0;
            bright_sky += l > 60.0 ? 1 : 0;
            const int hi = std::max({px[0], px[1], px[2]});
            const int lo = std::min({px[0], px[1], px[2]});
            // The gap between the strongest and weakest channel tells colour from grey: (200, 180,
            // 140) has a gap of 60 and counts, (200, 190, 170) has 30 and does not.
            tinted_stars += (hi > 150 && hi - lo > 50) ? 1 : 0;
            see_through += px[3] != 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(see_through, 0) << "the background must be opaque";
    const double mean = total / (sky->w * sky->h);
    // The two bounds on the mean work together: the upper one keeps the sky dark, the lower one
    // catches an all-black picture.
    EXPECT_LT(mean, 20.0) << "the sky must stay dark behind the text and sprites";
    EXPECT_GT(mean, 2.0) << "not a plain black picture";
    EXPECT_GE(stars, 200);
    EXPECT_GE(tinted_stars, 5);
    // At 800 by 600 the limit is 4800 pixels, one in a hundred.
    EXPECT_LT(bright_sky, sky->w * sky->h / 100) << "too much of the sky is bright";
}

// ------------------------------------------------------------------ icon ---

namespace {

// Keeps the bytes as they are, line ends included; a file that cannot be read gives an empty
// string.
std::string read_text(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

// The connected groups (4-neighbourhood) of pixels inside `area` that pass
// `wanted`, each as its bounding box with the pixel count in w * h's place.
struct Blob {
    // The box is in the surface's coordinates, not relative to the searched area.
    SDL_Rect box;
    int pixels;
};

// Scans the area row by row and flood-fills from each wanted pixel not yet seen, so the groups
// come in the order of their topmost row, not from left to right. The area must lie within the
// surface, as it is not clipped. A group that reaches past the area is cut off at its edge.
template <typename Wanted>
std::vector<Blob> find_blobs(const SDL_Surface* s, const SDL_Rect& area, Wanted wanted) {
    // Sized for the whole surface, not the area, because index() works in surface coordinates.
    std::vector<char> seen(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h), 0);
    auto index = [&](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) + x; };
    auto inside = [&](int x, int y) {
        return x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
    };
    std::vector<Blob> blobs;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (seen[index(x, y)] || !wanted(pixel_at(s, x, y))) {
                continue;
            }
            Blob blob{{x, y, x, y}, 0};  // right and bottom edges kept in w and h until the end
            // An explicit stack instead of recursion, so a large group cannot exhaust the call
            // stack.
            std::vector<SDL_Point> open = {{x, y}};
            // Marked when pushed, not when popped: otherwise a pixel with several neighbours in
            // the group could be pushed, and counted, more than once.
            seen[index(x, y)] = 1;
            while (!open.empty()) {
                const SDL_Point p = open.back();
                open.pop_back();
                ++blob.pixels;
                blob.box = {std::min(blob.box.x, p.x), std::min(blob.box.y, p.y), std::max(blob.box.w, p.x),
                            std::max(blob.box.h, p.y)};
                for (const SDL_Point n : {SDL_Point{p.x + 1, p.y}, SDL_Point{p.x - 1, p.y},
                                          SDL_Point{p.x, p.y + 1}, SDL_Point{p.x, p.y - 1}}) {
                    // inside() must come first: it keeps a neighbour such as x = -1 from being
                    // used as an index or read as a pixel.
                    if (inside(n.x, n.y) && !seen[index(n.x, n.y)] && wanted(pixel_at(s, n.x, n.y))) {
                        seen[index(n.x, n.y)] = 1;
                        open.push_back(n);
                    }
                }
            }
            // Both edges are inclusive, hence the + 1: a group from column 10 to column 14 is 5
            // wide.
            blob.box.w = blob.box.w - blob.box.x + 1;
            blob.box.h = blob.box.h - blob.box.y + 1;
            blobs.push_back(blob);
        }
    }
    return blobs;
}

// Only full alpha counts, so the half-transparent pixels of a smoothed outline are left out.
bool opaque(const std::uint8_t* px) { return px[3] == 255; }
// The colour tests leave room for slight shifts but shut out blended edges: (0, 255, 0) passes,
// (0, 150, 0) does not. They expect RGBA bytes, as load_rgba() gives them.
bool ship_green(const std::uint8_t* px) { return opaque(px) && px[1] > 200 && px[0] < 80 && px[2] < 80; }
bool enemy_magenta(const std::uint8_t* px) { return opaque(px) && px[0] > 200 && px[2] > 200 && px[1] < 80; }
// The three channels together must stay under 20, so a dark blue such as (5, 5, 30) is not taken
// for black.
bool eye_black(const std::uint8_t* px) { return opaque(px) && px[0] + px[1] + px[2] < 20; }
bool shot_white(const std::uint8_t* px) { return opaque(px) && px[0] > 230 && px[1] > 230 && px[2] > 230; }

}  // namespace

TEST(IconFileTest, CommittedIconsAreWhatTheGeneratorWrites) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
    std::string error;
    ASSERT_TRUE(asset_tools::write_icons(dir.path().string(), error)) << error;

    for (const int size : asset_tools::ICON_SIZES) {
        const std::string relative = asset_tools::icon_png_relative_path(size);
        const SurfacePtr generated = load_rgba(dir.path() / relative);
        ASSERT_TRUE(generated) << relative << ": " << SDL_GetError();
        const SurfacePtr committed = load_rgba(COMMITTED_ICONS / relative);
        ASSERT_TRUE(committed) << relative << ": " << SDL_GetError();
        // The expected size comes from the list, so two pictures that agree with each other but
        // have the wrong size still fail.
        EXPECT_EQ(committed->w, size) << relative;
        EXPECT_EQ(committed->h, size) << relative;
        expect_same_pixels(committed.get(), generated.get(), relative);
    }
    // The SVG is compared as text, byte for byte, unlike the PNGs above, which are compared by
    // their pixels.
    const std::string svg = read_text(COMMITTED_ICONS / asset_tools::ICON_SVG_RELATIVE_PATH);
    EXPECT_EQ(svg, read_text(dir.path() / asset_tools::ICON_SVG_RELATIVE_PATH))
        << asset_tools::ICON_SVG_RELATIVE_PATH << " is stale: regenerate the assets";
}

// The window's icon, among the game's assets, is the same picture at its own
// size.
TEST(IconFileTest, CommittedWindowIconIsWhatTheGeneratorWrites) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
    std::string error;
    ASSERT_TRUE(asset_tools::write_window_icon(dir.path().string(), error)) << error;
    const SurfacePtr generated = load_rgba(dir.path() / asset_tools::WINDOW_ICON_RELATIVE_PATH);
    ASSERT_TRUE(generated) << SDL_GetError();
    const SurfacePtr committed = load_rgba(COMMITTED_ASSETS / asset_tools::WINDOW_ICON_RELATIVE_PATH);
    ASSERT_TRUE(committed) << asset_tools::WINDOW_ICON_RELATIVE_PATH << ": " << SDL_GetError();
    // The height is checked only against the generated picture, in expect_same_pixels().
    EXPECT_EQ(committed->w, asset_tools::WINDOW_ICON_SIZE);
    expect_same_pixels(committed.get(), generated.get(), asset_tools::WINDOW_ICON_RELATIVE_PATH);
}

// A desktop that draws the SVG must show the picture of the PNGs.
TEST(IconFileTest, ScalableIconDrawsThePictureOfThePngs) {
    const std::string svg = read_text(COMMITTED_ICONS / asset_tools::ICON_SVG_RELATIVE_PATH);
    // A missing file reads as an empty string and stops the test here.
    ASSERT_FALSE(svg.empty());
    // The stream reads straight from svg's memory, so that string must stay alive and unchanged
    // until the stream is closed.
    SDL_RWops* source = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    ASSERT_NE(source, nullptr) << SDL_GetError();
    const SurfacePtr loaded(IMG_LoadSizedSVG_RW(source, 256, 256));
    // Closed before the result is checked, so a failed load does not leave the stream open.
    SDL_RWclose(source);
    ASSERT_TRUE(loaded) << SDL_GetError();
    const SurfacePtr drawn(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    const SurfacePtr png = load_rgba(COMMITTED_ICONS / asset_tools::icon_png_relative_path(256));
    ASSERT_TRUE(drawn && png) << SDL_GetError();
    ASSERT_EQ(drawn->w, png->w);
    ASSERT_EQ(drawn->h, png->h);

    // Edges are smoothed a little differently; everywhere else they agree.
    double total_difference = 0.0;
    int far_off = 0;
    for (int y = 0; y < png->h; ++y) {
        for (int x = 0; x < png->w; ++x) {
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                // Each channel's difference goes into the total, but a pixel is far off at most
                // once, by its worst channel: differences of 10, 70, 0 and 0 add 80 to the total
                // and 1 to far_off.
                const int d = std::abs(pixel_at(drawn.get(), x, y)[c] - pixel_at(png.get(), x, y)[c]);
                total_difference += d;
                worst = std::max(worst, d);
            }
            far_off += worst > 64 ? 1 : 0;
        }
    }
    // The mean is taken over all channels, four per pixel; it catches a faint difference spread
    // over the whole picture, which far_off would miss.
    EXPECT_LT(total_difference / (png->w * png->h * 4), 2.0);
    // For 256 by 256 pixels the limit is 65536 / 200 = 327, which leaves room for the edges but
    // not for a figure out of place.
    EXPECT_LT(far_off, png->w * png->h / 200);
}

// The game's look: on a tile with round transparent corners, the green ship
// points up at a shot and, above it, a magenta enemy with two black eyes.
TEST(IconLookTest, GreenShipFiresUpAtAnEnemyWithTwoEyes) {
    const SurfacePtr icon = load_rgba(COMMITTED_ICONS / asset_tools::icon_png_relative_path(256));
    ASSERT_TRUE(icon) << SDL_GetError();
    const SDL_Rect whole = {0, 0, icon->w, icon->h};
    // The corners, and the centre of 128 used below, are written for the 256-pixel icon loaded
    // above; another size needs other numbers.
    for (const SDL_Point corner : {SDL_Point{0, 0}, SDL_Point{255, 0}, SDL_Point{0, 255}, SDL_Point{255, 255}}) {
        EXPECT_EQ(pixel_at(icon.get(), corner.x, corner.y)[3], 0) << corner.x << "," << corner.y;
    }
    EXPECT_TRUE(opaque(pixel_at(icon.get(), 128, 128)));

    const std::vector<Blob> ships = find_blobs(icon.get(), whole, ship_green);
    const std::vector<Blob> enemies = find_blobs(icon.get(), whole, enemy_magenta);
    // Exactly one group also means that the figure is in one piece. It must hold before the first
    // element is used.
    ASSERT_EQ(ships.size(), 1u);
    ASSERT_EQ(enemies.size(), 1u);
    const SDL_Rect ship = ships[0].box;
    const SDL_Rect enemy = enemies[0].box;
    EXPECT_GT(ship.y, enemy.y + enemy.h) << "the ship sits below the enemy";
    // The middle of the box, so that a box from x = 40 with a width of 176 gives 128.0. Two pixels
    // either way are allowed.
    EXPECT_NEAR(ship.x + ship.w / 2.0, 128.0, 2.0);
    EXPECT_NEAR(enemy.x + enemy.w / 2.0, 128.0, 2.0);
    EXPECT_GT(ship.w, ship.h) << "wide and flat, as in the game";

    // Pointing up: a tip at the top, the full width at the bottom.
    auto green_in_row = [&](int y) {
        // Counts within the ship's own columns, so the results can be compared with its width.
        int count = 0;
        for (int x = ship.x; x < ship.x + ship.w; ++x) {
            count += ship_green(pixel_at(icon.get(), x, y)) ? 1 : 0;
        }
        return count;
    };
    // Two rows from the tip and from the base, to stay clear of smoothed edges. For a ship 150
    // wide, the upper row must have fewer than 15 green pixels and the lower one more than 135.
    EXPECT_LT(green_in_row(ship.y + 2), ship.w / 10);
    EXPECT_GT(green_in_row(ship.y + ship.h - 2), ship.w * 9 / 10);

    // Two round eyes side by side in the upper half of the body.
    const std::vector<Blob> eyes = find_blobs(icon.get(), enemy, eye_black);
    ASSERT_EQ(eyes.size(), 2u);
    // Blobs come in row order, so if the eyes' tops differ by a pixel the right one may come
    // first; they are sorted by x here.
    const Blob& left = eyes[0].box.x < eyes[1].box.x ? eyes[0] : eyes[1];
    const Blob& right = eyes[0].box.x < eyes[1].box.x ? eyes[1] : eyes[0];
    EXPECT_LT(left.box.x + left.box.w, 128);
    EXPECT_GT(right.box.x, 128);
    EXPECT_NEAR(left.box.y, right.box.y, 1);
    // The areas may differ by a twentieth of the left eye's: for 400 pixels, by 20.
    EXPECT_NEAR(left.pixels, right.pixels, left.pixels / 20);
    EXPECT_NEAR(left.box.w, left.box.h, 2) << "round";
    EXPECT_LT(left.box.y + left.box.h, enemy.y + enemy.h / 2 + 2);

    // The shot in between.
    const SDL_Rect gap = {enemy.x, enemy.y + enemy.h, enemy.w, ship.y - (enemy.y + enemy.h)};
    const std::vector<Blob> shots = find_blobs(icon.get(), gap, shot_white);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_GT(shots[0].box.h, shots[0].box.w * 2) << "a tall, thin shot";
}

// The web page's icons, the maskable one too, are what the generator writes.
TEST(IconFileTest, CommittedWebIconsAreWhatTheGeneratorWrites) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
    std::string error;
    ASSERT_TRUE(asset_tools::write_web_icons(dir.path().string(), error)) << error;
    // Each path is paired with the side it must have, so that the maskable icon, whose name and
    // size are constants of their own, goes through the same loop as the others.
    std::vector<std::pair<std::string, int>> files;
    for (const int size : asset_tools::WEB_ICON_SIZES) {
        files.emplace_back(asset_tools::web_icon_relative_path(size), size);
    }
    files.emplace_back(asset_tools::WEB_MASKABLE_ICON_RELATIVE_PATH, asset_tools::WEB_MASKABLE_ICON_SIZE);
    for (const auto& [relative, size] : files) {
        const SurfacePtr generated = load_rgba(dir.path() / relative);
        ASSERT_TRUE(generated) << relative << ": " << SDL_GetError();
        const SurfacePtr committed = load_rgba(COMMITTED_WEB_ICONS / relative);
        ASSERT_TRUE(committed) << relative << ": " << SDL_GetError();
        EXPECT_EQ(committed->w, size) << relative;
        EXPECT_EQ(committed->h, size) << relative;
        expect_same_pixels(committed.get(), generated.get(), relative);
    }
}

// A phone cuts the maskable icon to a circle, a rounded square or a drop:
// the sky reaches every edge, and the ship and the enemy lie wholly within
// the middle circle that every mask keeps.
TEST(IconLookTest, MaskableIconKeepsItsFiguresInsideEveryMask) {
    const SurfacePtr icon = load_rgba(COMMITTED_WEB_ICONS / asset_tools::WEB_MASKABLE_ICON_RELATIVE_PATH);
    ASSERT_TRUE(icon) << SDL_GetError();
    const int size = icon->w;
    for (int i = 0; i < size; ++i) {
        // One index walks all four edges at once; each corner is simply visited twice.
        for (const SDL_Point edge : {SDL_Point{i, 0}, SDL_Point{i, size - 1}, SDL_Point{0, i}, SDL_Point{size - 1, i}}) {
            ASSERT_TRUE(opaque(pixel_at(icon.get(), edge.x, edge.y))) << edge.x << "," << edge.y;
        }
    }
    const double centre = size / 2.0;
    // MASKABLE_SAFE_DIAMETER is a fraction of the side: a value of 0.8 on a side of 512 would give
    // a radius of 204.8 pixels.
    const double safe_radius = size * asset_tools::MASKABLE_SAFE_DIAMETER / 2.0;
    int figure_pixels = 0;
    double farthest = 0.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* px = pixel_at(icon.get(), x, y);
            if (ship_green(px) || enemy_magenta(px)) {
                ++figure_pixels;
                // The half moves from a pixel's corner to its middle, so distances come out the
                // same on opposite sides: with a side of 512, columns 0 and 511 are both 255.5
                // from the centre.
                farthest = std::max(farthest, std::hypot(x + 0.5 - centre, y + 0.5 - centre));
            }
        }
    }
    // Also gives the next check its meaning: with no figure found, farthest would stay 0 and pass.
    EXPECT_GT(figure_pixels, size * size / 20) << "the figures are drawn, and not tiny";
    EXPECT_LT(farthest, safe_radius);
    const SDL_Rect whole = {0, 0, size, size};
    // One group each, so neither figure is broken up or drawn twice.
    EXPECT_EQ(find_blobs(icon.get(), whole, ship_green).size(), 1u);
    EXPECT_EQ(find_blobs(icon.get(), whole, enemy_magenta).size(), 1u);
}

// ------------------------------------------------------------ Windows icon ---

namespace {

// Every picture of an .ico file by its side, as icoutils' icotool extracts it
// into `scratch`: another program than the one that wrote the file reads it.
std::map<int, SurfacePtr> icotool_pictures(const fs::path& ico, const fs::path& scratch) {
    // Keyed by side, so the pictures come out in ascending size whatever order the directory lists
    // them in.
    std::map<int, SurfacePtr> pictures;
    fs::create_directories(scratch);
    // The quotes keep a path with spaces in one piece when the shell reads the command.
    const std::string command = "icotool --extract --output='" + scratch.string() + "' '" + ico.string() + "'";
    if (std::system(command.c_str()) != 0) {
        // ADD_FAILURE records the failure without returning, which ASSERT could not do in a
        // function with a result. The empty map then fails the caller's comparison of sizes as
        // well.
        ADD_FAILURE() << "icotool (Debian package icoutils) could not read " << ico;
        return pictures;
    }
    // Named <stem>_<index>_<width>x<height>x<bits>.png.
    const std::regex name(R"(.*_\d+_(\d+)x(\d+)x32\.png)");
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
        std::smatch parts;
        // Kept in a variable because the matches in parts point into this string.
        const std::string file = entry.path().filename().string();
        // The whole name must match and the picture must be square with 32 bits:
        // icon_3_48x48x32.png gives the side 48, while 48x32x32 or 48x48x8 is reported and
        // skipped.
        if (!std::regex_match(file, parts, name) || parts[1] != parts[2]) {
            ADD_FAILURE() << "unexpected picture " << file << " in " << ico;
            continue;
        }
        // A picture that does not decode is stored as null, so its size still counts as present
        // and the caller reports the load error by size.
        pictures[std::stoi(parts[1])] = load_rgba(entry.path());
    }
    return pictures;
}

}  // namespace

// The committed .ico and the one the generator writes hold the icon's picture
// at every size, pixel for pixel, as bitmaps and a PNG that Windows reads.
TEST(IconFileTest, WindowsIconHoldsThePictureAtEverySize) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
    std::string error;
    ASSERT_TRUE(asset_tools::write_windows_icon((dir.path() / "generated").string(), error)) << error;

    const fs::path files[] = {COMMITTED_ICONS / asset_tools::WINDOWS_ICON_RELATIVE_PATH,
                              dir.path() / "generated" / asset_tools::WINDOWS_ICON_RELATIVE_PATH};
    for (const fs::path& ico : files) {
        SCOPED_TRACE(ico.string());
        // The pointer difference is the file's index, giving pictures-0 and pictures-1. Each file
        // needs a directory of its own, since icotool_pictures() takes in whatever lies there.
        const fs::path scratch = dir.path() / ("pictures-" + std::to_string(&ico - files));
        const std::map<int, SurfacePtr> pictures = icotool_pictures(ico, scratch);
        // The map yields its keys in ascending order, so WINDOWS_ICON_SIZES has to be in ascending
        // order too for the comparison to hold.
        std::vector<int> sizes;
        for (const auto& [size, picture] : pictures) {
            sizes.push_back(size);
        }
        EXPECT_EQ(sizes, std::vector<int>(std::begin(asset_tools::WINDOWS_ICON_SIZES),
                                          std::end(asset_tools::WINDOWS_ICON_SIZES)));
        for (const auto& [size, picture] : pictures) {
            ASSERT_TRUE(picture) << size << ": " << SDL_GetError();
            // The surface made from this buffer uses it in place without copying, so rendered must
            // outlive expected. Being declared first, it is destroyed last.
            std::vector<std::uint8_t> rendered = asset_tools::render_icon(size);
            const SurfacePtr expected(
                SDL_CreateRGBSurfaceWithFormatFrom(rendered.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32));
            ASSERT_TRUE(expected) << SDL_GetError();
            expect_same_pixels(picture.get(), expected.get(), std::to_string(size) + " px");
        }
    }
}

// ------------------------------------------------------- installer pictures ---

namespace asset_tools {
// GoogleTest finds this through the argument's namespace, so it has to be declared in asset_tools.
// Failures then name the picture by its path instead of dumping its bytes.
void PrintTo(const InstallerPicture& picture, std::ostream* out) { *out << picture.relative_path; }
}  // namespace asset_tools

class InstallerPictureTest : public ::testing::TestWithParam<asset_tools::InstallerPicture> {};

// The committed bitmaps are what the generator writes, 24-bit (what the
// installer's pages take) at the size of their place on the page, and show
// the icon's green ship.
TEST_P(InstallerPictureTest, CommittedBitmapIsWhatTheGeneratorWrites) {
    const asset_tools::InstallerPicture& picture = GetParam();
    TempDir dir;
    ASSERT_FALSE(dir.path().empty()) << "no temporary directory";
    std::string error;
    ASSERT_TRUE(asset_tools::write_installer_pictures(dir.path().string(), error)) << error;

    // Loaded directly, not through load_rgba(), whose conversion to 32 bits would hide the depth
    // stored in the file.
    const SurfacePtr bitmap(SDL_LoadBMP((COMMITTED_ICONS / picture.relative_path).string().c_str()));
    ASSERT_TRUE(bitmap) << picture.relative_path << ": " << SDL_GetError();
    EXPECT_EQ(bitmap->format->BitsPerPixel, 24);
    EXPECT_EQ(bitmap->w, picture.width);
    EXPECT_EQ(bitmap->h, picture.height);

    const SurfacePtr committed = load_rgba(COMMITTED_ICONS / picture.relative_path);
    const SurfacePtr generated = load_rgba(dir.path() / picture.relative_path);
    ASSERT_TRUE(committed && generated) << SDL_GetError();
    expect_same_pixels(committed.get(), generated.get(), picture.relative_path);
    const SDL_Rect whole = {0, 0, committed->w, committed->h};
    // The pictures matching each other is not enough: this also fails when generator and committed
    // file agree on a picture without the ship, or with the ship in pieces.
    EXPECT_EQ(find_blobs(committed.get(), whole, ship_green).size(), 1u) << "the icon's ship";
}

INSTANTIATE_TEST_SUITE_P(BothPictures, InstallerPictureTest,
                         ::testing::Values(asset_tools::INSTALLER_HEADER, asset_tools::INSTALLER_WELCOME),
                         [](const ::testing::TestParamInfo<asset_tools::InstallerPicture>& param_info) {
                             std::string name = fs::path(param_info.param.relative_path).stem().string();
                             // Hyphens are not allowed in GoogleTest's names, so a stem such as
                             // a-b becomes a_b.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
