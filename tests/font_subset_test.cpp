// The browser's copy of the font holds only the glyphs of printable ASCII;
// it must draw every text of the game exactly as the whole font does, at the
// game's two sizes: each character alone, each pair side by side (kerning),
// and the kerning FreeType reads for a renderer without text shaping (the
// browser's SDL_ttf).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using FontHandle = std::unique_ptr<TTF_Font, decltype(&TTF_CloseFont)>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

constexpr char FIRST_PRINTABLE = 0x20;
constexpr char LAST_PRINTABLE = 0x7e;
constexpr SDL_Color WHITE = {255, 255, 255, 255};

// Why two drawings differ, or "" where they are the same pixels.
std::string difference(const SDL_Surface* whole, const SDL_Surface* subset) {
    if (whole == nullptr || subset == nullptr) {
        return "not drawn: " + std::string(TTF_GetError());
    }
    if (whole->w != subset->w || whole->h != subset->h) {
        return "size " + std::to_string(subset->w) + "x" + std::to_string(subset->h) + ", not " +
               std::to_string(whole->w) + "x" + std::to_string(whole->h);
    }
    const int row_bytes = whole->w * whole->format->BytesPerPixel;
    for (int y = 0; y < whole->h; ++y) {
        const auto* a = static_cast<const Uint8*>(whole->pixels) + y * whole->pitch;
        const auto* b = static_cast<const Uint8*>(subset->pixels) + y * subset->pitch;
        if (std::memcmp(a, b, static_cast<size_t>(row_bytes)) != 0) {
            return "row " + std::to_string(y) + " differs";
        }
    }
    return "";
}

class FontSubset : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        whole.reset(TTF_OpenFont(ZARKOVANE_WHOLE_FONT, GetParam()));
        subset.reset(TTF_OpenFont(ZARKOVANE_FONT_SUBSET, GetParam()));
        ASSERT_NE(whole, nullptr) << TTF_GetError();
        ASSERT_NE(subset, nullptr) << TTF_GetError();
    }

    void TearDown() override {
        whole.reset();
        subset.reset();
        TTF_Quit();
    }

    std::string drawn_difference(const std::string& text) const {
        SurfaceHandle a(TTF_RenderText_Solid(whole.get(), text.c_str(), WHITE), SDL_FreeSurface);
        SurfaceHandle b(TTF_RenderText_Solid(subset.get(), text.c_str(), WHITE), SDL_FreeSurface);
        return difference(a.get(), b.get());
    }

    FontHandle whole{nullptr, TTF_CloseFont};
    FontHandle subset{nullptr, TTF_CloseFont};
};

TEST_P(FontSubset, IsCutDownToPrintableAscii) {
    for (Uint32 kept : {0x20U, 0x41U, 0x7eU}) {
        EXPECT_NE(TTF_GlyphIsProvided32(subset.get(), kept), 0) << kept;
    }
    for (Uint32 dropped : {0xe9U, 0x20acU, 0x0416U}) {
        EXPECT_NE(TTF_GlyphIsProvided32(whole.get(), dropped), 0) << dropped;
        EXPECT_EQ(TTF_GlyphIsProvided32(subset.get(), dropped), 0) << dropped;
    }
}

TEST_P(FontSubset, DrawsEachPrintableCharacterAsTheWholeFont) {
    for (char c = FIRST_PRINTABLE; c <= LAST_PRINTABLE; ++c) {
        EXPECT_EQ(drawn_difference(std::string(1, c)), "") << "'" << c << "' at " << GetParam() << " pt";
    }
}

// "cAcBcC...": every pair that starts or ends with c, in one line.
TEST_P(FontSubset, DrawsEveryPairOfCharactersAsTheWholeFont) {
    for (char c = FIRST_PRINTABLE; c <= LAST_PRINTABLE; ++c) {
        std::string line;
        for (char other = FIRST_PRINTABLE; other <= LAST_PRINTABLE; ++other) {
            line += c;
            line += other;
        }
        line += c;
        EXPECT_EQ(drawn_difference(line), "") << "pairs with '" << c << "' at " << GetParam() << " pt";
    }
}

TEST_P(FontSubset, KernsEveryPairAsTheWholeFont) {
    int kerned = 0;
    for (char a = FIRST_PRINTABLE; a <= LAST_PRINTABLE; ++a) {
        for (char b = FIRST_PRINTABLE; b <= LAST_PRINTABLE; ++b) {
            const int expected = TTF_GetFontKerningSizeGlyphs32(whole.get(), a, b);
            EXPECT_EQ(TTF_GetFontKerningSizeGlyphs32(subset.get(), a, b), expected) << a << b;
            kerned += expected != 0 ? 1 : 0;
        }
    }
    // The whole font kerns pairs such as "AV" and "To" at these sizes.
    EXPECT_GT(kerned, 0);
}

// The game's large and small text.
INSTANTIATE_TEST_SUITE_P(GameSizes, FontSubset, ::testing::Values(36, 20),
                         [](const ::testing::TestParamInfo<int>& size) {
                             return std::to_string(size.param) + "pt";
                         });

}  // namespace
