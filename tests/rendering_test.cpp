// Rendering: text, the procedural sprites, the composed frame, the game-over
// screen and the settings panel, read back pixel for pixel from the real
// software renderer of a headless Game.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "gui.h"
#include "harness.h"
#include "layout.h"
#include "random.h"

using test_support::CapturedOutput;
using test_support::describe;
using test_support::same_color;

namespace {

// A colour that nothing in the game draws, so untouched pixels stand out.
constexpr SDL_Color BACKDROP = {12, 34, 56, 255};
// Every frame and outline of the UI has these red, green and blue, whatever
// its alpha: nothing is blended.
constexpr SDL_Color FRAME_RGB = {100, 150, 255, 255};

// The whole render target, read back in one go.
class Snapshot {
public:
    // The buffer is filled with zeros before the read. A failed read is reported without ending
    // the test, and the pixels then show as black. The row length passed is width * 4 because
    // ARGB8888 takes four bytes a pixel.
    explicit Snapshot(SDL_Renderer* renderer) {
        SDL_GetRendererOutputSize(renderer, &width, &height);
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0) {
            ADD_FAILURE() << "SDL_RenderReadPixels: " << SDL_GetError();
        }
    }

    // at() does no bounds check, so a test that may look past the edge has to ask here first.
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // The word holds alpha, red, green and blue from the top byte down, so 0xFF6496FF gives 100,
    // 150, 255. The stored alpha is dropped and 255 returned in its place: what is tested is the
    // colour on screen, not what the target keeps in its alpha byte.
    SDL_Color at(int x, int y) const {
        const Uint32 p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }

    // This compares the raw words, so unlike at() it also notices a difference in the alpha byte.
    bool operator==(const Snapshot& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }

    int width = 0;
    int height = 0;
    // Row after row from the top with no padding: pixel (x, y) is at y * width + x.
    std::vector<Uint32> pixels;
};

::testing::AssertionResult shows(const Snapshot& frame, int x, int y, SDL_Color expected) {
    // The point must lie inside the frame, since at() indexes without checking.
    const SDL_Color actual = frame.at(x, y);
    if (same_color(actual, expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe(actual)
                                         << ", expected " << describe(expected);
}

// A table of pixels a frame must show.
struct ExpectedPixel {
    int x;
    int y;
    SDL_Color color;
};

void expect_pixels(const Snapshot& frame, std::initializer_list<ExpectedPixel> pixels) {
    // The checks are non-fatal, so one run reports every wrong pixel in the table.
    for (const ExpectedPixel& p : pixels) {
        EXPECT_TRUE(shows(frame, p.x, p.y, p.color));
    }
}

// Which pixels a text sets: the solid rasteriser's own output for that font.
struct TextMask {
    // A mask with no width and height stands for a text that could not be rasterised. shows_text()
    // then finds no lit pixel and fails, so the error cannot pass for a match.
    int w = 0;
    int h = 0;
    std::vector<bool> set;
    bool at(int x, int y) const { return set[static_cast<size_t>(y * w + x)]; }
};

TextMask text_mask(TTF_Font* font, const std::string& text) {
    TextMask mask;
    // The colour given here has no effect on the mask. A solid surface holds palette indices, and
    // what counts is whether an index differs from the transparent one, so one mask serves for
    // text of any colour.
    SDL_Surface* surface = TTF_RenderText_Solid(font, text.c_str(), WHITE);
    if (surface == nullptr) {
        ADD_FAILURE() << "cannot rasterise \"" << text << "\": " << TTF_GetError();
        return mask;
    }
    EXPECT_EQ(surface->format->BytesPerPixel, 1) << "solid text is expected as palette indices";
    Uint32 key = 0;
    EXPECT_EQ(SDL_GetColorKey(surface, &key), 0) << "solid text is expected with a colour key";
    mask.w = surface->w;
    mask.h = surface->h;
    const Uint8* bytes = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < mask.h; ++y) {
        for (int x = 0; x < mask.w; ++x) {
            // Rows in the surface are pitch bytes apart, which can be more than the width, while
            // the mask is packed. Stepping by w through the surface would slant the mask on padded
            // rows.
            mask.set.push_back(bytes[y * surface->pitch + x] != key);
        }
    }
    SDL_FreeSurface(surface);
    int size_w = 0;
    int size_h = 0;
    TTF_SizeText(font, text.c_str(), &size_w, &size_h);
    // The tests centre text by mask.w, so the rasterised width has to agree with the width the
    // library reports for the text.
    EXPECT_EQ(mask.w, size_w) << "\"" << text << "\"";
    return mask;
}

// Every pixel the text sets, placed with its top-left corner at (left, top),
// shows `color`.
::testing::AssertionResult shows_text(const Snapshot& frame, const TextMask& mask, int left, int top,
                                      SDL_Color color) {
    // Counts the pixels that were really compared. Text wholly off screen or an empty mask would
    // otherwise succeed without a single check. Parts beyond the frame are skipped, and pixels
    // around the glyphs are not looked at; shows_only_text() does that.
    int lit = 0;
    for (int y = 0; y < mask.h; ++y) {
        for (int x = 0; x < mask.w; ++x) {
            if (!mask.at(x, y) || !frame.contains(left + x, top + y)) {
                continue;
            }
            ++lit;
            if (!same_color(frame.at(left + x, top + y), color)) {
                return ::testing::AssertionFailure()
                       << "text pixel (" << left + x << ", " << top + y << ") is "
                       << describe(frame.at(left + x, top + y)) << ", expected " << describe(color);
            }
        }
    }
    if (lit == 0) {
        return ::testing::AssertionFailure() << "the text sets no pixel on screen";
    }
    return ::testing::AssertionSuccess();
}

// The text at (left, top) in `color` on `backdrop`, and nothing else anywhere.
::testing::AssertionResult shows_only_text(const Snapshot& frame, const TextMask& mask, int left, int top,
                                           SDL_Color color, SDL_Color backdrop) {
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const int mx = x - left;
            const int my = y - top;
            // The bounds come first in the condition because mask.at() does not check them.
            // Outside the mask's box, and in the gaps within it, the backdrop is expected.
            const bool in_text = mx >= 0 && my >= 0 && mx < mask.w && my < mask.h && mask.at(mx, my);
            const SDL_Color expected = in_text ? color : backdrop;
            if (!same_color(frame.at(x, y), expected)) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << describe(frame.at(x, y)) << ", expected "
                                                     << describe(expected);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Sets the fields that decide the picture, whatever the constructor chose. With no wobble and no
// rotation the sprite lies exactly at (x, y), so tests can name its pixels.
Enemy plain_enemy(float x, float y, int shape, SDL_Color color) {
    Enemy enemy(x, y);
    enemy.shape = shape;
    enemy.color = color;
    enemy.wobble_offset = 0.0f;
    enemy.rotation = 0.0f;
    return enemy;
}

// Points exactly on the circle count as inside, and the sum stays in integers. With r = 5, (5, 0)
// gives 25 <= 25 and is in, while (4, 4) gives 32 and is out. The radius is squared, so callers
// must rule out a negative one themselves.
bool inside_disc(int px, int py, int cx, int cy, int r) {
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

// The helpers work on the fixture's current game. make_game(), and so without_background(),
// replaces that game, and state set on the old one has to be set again.
class RenderingTest : public test_support::GameTest {
protected:
    // Without the star field the frame is cleared to black, so every lit pixel
    // comes from what the test put there.
    void without_background() {
        // The picture has to be gone before the game is made, because the texture is loaded while
        // the game is set up.
        directory->remove(test_support::BACKGROUND_PNG);
        make_game();
        ASSERT_EQ(game->background_texture, nullptr);
    }

    // Fills the target behind the game's back. Pixels that a later draw leaves alone keep this
    // colour, which is how the tests tell untouched from painted. The renderer's draw colour is
    // left at this value too.
    void clear(SDL_Color color) {
        SDL_SetRenderDrawColor(game->renderer, color.r, color.g, color.b, color.a);
        SDL_RenderClear(game->renderer);
    }

    // A timer equal to the duration already counts as over. Tests that make a new game have to
    // call this again, since a new game begins in its intro.
    void end_intro() { game->intro_timer = game->intro_duration; }

    Snapshot snapshot() const { return Snapshot(game->renderer); }
};

// ---------------------------------------------------------------- sprites

TEST_F(RenderingTest, ShipRowsSpanTheTriangleExactly) {
    // Row i is painted from W(H - i)/(2H) to W(H + i)/(2H), both inclusive,
    // computed here in exact integers; points exactly on a slanted edge count.
    struct Size {
        int w;
        int h;
    };
    // The sizes mix even and odd widths and heights, where rounding of the slanted edges differs,
    // with a tiny ship whose rows are few and steep.
    for (const Size size : {Size{50, 30}, Size{51, 31}, Size{40, 40}, Size{7, 5}}) {
        for (const float offset : {0.0f, 0.9f}) {
            clear(BACKDROP);
            Player player;
            player.width = size.w;
            player.height = size.h;
            player.x = 100.0f + offset;  // truncated to 100
            player.y = 200.0f + offset;
            player.color = {10, 200, 30, 255};
            player.draw(game->renderer);
            const Snapshot frame = snapshot();
            // Starts one row and one column early and ends one late, so paint that spills over the
            // sprite's box is caught as well.
            for (int i = -1; i <= size.h; ++i) {
                const int twice_h = 2 * size.h;
                // Adding the divisor less one before dividing rounds up. For the 50 by 30 ship,
                // row 2 starts at (50 * 28 + 59) / 60 = 24 and ends at 50 * 32 / 60 = 26; row 29
                // runs from 109 / 60 = 1 to 2950 / 60 = 49.
                const int from = (size.w * (size.h - i) + twice_h - 1) / twice_h;  // ceiling
                const int to = size.w * (size.h + i) / twice_h;                     // floor
                for (int j = -1; j <= size.w; ++j) {
                    const bool painted = i >= 0 && i < size.h && j >= 0 && j < size.w && from <= j && j <= to;
                    // A fatal check: one misplaced edge would otherwise report hundreds of pixels.
                    ASSERT_TRUE(shows(frame, 100 + j, 200 + i, painted ? player.color : BACKDROP))
                        << size.w << "x" << size.h << " ship, row " << i << ", column " << j;
                }
            }
        }
    }
}

TEST_F(RenderingTest, ShipOfFiftyByThirtyHasItsNamedRows) {
    clear(BACKDROP);
    Player player;
    player.x = 300.0f;
    player.y = 100.0f;
    player.draw(game->renderer);
    const Snapshot frame = snapshot();
    // Collects the painted columns of one row, looking two columns past each side of the ship. A
    // painted pixel also has to be GREEN, the colour a new Player has.
    auto row = [&](int i) {
        std::vector<int> columns;
        for (int j = -2; j < 52; ++j) {
            if (!same_color(frame.at(300 + j, 100 + i), BACKDROP)) {
                EXPECT_TRUE(shows(frame, 300 + j, 100 + i, GREEN));
                columns.push_back(j);
            }
        }
        return columns;
    };
    EXPECT_EQ(row(0), std::vector<int>({25}));
    EXPECT_EQ(row(1), std::vector<int>({25}));
    EXPECT_EQ(row(2), std::vector<int>({24, 25, 26}));
    std::vector<int> base;
    for (int j = 1; j <= 49; ++j) {
        base.push_back(j);
    }
    EXPECT_EQ(row(29), base);
    // The edge would reach column 0 at row 30, one below the last, so the ship's leftmost column
    // stays empty from top to bottom.
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(shows(frame, 300, 100 + i, BACKDROP)) << "column 0 stays transparent";
    }
}

TEST_F(RenderingTest, ShipColourFollowsTheLivesInTheFrame) {
    without_background();
    end_intro();
    struct Case {
        int lives;
        SDL_Color color;
    };
    // Each life lost leaves a quarter of the green, rounded down: 255, then 63, then 15.
    for (const Case c : {Case{3, {0, 255, 0, 255}}, Case{2, {0, 63, 0, 255}}, Case{1, {0, 15, 0, 255}}}) {
        game->lives = c.lives;
        game->player.color = RED;  // stale: the frame must refresh it
        game->draw();
        const Snapshot frame = snapshot();
        const int x = static_cast<int>(game->player.x);
        const int y = static_cast<int>(game->player.y);
        // One point in the middle and one at the lower left corner of the triangle. The column
        // beside that corner is already outside, so black there shows that nothing but the ship is
        // lit.
        EXPECT_TRUE(shows(frame, x + 25, y + 15, c.color)) << c.lives << " lives";
        EXPECT_TRUE(shows(frame, x + 1, y + 29, c.color)) << c.lives << " lives";
        EXPECT_TRUE(shows(frame, x, y + 29, BLACK)) << c.lives << " lives";
        // Drawing the frame stores the colour in the player itself, not just on screen.
        EXPECT_EQ(game->player.color, c.color);
    }
}

TEST_F(RenderingTest, EnemyBodiesAndEyesAreAtFixedPixels) {
    const SDL_Color body = {200, 40, 220, 255};
    struct Case {
        int shape;
        bool round;
        int left_eye;
        int right_eye;
    };
    // Shape 0 is the square with its eyes far apart. The other two values give the disc with the
    // eyes closer together, and -3 shows that a negative shape is drawn as a disc too.
    for (const Case c : {Case{0, false, 10, 30}, Case{1, true, 15, 25}, Case{-3, true, 15, 25}}) {
        clear(BACKDROP);
        Enemy enemy = plain_enemy(120.0f, 80.0f, c.shape, body);
        enemy.color.a = 0;  // the sprite is opaque whatever the colour's alpha
        enemy.draw(game->renderer);
        const Snapshot frame = snapshot();
        for (int py = -1; py <= 40; ++py) {
            for (int px = -1; px <= 40; ++px) {
                SDL_Color expected = BACKDROP;
                if (px >= 0 && py >= 0 && px < 40 && py < 40) {
                    // The eyes are tested before the body because they are painted over it. On the
                    // disc they have radius 5 around columns 15 and 25, so they touch at column
                    // 20.
                    if (inside_disc(px, py, c.left_eye, 15, 5) || inside_disc(px, py, c.right_eye, 15, 5)) {
                        expected = BLACK;
                    } else if (!c.round || inside_disc(px, py, 20, 20, 20)) {
                        expected = body;
                    }
                }
                ASSERT_TRUE(shows(frame, 120 + px, 80 + py, expected)) << "shape " << c.shape;
            }
        }
        // The points the layout is known by.
        if (c.round) {
            // A disc of radius 20 around (20, 20) would reach from column 0 to column 40, which is
            // 41 pixels, but the sprite is 40 wide. The left and top tips show, and the right and
            // bottom ones are cut off.
            EXPECT_TRUE(shows(frame, 120, 100, body)) << "the disc reaches column 0";
            EXPECT_TRUE(shows(frame, 140, 80, body)) << "the disc reaches row 0";
            EXPECT_TRUE(shows(frame, 159, 100, body)) << "row 20 covers columns 0 to 39";
            EXPECT_TRUE(shows(frame, 160, 100, BACKDROP)) << "column 40 is outside";
            EXPECT_TRUE(shows(frame, 140, 119, body));
            EXPECT_TRUE(shows(frame, 140, 120, BACKDROP)) << "row 40 is outside";
            for (const auto& corner : {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 39}, std::pair{39, 39}}) {
                EXPECT_TRUE(shows(frame, 120 + corner.first, 80 + corner.second, BACKDROP));
            }
            // On the disc the eyes cover columns 10 to 20 and 20 to 30 of row 15, so columns 9 and
            // 31 are the first body pixels on either side.
            EXPECT_TRUE(shows(frame, 129, 95, body));
            EXPECT_TRUE(shows(frame, 130, 95, BLACK));
            EXPECT_TRUE(shows(frame, 150, 95, BLACK));
            EXPECT_TRUE(shows(frame, 151, 95, body));
        } else {
            EXPECT_TRUE(shows(frame, 120, 80, body));
            EXPECT_TRUE(shows(frame, 159, 119, body));
            // On the square the left eye spans columns 5 to 15 and rows 10 to 20, and the right
            // eye columns 25 to 35. The pairs below step over those edges one pixel at a time.
            EXPECT_TRUE(shows(frame, 124, 95, body));
            EXPECT_TRUE(shows(frame, 125, 95, BLACK));
            EXPECT_TRUE(shows(frame, 130, 90, BLACK));
            EXPECT_TRUE(shows(frame, 130, 89, body));
            EXPECT_TRUE(shows(frame, 130, 100, BLACK));
            EXPECT_TRUE(shows(frame, 130, 101, body));
            EXPECT_TRUE(shows(frame, 140, 95, body)) << "between the eyes";
            EXPECT_TRUE(shows(frame, 155, 95, BLACK));
            EXPECT_TRUE(shows(frame, 156, 95, body));
        }
    }
}

TEST_F(RenderingTest, WobbleMovesTheDrawnSpriteButNotTheHitBox) {
    clear(BACKDROP);
    Enemy enemy = plain_enemy(100.5f, 50.0f, 0, {0, 255, 255, 255});
    // The sum is cut to an integer once: 100.5 + 12.6 = 113.1 gives 113. Cutting both parts first
    // would give 100 + 12 = 112, which is why column 112 has to be empty.
    enemy.wobble_offset = 12.6f;
    enemy.draw(game->renderer);
    const Snapshot frame = snapshot();
    EXPECT_TRUE(shows(frame, 112, 60, BACKDROP));
    EXPECT_TRUE(shows(frame, 113, 60, enemy.color)) << "drawn at trunc(100.5 + 12.6) = 113";
    EXPECT_TRUE(shows(frame, 152, 60, enemy.color));
    EXPECT_TRUE(shows(frame, 153, 60, BACKDROP));
    // The hit box comes from x alone, so a swaying enemy is hit where it stands in the formation
    // and not where it is drawn.
    const SDL_Rect hit_box = enemy.get_rect();
    EXPECT_EQ(hit_box.x, 100);
    EXPECT_EQ(hit_box.y, 50);
    EXPECT_EQ(enemy.wobble_offset, 12.6f) << "drawing changes nothing";
    EXPECT_EQ(enemy.x, 100.5f);
}

TEST_F(RenderingTest, OnlyAZeroRotationTakesThePlainCopy) {
    const SDL_Color body = {255, 165, 0, 255};
    clear(BACKDROP);
    // The unrotated square serves as the reference. Its four corners are filled, which makes even
    // a small turn visible later.
    plain_enemy(200.0f, 200.0f, 0, body).draw(game->renderer);
    const Snapshot plain = snapshot();
    for (const auto& corner : {std::pair{200, 200}, std::pair{239, 200}, std::pair{200, 239}, std::pair{239, 239}}) {
        ASSERT_TRUE(shows(plain, corner.first, corner.second, body));
    }

    struct Case {
        float rotation;
        bool plain_copy;
    };
    // -0.0f equals zero in a float comparison and so takes the plain copy. NaN equals nothing,
    // itself included, so it counts as a rotation, as do the infinities.
    const Case cases[] = {
        {0.0f, true},
        {-0.0f, true},
        {0.5f, false},
        {-2.0f, false},
        {90.5f, false},
        {std::numeric_limits<float>::infinity(), false},
        {-std::numeric_limits<float>::infinity(), false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    clear(BACKDROP);
    // The cleared frame before any sprite, to tell "drew nothing" from "drew something turned".
    const Snapshot empty = snapshot();
    for (const Case& c : cases) {
        clear(BACKDROP);
        Enemy enemy = plain_enemy(200.0f, 200.0f, 0, body);
        enemy.rotation = c.rotation;
        enemy.draw(game->renderer);
        const Snapshot frame = snapshot();
        if (c.plain_copy) {
            EXPECT_TRUE(frame == plain) << "rotation " << c.rotation << " draws the plain copy";
        } else if (std::isfinite(c.rotation)) {
            // The exact pixels of a turned sprite are left open. It is enough that at least one
            // corner of the square has moved away and that something was drawn.
            int corners_kept = 0;
            for (const auto& corner :
                 {std::pair{200, 200}, std::pair{239, 200}, std::pair{200, 239}, std::pair{239, 239}}) {
                corners_kept += same_color(frame.at(corner.first, corner.second), body) ? 1 : 0;
            }
            EXPECT_LT(corners_kept, 4) << "rotation " << c.rotation << " turns the square";
            EXPECT_FALSE(frame == empty) << "rotation " << c.rotation << " draws the sprite";
        } else {
            // Never the plain copy; a turn by it has no picture, so nothing.
            EXPECT_TRUE(frame == empty) << "rotation " << c.rotation;
        }
        // The bits are compared instead of the values: NaN would differ from itself under ==, and
        // 0.0f would pass for -0.0f.
        EXPECT_EQ(std::memcmp(&enemy.rotation, &c.rotation, sizeof(float)), 0) << "drawing changes nothing";
    }
}

TEST_F(RenderingTest, DiscFillClipsAtTheSurfaceEdges) {
    constexpr Uint32 SENTINEL = 0x12345678;
    constexpr Uint32 INK = 0xFFABCDEF;
    struct Case {
        int w;
        int h;
        int pitch_words;  // words per row; more than w leaves padding at the end of each row
        int cx;
        int cy;
        int r;
    };
    // The cases run from a negative radius, which paints nothing, over radius 0, a single pixel,
    // to a disc larger than the surface. The disc around (12, 4) with radius 3 has its centre off
    // the right edge and touches just pixel (9, 4). The last case has two padding words in each
    // row, which must stay as they were.
    const Case cases[] = {
        {10, 8, 10, 4, 3, -1},  {10, 8, 10, 4, 3, 0},    {10, 8, 10, 4, 3, 2},   {10, 8, 10, 0, 0, 3},
        {10, 8, 10, 12, 4, 3},  {10, 8, 10, 9, 7, 4},    {10, 8, 10, -10, -10, 2}, {10, 8, 10, 5, 4, 30},
        {40, 40, 40, 20, 20, 20}, {7, 6, 9, 3, 3, 3},
    };
    for (const Case& c : cases) {
        // The surface is laid over this vector and does not own it, so the words can still be read
        // after the surface is freed. The vector has to outlive the surface.
        std::vector<Uint32> words(static_cast<size_t>(c.pitch_words * c.h), SENTINEL);
        SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(words.data(), c.w, c.h, 32, c.pitch_words * 4,
                                                        0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        Enemy::draw_circle_on_surface(surface, c.cx, c.cy, c.r, INK);
        SDL_FreeSurface(surface);
        for (int py = 0; py < c.h; ++py) {
            for (int px = 0; px < c.pitch_words; ++px) {
                // The radius is checked first because inside_disc() squares it: -1 would count as
                // 1 and expect five painted pixels. The bound on px keeps the padding words out.
                const bool painted = c.r >= 0 && px < c.w && inside_disc(px, py, c.cx, c.cy, c.r);
                EXPECT_EQ(words[static_cast<size_t>(py * c.pitch_words + px)], painted ? INK : SENTINEL)
                    << "disc (" << c.cx << ", " << c.cy << ") r " << c.r << " on " << c.w << "x" << c.h
                    << ", pixel (" << px << ", " << py << ")";
            }
        }
    }
}

TEST_F(RenderingTest, SpriteWithoutASurfaceIsLeftOut) {
    clear(BACKDROP);
    const Snapshot before = snapshot();
    Player player;
    // No surface can be made with a negative side. Drawing then has to leave the target alone, and
    // the test has to get past both calls without a crash.
    player.width = -50;
    player.draw(game->renderer);
    Enemy enemy = plain_enemy(10.0f, 10.0f, 0, RED);
    enemy.height = -1;
    enemy.draw(game->renderer);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(RenderingTest, BulletsArePlainOpaqueFills) {
    struct Case {
        float x;
        float y;
        bool is_enemy;
        SDL_Color color;  // alpha 0 means: keep the bullet's own colour
    };
    // The positions cover fractions, both owners, a colour with low alpha that must still be
    // painted at full strength, and a bullet partly off the left edge.
    const Case cases[] = {
        {100.9f, 50.7f, false, {0, 0, 0, 0}},
        {300.0f, 400.0f, true, {0, 0, 0, 0}},
        {500.2f, 100.0f, false, {10, 200, 90, 60}},
        {-2.5f, 30.0f, true, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        clear(BACKDROP);
        Bullet bullet(c.x, c.y, c.is_enemy);
        if (c.color.a != 0) {
            bullet.color = c.color;
        }
        const SDL_Color expected = bullet.color;
        EXPECT_EQ(expected, c.color.a != 0 ? c.color : (c.is_enemy ? RED : WHITE));
        bullet.draw(game->renderer);
        const Snapshot frame = snapshot();
        // The cast cuts towards zero, so -2.5 becomes -2 and not -3. That bullet covers columns -2
        // to 2, of which 0 to 2 are on screen; the loop skips the rest.
        const int left = static_cast<int>(c.x);
        const int top = static_cast<int>(c.y);
        for (int y = top - 1; y <= top + 15; ++y) {
            for (int x = left - 1; x <= left + 5; ++x) {
                if (!frame.contains(x, y)) {
                    continue;
                }
                // A bullet is 5 wide and 15 high. The loops look one pixel further on each side to
                // catch a fill that is too large.
                const bool inside = x >= left && x < left + 5 && y >= top && y < top + 15;
                ASSERT_TRUE(shows(frame, x, y, inside ? expected : BACKDROP)) << "bullet at " << c.x << ", " << c.y;
            }
        }
        SDL_Color drawing{};
        SDL_GetRenderDrawColor(game->renderer, &drawing.r, &drawing.g, &drawing.b, &drawing.a);
        // The draw colour is renderer state that outlasts the call, so code drawing after a bullet
        // has to set its own colour first.
        EXPECT_EQ(drawing, expected) << "the bullet's colour stays set";
    }
}

// ---------------------------------------------------------------- explosions

constexpr SDL_Color YELLOW = {255, 255, 0, 255};

// The yellow pixels of one row, as the columns of the leftmost and rightmost.
std::pair<int, int> yellow_extent(const Snapshot& frame, int row, int from, int to) {
    // The pair stays at -1 and -1 when the row has no yellow. Gaps between the two ends are not
    // seen, which suits a ring: its centre row is lit at the left and right ends.
    int left = -1;
    int right = -1;
    for (int x = from; x <= to; ++x) {
        if (same_color(frame.at(x, row), YELLOW)) {
            if (left < 0) {
                left = x;
            }
            right = x;
        }
    }
    return {left, right};
}

TEST_F(RenderingTest, ExplosionGrowsEveryDrawAndEndsOnTheEleventh) {
    without_background();
    game->explosions.emplace_back(100.0f, 100.0f, false);  // centre (120, 120)
    // The radii follow 5 + 2.5 * n rounded down for draw n: 7.5 gives 7, 10 stays 10, 12.5 gives
    // 12, and the tenth draw reaches 30.
    const int radii[] = {7, 10, 12, 15, 17, 20, 22, 25, 27, 30};
    for (int frame_number = 1; frame_number <= 10; ++frame_number) {
        game->draw();
        ASSERT_EQ(game->explosions.size(), 1u);
        // Drawing itself moves the animation on by one. An extra draw in a test therefore changes
        // which radius is seen next.
        EXPECT_EQ(game->explosions[0].frame, frame_number);
        const Snapshot frame = snapshot();
        const int r = radii[frame_number - 1];
        // Fully yellow and white even at alpha 0: lines are never blended.
        EXPECT_EQ(yellow_extent(frame, 120, 60, 180), std::make_pair(120 - r, 120 + r)) << "frame " << frame_number;
        // The inner ring keeps its radius while the outer one grows, so the same pixel is white in
        // all ten frames.
        EXPECT_TRUE(shows(frame, 123, 120, WHITE)) << "the inner ring of radius 3, frame " << frame_number;
        EXPECT_TRUE(shows(frame, 120, 120, BLACK)) << "the centre itself stays clear";
    }
    game->draw();
    EXPECT_TRUE(game->explosions.empty()) << "removed on the eleventh draw";
    const Snapshot frame = snapshot();
    // The largest ring reached from 90 to 150, so this square around it would show any remains.
    for (int y = 60; y <= 180; ++y) {
        ASSERT_EQ(yellow_extent(frame, y, 60, 180).first, -1) << "nothing drawn on the eleventh frame, row " << y;
    }
}

TEST_F(RenderingTest, ExplosionsRunOutWhileThePanelPausesTheGame) {
    game->explosions.emplace_back(300.0f, 200.0f, false);
    game->explosions.emplace_back(350.0f, 250.0f, true);
    // The newer one starts at 4 and reaches 10 in the sixth pass, so the seventh draw removes it
    // while the older one stands at 7. This shows that one can end before an older one in the
    // list.
    game->explosions[1].frame = 4;  // the newer one is further along
    game->settings.show_settings = true;
    // As the main loop does while the panel is open: no update, only drawing.
    for (int pass = 1; pass <= 6; ++pass) {
        game->draw();
        ASSERT_EQ(game->explosions.size(), 2u);
        EXPECT_EQ(game->explosions[0].frame, pass);
        EXPECT_EQ(game->explosions[1].frame, pass + 4);
    }
    game->draw();
    ASSERT_EQ(game->explosions.size(), 1u) << "the newer one ends on its eleventh draw";
    EXPECT_EQ(game->explosions[0].frame, 7);
    EXPECT_FALSE(game->explosions[0].is_player);
    // The older one still has three draws to go, up to frame 10, and the draw after that removes
    // it.
    for (int pass = 8; pass <= 10; ++pass) {
        game->draw();
        ASSERT_EQ(game->explosions.size(), 1u);
    }
    game->draw();
    EXPECT_TRUE(game->explosions.empty());
}

TEST_F(RenderingTest, OlderExplosionIsDrawnOverTheNewerOne) {
    without_background();
    // A's inner ring and B's outer ring both pass through (123, 120).
    const ExplosionEffect a(100.0f, 100.0f, false);  // centre (120, 120), inner ring through x 123
    // In its first frame this ring's right end is at 116 + 7 = 123, the column that a's inner ring
    // passes at 120 + 3. One pixel can thus tell by its colour which of the two was drawn last.
    const ExplosionEffect b(96.0f, 100.0f, false);   // centre (116, 120), radius 7 through x 123
    struct Case {
        ExplosionEffect older;
        ExplosionEffect newer;
        SDL_Color shown;
    };
    // The first entry in the list is the older one and has to win the pixel: white when a is
    // first, yellow when b is. Both orders are tried so that neither colour wins by itself.
    for (const Case& c : {Case{a, b, WHITE}, Case{b, a, YELLOW}}) {
        game->explosions = {c.older, c.newer};
        game->draw();
        EXPECT_TRUE(shows(snapshot(), 123, 120, c.shown));
    }
    // One ending in the same call does not stop the others being drawn.
    game->explosions = {a, a, b};
    // The middle one has used up its ten frames and is removed in this draw. Its neighbours must
    // each be drawn and moved on exactly once, without being skipped or counted twice as the list
    // closes up.
    game->explosions[1].frame = 10;
    game->draw();
    ASSERT_EQ(game->explosions.size(), 2u);
    EXPECT_EQ(game->explosions[0].frame, 1);
    // The position tells b from a, so this also checks that the list keeps its order after the
    // removal.
    EXPECT_EQ(game->explosions[1].x, b.x);
    EXPECT_EQ(game->explosions[1].frame, 1);
    EXPECT_TRUE(shows(snapshot(), 123, 120, WHITE)) << "the one in front is still drawn";
}

TEST_F(RenderingTest, PlayerExplosionFollowsTheShip) {
    without_background();
    end_intro();
    // Both start at the same place, away from the ship. The flag alone decides which one is moved
    // to it.
    game->explosions.emplace_back(10.0f, 10.0f, true);
    game->explosions.emplace_back(10.0f, 10.0f, false);
    game->player.x = 300.0f;
    game->player.y = 400.0f;
    game->draw();
    // Drawing writes the ship's position into the explosion, so the stored values change as well
    // as the picture.
    EXPECT_EQ(game->explosions[0].x, 300.0f);
    EXPECT_EQ(game->explosions[0].y, 400.0f);
    EXPECT_EQ(game->explosions[1].x, 10.0f) << "an enemy's explosion stays where it began";
    game->player.x = 420.5f;
    game->lives = 0;  // the ship is gone, its explosion still follows it
    game->draw();
    EXPECT_EQ(game->explosions[0].x, 420.5f);
    game->lives = 3;
    game->player.y = 100.0f;
    game->player.x = 200.0f;
    game->draw();
    // Centre (220, 120), radius 12 in the third frame: the ring shows left of
    // the ship, which covers it elsewhere; nothing is left where it was.
    const Snapshot frame = snapshot();
    // In row 20 the ship begins at column 9, and the ring's left end is at column 8, just outside
    // it. The other two points are ring pixels that fall within the ship and show its green
    // instead.
    EXPECT_TRUE(shows(frame, 208, 120, YELLOW));
    EXPECT_TRUE(shows(frame, 232, 120, GREEN));
    EXPECT_TRUE(shows(frame, 220, 108, GREEN));
    // The draw before this one had the ring around row 420 near column 440, so these columns would
    // show it if it had been left there.
    for (int x = 400; x < 480; ++x) {
        EXPECT_FALSE(same_color(frame.at(x, 420), YELLOW)) << "column " << x;
    }
}

// ---------------------------------------------------------------- frames never shown

// Everything a pass can change, written out, so that two runs compare as text.
std::string game_state(const Game& g) {
    // Numbers are printed with the stream's usual six significant digits, so smaller differences
    // do not show. A field that a pass can change has to be added here, or the comparison of drawn
    // and unshown passes cannot notice it.
    std::ostringstream out;
    const auto color = [&out](SDL_Color c) {
        // The int{} matters: a Uint8 sent to a stream is printed as a character, not as a number.
        out << ' ' << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ',' << int{c.a};
    };
    out << "player " << g.player.x << ' ' << g.player.y;
    color(g.player.color);
    for (const auto* list : {&g.enemies, &g.incoming_enemies}) {
        out << "\nenemies";
        for (const Enemy& e : *list) {
            out << " [" << e.x << ' ' << e.y << ' ' << e.speed_x << ' ' << e.speed_y << ' ' << e.shape << ' '
                << e.wobble_offset << ' ' << e.wobble_direction << ' ' << e.rotation << ' ' << e.rotation_speed
                << ' ' << e.exploding << ' ' << e.target_y << ' ' << e.entry_speed;
            color(e.color);
            out << ']';
        }
    }
    for (const auto* list : {&g.player_bullets, &g.enemy_bullets}) {
        out << "\nbullets";
        for (const Bullet& b : *list) {
            out << " [" << b.x << ' ' << b.y << ']';
        }
    }
    out << "\nexplosions";
    for (const ExplosionEffect& e : g.explosions) {
        out << " [" << e.x << ' ' << e.y << ' ' << e.frame << ' ' << e.is_player << ']';
    }
    out << "\nscore " << g.score << " lives " << g.lives << " kills " << g.kill_count << " direction "
        << g.enemy_direction << " down " << g.move_down << " spawn " << g.spawn_timer << " intro " << g.intro_timer
        << " shooting " << g.shooting << " cooldown " << g.shoot_cooldown << " running " << g.running
        << " panel " << g.settings.show_settings;
    return out.str();
}

// A pass whose frame is never shown (the browser draws only the last of the
// passes it takes in one of its frames) leaves the game exactly as a drawn
// one does: the rules, the random draws and the animations that drawing
// clocks. Each case is played twice from the same seed, once drawing every
// pass and once drawing only the last; the state after every pass, the next
// random draw and the last frame's pixels must be the same.
struct UnshownCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. What a case
    // needs must come from the game it is given.
    void (*set_up)(Game& game);
    std::vector<SDL_Scancode> held;
    // The number of passes and the frames set in set_up belong together: reached() expects a
    // certain point in the animations after exactly this many.
    int passes;
    // What the case passes through, checked at its end, so that none of them
    // holds by showing nothing.
    bool (*reached)(const Game& game);
};

const UnshownCase UNSHOWN_CASES[] = {
    {"explosions run, end and begin while the ship moves and fires",
     [](Game& g) {
         g.intro_timer = g.intro_duration;
         g.shooting = true;
         // The ship runs into the left edge in three passes, its explosion
         // following it.
         g.player.x = 20.0f;
         g.explosions = {{100.0f, 100.0f, false}, {g.player.x, g.player.y, true}, {300.0f, 200.0f, false}};
         // With the second explosion starting at 0, the three run out in different passes: this
         // one in the ninth, the last in the third and the ship's in the eleventh. The one left
         // after 18 passes is therefore the one that began with the hit.
         g.explosions[0].frame = 2;
         g.explosions[2].frame = 8;
         // In the line of fire there: hit by the first shot, some fifteen
         // passes in.
         g.enemies.emplace_back(5.0f, g.player.y - 100.0f);
     },
     {SDL_SCANCODE_LEFT}, 18,
     [](const Game& g) { return g.score == 10 && g.explosions.size() == 1 && g.explosions[0].frame < 10; }},
    {"the last life lost, then the scatter behind the game-over screen",
     [](Game& g) {
         g.intro_timer = g.intro_duration;
         g.lives = 1;
         for (int k = 0; k < 6; ++k) {
             g.enemies.emplace_back(100.0f + 60.0f * static_cast<float>(k), 100.0f);
         }
         // The shot spans 15 rows from 12 above the ship, so it overlaps the ship's box by 3 from
         // the start. The last life goes early and leaves passes for the scatter.
         g.enemy_bullets.emplace_back(g.player.x + 20.0f, g.player.y - 12.0f, true);
     },
     {}, 16,
     [](const Game& g) {
         // The enemies start out in formation, so finding them exploding shows that the scatter
         // behind the game-over screen has begun.
         return g.lives == 0 && std::all_of(g.enemies.begin(), g.enemies.end(), [](const Enemy& e) {
                    return e.exploding;
                });
     }},
    {"the settings panel open, the explosions running on",
     [](Game& g) {
         g.intro_timer = g.intro_duration;
         g.settings.show_settings = true;
         g.explosions = {{200.0f, 200.0f, false}, {g.player.x, g.player.y, true}};
         // Five passes take it from 5 to 10 and the sixth removes it. The other one stands at 9
         // after the ninth pass, which leaves exactly one at the end.
         g.explosions[1].frame = 5;
     },
     {SDL_SCANCODE_RIGHT}, 9,
     [](const Game& g) { return g.settings.show_settings && g.explosions.size() == 1; }},
    {"the intro, into the first wave",
     [](Game&) {},
     {SDL_SCANCODE_RIGHT}, 40,
     [](const Game& g) { return g.intro_timer == 40 && g.incoming_enemies.size() == 50; }},
};

class UnshownPassTest : public RenderingTest {
protected:
    // What two plays of a case are compared by. The states are kept for every pass, so a
    // difference can be traced to the pass where it began.
    struct Run {
        std::vector<std::string> states;  // after each pass
        bool reached = false;
        // One more number drawn after the last pass. If one play had used more or fewer random
        // numbers than the other, the sequences would have shifted and this would most likely
        // differ even where the states agree.
        int next_draw = 0;
        std::vector<Uint32> last_frame;
    };

    // The case from a fresh game; every pass drawn, or only the last.
    Run play(const UnshownCase& c, bool draw_every_pass) {
        // The seed is set before the game is made, so that random numbers used while making it
        // repeat as well.
        seed_random(7);
        make_game();
        c.set_up(*game);
        for (const SDL_Scancode key : c.held) {
            test_support::hold_key(key);
        }
        Run run;
        for (int pass = 1; pass <= c.passes; ++pass) {
            // The last pass is drawn in both plays, because last_frame needs a picture to compare.
            // A case must therefore have more than one pass, or the two plays would be the same.
            if (draw_every_pass || pass == c.passes) {
                game->run_frame();
            } else {
                game->run_frame_unshown();
            }
            // The state is taken after both kinds of pass, so an animation that stood still
            // without drawing would show in the very next entry.
            run.states.push_back(game_state(*game));
        }
        run.reached = c.reached(*game);
        run.next_draw = random_draw();
        run.last_frame = snapshot().pixels;
        return run;
    }
};

TEST_F(UnshownPassTest, LeavesTheGameAndTheShownFrameAsADrawnPassDoes) {
    for (const UnshownCase& c : UNSHOWN_CASES) {
        SCOPED_TRACE(c.name);
        const Run drawn = play(c, true);
        // Checked for the drawn play alone: the states of the other one are compared with it, so
        // it passes through the same points.
        ASSERT_TRUE(drawn.reached) << drawn.states.back();
        const Run unshown = play(c, false);
        for (size_t pass = 0; pass < drawn.states.size(); ++pass) {
            // Stops at the first pass that differs, since later ones would differ as a result and
            // hide where it began.
            ASSERT_EQ(unshown.states[pass], drawn.states[pass]) << "after pass " << pass + 1;
        }
        EXPECT_EQ(unshown.next_draw, drawn.next_draw) << "the random draws went another way";
        EXPECT_TRUE(unshown.last_frame == drawn.last_frame) << "the last frame's pixels differ";
    }
}

// ---------------------------------------------------------------- the frame

TEST_F(RenderingTest, FrameStartsFromTheStarFieldOrTheClearColour) {
    SDL_Surface* stars = IMG_Load(test_support::BACKGROUND_PNG);
    ASSERT_NE(stars, nullptr);
    // The file's own pixel format is not relied on. After the conversion each pixel is one word
    // laid out as in Snapshot::at().
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(stars, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(stars);
    ASSERT_NE(argb, nullptr);
    // With the picture the same size as the window it is copied one to one. Scaling would make the
    // pixel by pixel comparison meaningless.
    ASSERT_EQ(argb->w, 800);
    ASSERT_EQ(argb->h, 600);
    clear(BACKDROP);
    game->draw();
    const Snapshot frame = snapshot();
    int differing = 0;
    // The game is still in its intro, with "GET READY!" at row 300, so the rows are chosen to miss
    // the text.
    for (const int y : {0, 100, 450, 599}) {
        for (int x = 0; x < 800; ++x) {
            // The pitch is in bytes, and dividing it by four gives words per row.
            const Uint32 p = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
            const SDL_Color expected = {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8),
                                        static_cast<Uint8>(p), 255};
            // Counted instead of checked one by one, so that a wrong picture gives one message and
            // not up to 3200.
            differing += same_color(frame.at(x, y), expected) ? 0 : 1;
        }
    }
    SDL_FreeSurface(argb);
    EXPECT_EQ(differing, 0) << "pixels that differ from the star field";

    without_background();
    *game->clear_color = {70, 80, 90, 255};
    // The target is filled with another colour first, so the clear colour can come from draw()
    // alone and not from what was there before.
    clear(BACKDROP);
    game->draw();
    EXPECT_TRUE(shows(snapshot(), 5, 100, {70, 80, 90, 255}));
    *game->clear_color = BLACK;
    game->draw();
    EXPECT_TRUE(shows(snapshot(), 5, 100, BLACK));
}

// After a graphics reset the game gets a new renderer for its window; the
// background, the one texture it keeps, comes back with the frame's size.
TEST_F(RenderingTest, ARenewedRendererDrawsTheSameFrame) {
    end_intro();
    game->draw();
    const Snapshot before = snapshot();
    // The new renderer brings neither the old textures nor the old logical size with it, so both
    // are checked before the picture.
    ASSERT_TRUE(game->renew_renderer());
    ASSERT_NE(game->background_texture, nullptr);
    int width = 0;
    int height = 0;
    SDL_RenderGetLogicalSize(game->renderer, &width, &height);
    EXPECT_EQ(width, SCREEN_WIDTH);
    EXPECT_EQ(height, SCREEN_HEIGHT);
    // Fills the new target with a colour the game does not use. A draw that did nothing could
    // otherwise match by chance.
    clear(BACKDROP);
    game->draw();
    EXPECT_TRUE(snapshot() == before) << "the frame after the new renderer differs";
}

TEST_F(RenderingTest, SpritesLieOverExplosionsInTheirOrder) {
    without_background();
    end_intro();
    // One pixel where an explosion's ring, the ship, an incoming enemy, a
    // formation enemy, a player bullet and an enemy bullet all meet.
    const int px = 400;
    const int py = 300;
    const SDL_Color incoming_color = {255, 0, 255, 255};
    const SDL_Color formation_color = {0, 255, 255, 255};
    const SDL_Color player_shot = {200, 100, 50, 255};
    const SDL_Color enemy_shot = {50, 100, 200, 255};
    // Indexed by the number of layers added: with none the explosion's ring shows, and each
    // further layer has to take the pixel from the one before.
    const SDL_Color expected[] = {YELLOW, GREEN, incoming_color, formation_color, player_shot, enemy_shot};
    for (int layers = 0; layers < 6; ++layers) {
        // The centre is at 400 - 27 + 20 = 393, and the first frame's radius of 7 brings the ring
        // to 400. The explosion is made anew in each round because the draw moves it on and would
        // widen the ring.
        game->explosions = {ExplosionEffect(px - 27.0f, py - 20.0f, false)};  // ring through (px, py)
        game->player.x = px - 25.0f;
        // For the round without the ship it is moved to the top of the window, since there is no
        // switch to leave it out while lives remain.
        game->player.y = layers >= 1 ? py - 20.0f : 20.0f;
        game->incoming_enemies.clear();
        game->enemies.clear();
        game->player_bullets.clear();
        game->enemy_bullets.clear();
        if (layers >= 2) {
            // The shared pixel is at column 20 and row 25 of the sprite, below and between the
            // eyes, so the body colour shows there.
            game->incoming_enemies.push_back(plain_enemy(px - 20.0f, py - 25.0f, 0, incoming_color));
        }
        if (layers >= 3) {
            game->enemies.push_back(plain_enemy(px - 20.0f, py - 25.0f, 0, formation_color));
        }
        if (layers >= 4) {
            game->player_bullets.emplace_back(px - 2.0f, py - 7.0f, false);
            game->player_bullets.back().color = player_shot;
        }
        if (layers >= 5) {
            game->enemy_bullets.emplace_back(px - 2.0f, py - 7.0f, true);
            game->enemy_bullets.back().color = enemy_shot;
        }
        game->draw();
        EXPECT_TRUE(shows(snapshot(), px, py, expected[layers])) << layers << " layers over the explosion";
    }
}

TEST_F(RenderingTest, GameOverScreenCoversEverySprite) {
    without_background();
    end_intro();
    const SDL_Color incoming_color = {255, 0, 255, 255};
    const SDL_Color formation_color = {0, 255, 255, 255};
    struct Probe {
        int x;
        int y;
        SDL_Color at_one_life;
        SDL_Color at_game_over;
    };
    // Each point lies on its sprite, away from edges and eyes. The box covers columns 175 to 624
    // and rows 160 to 439, so points inside it turn into the panel colour and points outside into
    // black.
    const Probe probes[] = {
        {40, 100, incoming_color, BLACK},           // an incoming enemy outside the box
        {215, 280, formation_color, UI_BG_COLOR},   // a formation enemy inside the box
        {602, 257, WHITE, UI_BG_COLOR},             // a player bullet inside the box
        {702, 507, RED, BLACK},                     // an enemy bullet outside
        {57, 520, YELLOW, BLACK},                   // an explosion's ring
        {400, 560, {0, 15, 0, 255}, BLACK},         // the ship, darkest at one life
    };
    // The round with one life proves that each sprite is really visible at its point. Without it,
    // a sprite that was missing altogether would pass as covered.
    for (const int lives : {1, 0}) {
        game->lives = lives;
        game->incoming_enemies = {plain_enemy(20.0f, 80.0f, 0, incoming_color)};
        game->enemies = {plain_enemy(195.0f, 260.0f, 0, formation_color)};
        game->player_bullets = {Bullet(600.0f, 250.0f, false)};
        game->enemy_bullets = {Bullet(700.0f, 500.0f, true)};
        // Set again in each round: at its first frame the ring's right end is at 50 + 7 = 57,
        // where the probe looks.
        game->explosions = {ExplosionEffect(30.0f, 500.0f, false)};
        game->draw();
        const Snapshot frame = snapshot();
        for (const Probe& p : probes) {
            EXPECT_TRUE(shows(frame, p.x, p.y, lives > 0 ? p.at_one_life : p.at_game_over)) << lives << " lives";
        }
    }
}

TEST_F(RenderingTest, GetReadyIsDrawnOverTheGameOverScreen) {
    without_background();
    game->lives = 0;
    const TextMask get_ready = text_mask(game->font, "GET READY!");
    const int left = 400 - get_ready.w / 2;
    // The last moment of the intro: one less than the duration still shows the text, the full
    // duration does not.
    game->intro_timer = game->intro_duration - 1;
    game->draw();
    EXPECT_TRUE(shows_text(snapshot(), get_ready, left, 300, WHITE));
    end_intro();
    game->draw();
    EXPECT_FALSE(shows_text(snapshot(), get_ready, left, 300, WHITE)) << "the text comes from the intro alone";
}

TEST_F(RenderingTest, SettingsPanelHidesWhateverLiesBeneath) {
    game->settings.show_settings = true;
    game->draw();
    // The reference frame has nothing beneath the panel but a new game in its intro. The later
    // frames are compared with it as a whole, so even one sprite pixel shining through would fail.
    const Snapshot bare = snapshot();

    // A busy game in play, with the score line and every kind of sprite.
    end_intro();
    game->score = 990;
    game->enemies = {plain_enemy(100.0f, 100.0f, 1, RED), plain_enemy(220.0f, 150.0f, 0, GREEN)};
    game->incoming_enemies = {plain_enemy(500.0f, 200.0f, 0, WHITE)};
    game->player_bullets = {Bullet(300.0f, 300.0f, false)};
    game->enemy_bullets = {Bullet(420.0f, 330.0f, true)};
    game->explosions = {ExplosionEffect(380.0f, 280.0f, false)};
    game->draw();
    EXPECT_TRUE(snapshot() == bare) << "the panel covers the game in play";

    // A lost game during the intro: the game-over screen and "GET READY!".
    game->lives = 0;
    game->intro_timer = 0;
    game->draw();
    EXPECT_TRUE(snapshot() == bare) << "the panel covers the game-over screen and the intro text";

    game->settings.show_settings = false;
    game->draw();
    // With the panel closed the same game looks different, which shows that the equal frames above
    // came from the panel and not from an empty scene.
    EXPECT_FALSE(snapshot() == bare);
}

TEST_F(RenderingTest, ScoreLineShowsOnlyBetweenTheIntroAndGameOver) {
    struct Case {
        int width;
        int intro_timer;
        int lives;
        int score;
        bool score_line;
    };
    // 119 and 120 lie on either side of the intro's end. A negative score is shown with its sign,
    // no lives hide the line, and the odd width of 801 checks the right-hand place, 801 - 150 =
    // 651, and the centre, 801 / 2 = 400.
    const Case cases[] = {
        {800, 0, 3, 0, false},     {800, 119, 3, 0, false},     {800, 120, 3, 0, true},
        {800, 500, 2, -30, true},  {800, 500, 0, 70, false},    {801, 120, 1, 1230, true},
        {801, 10, 3, 0, false},
    };
    for (const Case& c : cases) {
        // The width has to be set before without_background(), which makes the game and with it a
        // target of that size. For the same reason the timer, lives and score are set after it.
        SCREEN_WIDTH = c.width;
        without_background();
        game->intro_timer = c.intro_timer;
        game->lives = c.lives;
        game->score = c.score;
        game->draw();
        const Snapshot frame = snapshot();
        const std::string what = "width " + std::to_string(c.width) + ", intro timer " +
                                 std::to_string(c.intro_timer) + ", " + std::to_string(c.lives) + " lives";
        if (c.score_line) {
            EXPECT_TRUE(shows_text(frame, text_mask(game->font, "Score: " + std::to_string(c.score)), 10, 10, WHITE))
                << what;
            EXPECT_TRUE(
                shows_text(frame, text_mask(game->font, "Lives: " + std::to_string(c.lives)), c.width - 150, 10, WHITE))
                << what;
        } else {
            int lit = 0;
            // The top 60 rows hold the score line and nothing else here: the game-over box and
            // "GET READY!" begin much lower.
            for (int y = 0; y < 60; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    lit += same_color(frame.at(x, y), BLACK) ? 0 : 1;
                }
            }
            EXPECT_EQ(lit, 0) << "lit pixels in the top rows, " << what;
        }
        if (c.intro_timer < 120) {
            const TextMask get_ready = text_mask(game->font, "GET READY!");
            EXPECT_TRUE(shows_text(frame, get_ready, c.width / 2 - get_ready.w / 2, 300, WHITE)) << what;
        }
    }
}

// ---------------------------------------------------------------- game over

class GameOverScreenTest : public RenderingTest {
protected:
    // without_background() makes a new game, so the intro and the lives have to be set after it or
    // they would be lost.
    void SetUp() override {
        RenderingTest::SetUp();
        without_background();
        end_intro();
        game->lives = 0;
    }
};

TEST_F(GameOverScreenTest, PanelAndOutlinesAt800By600) {
    game->draw();
    const Snapshot frame = snapshot();
    // The box is 450 by 280, so it starts at (800 - 450) / 2 = 175 and (600 - 280) / 2 = 160. A
    // second outline runs 3 pixels outside it, from 172 to 627 and from 157 to 442, with two black
    // pixels between the lines.
    expect_pixels(frame, {
        {10, 10, BLACK},        {171, 300, BLACK},     {172, 300, FRAME_RGB},   {173, 300, BLACK},
        {174, 300, BLACK},      {175, 300, FRAME_RGB}, {176, 300, UI_BG_COLOR}, {623, 300, UI_BG_COLOR},
        {624, 300, FRAME_RGB},  {625, 300, BLACK},     {627, 300, FRAME_RGB},   {628, 300, BLACK},
        {400, 156, BLACK},      {400, 157, FRAME_RGB}, {400, 158, BLACK},       {400, 160, FRAME_RGB},
        {400, 161, UI_BG_COLOR}, {400, 438, UI_BG_COLOR}, {400, 439, FRAME_RGB}, {400, 442, FRAME_RGB},
        {400, 443, BLACK},      {172, 157, FRAME_RGB}, {627, 442, FRAME_RGB},   {175, 160, FRAME_RGB},
        {624, 439, FRAME_RGB},  {790, 590, BLACK},
    });
    const GameOverLayout layout = game_over_layout();
    EXPECT_EQ(layout.box.x, 175);
    EXPECT_EQ(layout.box.y, 160);
}

TEST_F(GameOverScreenTest, ExactlyOneEntryIsHighlighted) {
    const GameOverLayout layout = game_over_layout();
    const char* labels[GAME_OVER_ENTRY_COUNT] = {"[R] Restart", "[Q] Quit", "[ESC] Settings"};
    // Where each label is centred, in the order of the entries. Restart starts at 250 and is
    // centred at 320, Quit starts at 410 and is centred at 480, and Settings lies below them in
    // the middle of the window.
    const int label_centres[GAME_OVER_ENTRY_COUNT] = {320, 480, 400};
    // The selection constants double as indices into the entries, so k == selection picks the
    // highlighted one. Going through all of them shows that the highlight also leaves the entry it
    // was on.
    for (int selection = GAME_OVER_RESTART; selection <= GAME_OVER_SETTINGS; ++selection) {
        game->settings.game_over_selection = selection;
        game->draw();
        const Snapshot frame = snapshot();
        for (int k = 0; k < GAME_OVER_ENTRY_COUNT; ++k) {
            const SDL_Rect& r = layout.entries[k];
            const bool lit = k == selection;
            const SDL_Color fill = lit ? UI_BUTTON_HOVER : UI_BUTTON_COLOR;
            // The highlight is a lighter fill plus a second frame 2 pixels inside the first.
            // Without it those inner pixels show the plain fill.
            const SDL_Color inner = lit ? FRAME_RGB : fill;
            const int y = r.y + 22;
            const std::string what = "entry " + std::to_string(k) + ", selection " + std::to_string(selection);
            EXPECT_TRUE(shows(frame, r.x, y, FRAME_RGB)) << what;
            EXPECT_TRUE(shows(frame, r.x + 1, y, fill)) << what;
            EXPECT_TRUE(shows(frame, r.x + 2, y, inner)) << what;
            EXPECT_TRUE(shows(frame, r.x + 3, y, fill)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w - 3, y, inner)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w - 1, y, FRAME_RGB)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w, y, UI_BG_COLOR)) << what;
            EXPECT_TRUE(shows(frame, r.x + 5, r.y + 2, inner)) << what;
            EXPECT_TRUE(shows(frame, r.x + 5, r.y + r.h - 3, inner)) << what;
            EXPECT_TRUE(shows(frame, r.x + 5, r.y + r.h - 4, fill)) << what;
            const TextMask label = text_mask(game->small_font, labels[k]);
            EXPECT_TRUE(shows_text(frame, label, label_centres[k] - label.w / 2, r.y + 8, WHITE)) << what;
        }
    }
    EXPECT_EQ(layout.entries[GAME_OVER_RESTART].x, 250);
    EXPECT_EQ(layout.entries[GAME_OVER_QUIT].x, 410);
    EXPECT_EQ(layout.entries[GAME_OVER_SETTINGS].y, 370);
}

TEST_F(GameOverScreenTest, TitleAndScoreAreCentredOnTheWindow) {
    game->score = 1230;
    game->draw();
    const Snapshot frame = snapshot();
    const TextMask title = text_mask(game->font, "GAME OVER");
    // Centred by whole numbers, so an odd width leaves its extra pixel on the right.
    const int left = 400 - title.w / 2;
    EXPECT_TRUE(shows_text(frame, title, left, 188, RED));
    // The red pixels around the title lie exactly in its box.
    int leftmost = 800;
    // The search looks for pure RED, which the darker or lighter copy beneath the title does not
    // have, so the copy cannot widen the result.
    int rightmost = -1;
    for (int y = 180; y < 250; ++y) {
        for (int x = 180; x < 620; ++x) {
            if (same_color(frame.at(x, y), RED)) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    }
    // Glyphs need not fill their box, so the outermost set columns of the mask are used. Comparing
    // with the box's own edges could be off by the empty margin. Both start out of range so that
    // the first set pixel replaces them.
    int first_column = title.w;
    int last_column = -1;
    for (int y = 0; y < title.h; ++y) {
        for (int x = 0; x < title.w; ++x) {
            if (title.at(x, y)) {
                first_column = std::min(first_column, x);
                last_column = std::max(last_column, x);
            }
        }
    }
    EXPECT_EQ(leftmost, left + first_column);
    EXPECT_EQ(rightmost, left + last_column);

    // The lighter copy two rows lower shows wherever the title leaves it.
    const TextMask shadow = title;
    int shadow_pixels = 0;
    for (int y = 0; y < shadow.h; ++y) {
        for (int x = 0; x < shadow.w; ++x) {
            // The title starts at row 188 and the copy at 190, so row y of the copy lies on row y
            // + 2 of the title. Pixels that the title sets there are left out because it covers
            // them.
            const bool under_title = y + 2 < title.h && title.at(x, y + 2);
            if (shadow.at(x, y) && !under_title) {
                const SDL_Color c = frame.at(left + x, 190 + y);
                // A range is accepted instead of one exact shade: clearly red, little green and
                // blue, and not the title's own colour.
                EXPECT_TRUE(c.r > 100 && c.g < 80 && c.b < 80 && !same_color(c, RED))
                    << "shadow pixel " << left + x << ", " << 190 + y << " is " << describe(c);
                ++shadow_pixels;
            }
        }
    }
    // Makes sure the loop has checked something; a title that hid the whole copy would pass
    // otherwise.
    EXPECT_GT(shadow_pixels, 0);

    const TextMask score = text_mask(game->font, "Final Score: 1230");
    EXPECT_TRUE(shows_text(frame, score, 400 - score.w / 2, 250, UI_TEXT_COLOR));

    game->score = -40;
    game->draw();
    const TextMask negative = text_mask(game->font, "Final Score: -40");
    EXPECT_TRUE(shows_text(snapshot(), negative, 400 - negative.w / 2, 250, UI_TEXT_COLOR));
}

TEST_F(GameOverScreenTest, NarrowWindowPlacesTheBoxByTruncation) {
    SCREEN_WIDTH = 401;
    // This makes a new game at the new width, which undoes what SetUp() prepared, so the intro and
    // the lives are set once more.
    without_background();
    end_intro();
    game->lives = 0;
    game->draw();
    const Snapshot frame = snapshot();
    // GX = (401 - 450) / 2 = -24, so Restart's left edge is at 51.
    EXPECT_TRUE(shows(frame, 51, 332, FRAME_RGB));
    EXPECT_TRUE(shows(frame, 52, 332, UI_BUTTON_HOVER));
    // Division cuts -49 / 2 to -24. Rounding down would give -25 and put the button's frame on
    // column 50, where the panel colour is expected.
    EXPECT_TRUE(shows(frame, 50, 332, UI_BG_COLOR));
    const TextMask title = text_mask(game->font, "GAME OVER");
    EXPECT_TRUE(shows_text(frame, title, 200 - title.w / 2, 188, RED)) << "centred on column 200";
}

// ---------------------------------------------------------------- settings panel

class SettingsPanelTest : public RenderingTest {
protected:
    // The star field and the running intro are left as they are, because the open panel hides
    // whatever is beneath it.
    void SetUp() override {
        RenderingTest::SetUp();
        game->settings.show_settings = true;
    }
};

TEST_F(SettingsPanelTest, PanelFramesTitleAndLabels) {
    game->draw();
    const Snapshot frame = snapshot();
    // The panel is 400 by 320 and starts at (200, 140), so it ends at column 599 and row 459. Its
    // second frame runs 3 pixels inside the first, from 203 to 596 and from 143 to 456.
    expect_pixels(frame, {
        {5, 5, BLACK},           {199, 300, BLACK},     {200, 300, FRAME_RGB},   {201, 300, UI_BG_COLOR},
        {202, 300, UI_BG_COLOR}, {203, 300, FRAME_RGB}, {204, 300, UI_BG_COLOR}, {596, 300, FRAME_RGB},
        {597, 300, UI_BG_COLOR}, {599, 300, FRAME_RGB}, {600, 300, BLACK},       {400, 139, BLACK},
        {400, 140, FRAME_RGB},   {400, 143, FRAME_RGB}, {400, 456, FRAME_RGB},   {400, 459, FRAME_RGB},
        {400, 460, BLACK},       {795, 595, BLACK},
    });
    const TextMask title = text_mask(game->font, "SETTINGS");
    EXPECT_TRUE(shows_text(frame, title, 400 - title.w / 2, 158, UI_BORDER_COLOR));
    struct Label {
        const char* text;
        // Says how x is meant: the centre of the text if true, otherwise its left edge.
        bool small_centred;
        int x;
        int y;
        SDL_Color color;
    };
    const Label labels[] = {
        {"SFX Volume", false, 220, 210, UI_TEXT_COLOR}, {"35%", false, 540, 239, UI_TEXT_COLOR},
        {"Music Volume", false, 220, 290, UI_TEXT_COLOR}, {"50%", false, 540, 319, UI_TEXT_COLOR},
        {"Fullscreen", false, 250, 362, UI_TEXT_COLOR},  {"Apply", true, 330, 408, WHITE},
        {"Close", true, 470, 408, WHITE},
    };
    for (const Label& l : labels) {
        const TextMask mask = text_mask(game->small_font, l.text);
        EXPECT_TRUE(shows_text(frame, mask, l.small_centred ? l.x - mask.w / 2 : l.x, l.y, l.color)) << l.text;
    }
    // Starts with a mode that is not the expected one, so a query that failed and left it alone
    // could not pass.
    SDL_BlendMode mode = SDL_BLENDMODE_MOD;
    SDL_GetRenderDrawBlendMode(game->renderer, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE) << "the draw blend mode is never changed";
}

// One slider at percent p: the filled part, the knob and the focus frame.
void expect_slider(const Snapshot& frame, const SDL_Rect& track, int p, bool hover, bool focused,
                   const std::string& what) {
    // The track is 300 pixels long, so 35 percent fills 105 of them. The colours below hold for 0
    // and for 5 percent or more: from 1 to 4 percent the knob's left edge would lie on or before
    // the track's first column, where the fill is expected.
    const int f = p * 300 / 100;
    const int x = track.x;
    const int y = track.y;
    const SDL_Color knob = hover ? UI_BUTTON_HOVER : UI_SLIDER_KNOB;
    // The knob is 24 wide and is centred on the end of the fill, from 12 pixels before it to 11
    // after it.
    const int knob_left = x + f - 12;
    // A column through the knob and the track, off the track's side edges.
    const int c = std::clamp(x + f, x + 1, x + 298);
    EXPECT_TRUE(shows(frame, c, y - 3, UI_BG_COLOR)) << what;
    // The knob stands out above and below the 24 rows of the track, from y - 2 to y + 25, with
    // white as its outer line.
    EXPECT_TRUE(shows(frame, c, y - 2, WHITE)) << what;
    EXPECT_TRUE(shows(frame, c, y - 1, knob)) << what;
    EXPECT_TRUE(shows(frame, c, y, focused ? FRAME_RGB : knob)) << what << ": the focus frame crosses the knob";
    EXPECT_TRUE(shows(frame, c, y + 1, knob)) << what;
    EXPECT_TRUE(shows(frame, c, y + 23, focused ? FRAME_RGB : knob)) << what;
    EXPECT_TRUE(shows(frame, c, y + 25, WHITE)) << what;
    EXPECT_TRUE(shows(frame, c, y + 26, UI_BG_COLOR)) << what;
    // The track's first column shows, from the top down, the focus frame, then the fill, and at 0
    // percent the knob that sits over it.
    EXPECT_TRUE(shows(frame, x, y + 12, focused ? FRAME_RGB : (f > 0 ? UI_SLIDER_FILL : knob))) << what;
    // Row y - 1 is inside the knob but above the track, so the knob's sides can be checked there
    // without the fill or the focus frame getting in the way.
    EXPECT_TRUE(shows(frame, knob_left, y - 1, WHITE)) << what;
    EXPECT_TRUE(shows(frame, knob_left + 1, y - 1, knob)) << what;
    EXPECT_TRUE(shows(frame, knob_left + 22, y - 1, knob)) << what;
    EXPECT_TRUE(shows(frame, knob_left + 23, y - 1, WHITE)) << what;
    EXPECT_TRUE(shows(frame, knob_left - 1, y - 1, UI_BG_COLOR)) << what;
    EXPECT_TRUE(shows(frame, knob_left + 24, y - 1, UI_BG_COLOR)) << what;
    // From 30 on, the middle of the fill is clear of the knob: with f = 30 the middle is at 15 and
    // the knob begins at 18. At x + f - 13 the fill has to reach right up to the knob.
    if (f >= 30) {
        // The fill covers the track's own outline; the focus frame covers both.
        EXPECT_TRUE(shows(frame, x + f / 2, y + 12, UI_SLIDER_FILL)) << what;
        EXPECT_TRUE(shows(frame, x + f / 2, y, focused ? FRAME_RGB : UI_SLIDER_FILL)) << what;
        EXPECT_TRUE(shows(frame, x + f - 13, y + 12, UI_SLIDER_FILL)) << what;
    }
    // Up to 270 the knob ends at x + 281 at the latest, so the empty track shows right after it
    // and at x + 290.
    if (f <= 270) {
        EXPECT_TRUE(shows(frame, x + f + 12, y + 12, UI_SLIDER_BG)) << what;
        EXPECT_TRUE(shows(frame, x + 290, y + 12, UI_SLIDER_BG)) << what;
        EXPECT_TRUE(shows(frame, x + 299, y + 12, FRAME_RGB)) << what << ": the track's outline";
    }
}

TEST_F(SettingsPanelTest, SlidersShowTheirPercentHoverAndFocus) {
    const SettingsPanelLayout layout = settings_panel_layout();
    struct Case {
        int sfx;
        int music;
        bool sfx_hover;
        bool music_hover;
        int selected;
    };
    // Between them the cases put both ends of the range on both sliders and mix hover and focus,
    // so that hover on one slider cannot be taken for focus on the other.
    const Case cases[] = {
        {0, 100, false, true, FOCUS_SFX_SLIDER},
        {35, 35, true, false, FOCUS_MUSIC_SLIDER},
        {100, 0, false, false, FOCUS_APPLY},
        {35, 50, true, false, FOCUS_SFX_SLIDER},
    };
    for (const Case& c : cases) {
        game->settings.sfx_percent = c.sfx;
        game->settings.music_percent = c.music;
        game->settings.sfx_slider_hover = c.sfx_hover;
        game->settings.music_slider_hover = c.music_hover;
        game->settings.selected_option = c.selected;
        game->draw();
        const Snapshot frame = snapshot();
        const std::string what = "effects " + std::to_string(c.sfx) + "%, music " + std::to_string(c.music) +
                                 "%, focus " + std::to_string(c.selected);
        expect_slider(frame, layout.sfx_track, c.sfx, c.sfx_hover, c.selected == FOCUS_SFX_SLIDER,
                      what + ", effects slider");
        expect_slider(frame, layout.music_track, c.music, c.music_hover, c.selected == FOCUS_MUSIC_SLIDER,
                      what + ", music slider");
        EXPECT_TRUE(shows_text(frame, text_mask(game->small_font, std::to_string(c.sfx) + "%"), 540, 239,
                               UI_TEXT_COLOR))
            << what;
        EXPECT_TRUE(shows_text(frame, text_mask(game->small_font, std::to_string(c.music) + "%"), 540, 319,
                               UI_TEXT_COLOR))
            << what;
    }
    // The named places: at 0 % the knob spans PX + 18 … PX + 41, at 100 % PX + 318 … PX + 341.
    EXPECT_EQ(layout.sfx_track.x - 12, 200 + 18);
    // The last column is 300 + 11 from the track's start, because the 24 columns of the knob
    // include its left edge at -12.
    EXPECT_EQ(layout.sfx_track.x + 300 + 11, 200 + 341);
}

TEST_F(SettingsPanelTest, ButtonsShowFocusAndHover) {
    const SettingsPanelLayout layout = settings_panel_layout();
    // The index k joins this list with focus_of and hovers below, so the three must keep the same
    // order.
    const SDL_Rect buttons[3] = {layout.apply_button, layout.close_button, layout.fullscreen_row};
    const int focus_of[3] = {FOCUS_APPLY, FOCUS_CLOSE, FOCUS_FULLSCREEN};
    struct Case {
        int selected;
        bool apply_hover;
        bool close_hover;
        bool fullscreen_hover;
    };
    // Several cases put the pointer on one button and the focus on another. Both then have the
    // lighter fill, but the inner frame belongs to the focus alone.
    const Case cases[] = {
        {FOCUS_APPLY, false, false, false},      {FOCUS_APPLY, false, true, false},
        {FOCUS_CLOSE, true, false, false},       {FOCUS_FULLSCREEN, false, false, false},
        {FOCUS_SFX_SLIDER, false, false, true},  {FOCUS_MUSIC_SLIDER, false, false, false},
    };
    for (const Case& c : cases) {
        game->settings.selected_option = c.selected;
        game->settings.apply_hover = c.apply_hover;
        game->settings.close_hover = c.close_hover;
        game->settings.fullscreen_hover = c.fullscreen_hover;
        game->draw();
        const Snapshot frame = snapshot();
        const bool hovers[3] = {c.apply_hover, c.close_hover, c.fullscreen_hover};
        for (int k = 0; k < 3; ++k) {
            const SDL_Rect& r = buttons[k];
            const bool focused = c.selected == focus_of[k];
            // Hover and focus give the same fill, so the fill alone does not tell them apart; the
            // inner frame does.
            const SDL_Color fill = focused || hovers[k] ? UI_BUTTON_HOVER : UI_BUTTON_COLOR;
            const SDL_Color inner = focused ? FRAME_RGB : fill;
            const int y = r.y + r.h / 2;
            const std::string what =
                "button " + std::to_string(focus_of[k]) + " with the focus on " + std::to_string(c.selected);
            EXPECT_TRUE(shows(frame, r.x - 1, y, UI_BG_COLOR)) << what;
            EXPECT_TRUE(shows(frame, r.x, y, FRAME_RGB)) << what;
            EXPECT_TRUE(shows(frame, r.x + 1, y, fill)) << what;
            EXPECT_TRUE(shows(frame, r.x + 2, y, inner)) << what;
            EXPECT_TRUE(shows(frame, r.x + 3, y, fill)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w - 3, y, inner)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w - 2, y, fill)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w - 1, y, FRAME_RGB)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w / 2, r.y + 2, inner)) << what;
            EXPECT_TRUE(shows(frame, r.x + r.w / 2, r.y + 1, fill)) << what;
        }
        // The check box and the label lie over the row, whatever its colour.
        EXPECT_TRUE(shows(frame, 225, 374, FRAME_RGB));
        EXPECT_TRUE(shows(frame, 226, 374, UI_SLIDER_BG));
        const TextMask label = text_mask(game->small_font, "Fullscreen");
        EXPECT_TRUE(shows_text(frame, label, 250, 362, UI_TEXT_COLOR));
    }
}

TEST_F(SettingsPanelTest, CheckMarkFollowsTheSwitch) {
    struct Point {
        int x;
        int y;
    };
    // On the two strokes (PX + 29, PY + 234) to (PX + 34, PY + 239) to (PX + 39, PY + 229).
    const Point mark[] = {{229, 374}, {231, 376}, {234, 379}, {236, 375}, {238, 371}, {239, 369}};
    // Going on, off and on again shows that the mark is removed as well as drawn, since both
    // directions start from the other picture.
    for (const bool fullscreen : {true, false, true}) {
        game->settings.fullscreen = fullscreen;
        game->draw();
        const Snapshot frame = snapshot();
        for (const Point& p : mark) {
            EXPECT_TRUE(shows(frame, p.x, p.y, fullscreen ? UI_SLIDER_FILL : UI_SLIDER_BG))
                << "fullscreen " << fullscreen;
        }
        // This point lies between the two strokes. It stays empty if the mark is made of lines and
        // not of a filled shape.
        EXPECT_TRUE(shows(frame, 232, 370, UI_SLIDER_BG)) << "beside the mark";
        EXPECT_TRUE(shows(frame, 242, 374, FRAME_RGB)) << "the box's right edge";
        EXPECT_FALSE(FULLSCREEN_MODE) << "the window follows the switch only on Apply";
    }
}

// ---------------------------------------------------------------- text

using TextOperation = void (Game::*)(const std::string&, int, int, SDL_Color);

struct TextOperationCase {
    const char* name;
    TextOperation operation;
    // Which of the game's two fonts the operation uses.
    bool small;
    bool centred;
    // Whether a failure prints a warning. The others fail silently, so a missing small font leaves
    // no trace in the output.
    bool reports;
};

const TextOperationCase TEXT_OPERATIONS[] = {
    {"draw_text", &Game::draw_text, false, false, true},
    {"draw_text_centered", &Game::draw_text_centered, false, true, false},
    {"draw_text_small", &Game::draw_text_small, true, false, false},
    {"draw_text_small_centered", &Game::draw_text_small_centered, true, true, false},
};

TEST_F(RenderingTest, MissingFontIsReportedOnlyByDrawText) {
    for (const TextOperationCase& op : TEXT_OPERATIONS) {
        for (const bool missing_own_font : {true, false}) {
            // Picks the font to take away. With missing_own_font it is the one the operation uses,
            // otherwise the other one: a small operation losing its own font and a large one
            // losing the other both come out as small_font.
            TTF_Font** missing = (op.small == missing_own_font) ? &game->small_font : &game->font;
            TTF_Font* const kept = *missing;
            *missing = nullptr;
            clear(BACKDROP);
            const Snapshot before = snapshot();
            CapturedOutput out(1);
            (game.get()->*op.operation)("Zarkovane", 300, 200, WHITE);
            (game.get()->*op.operation)("Zarkovane", 300, 200, WHITE);
            // The operation has run twice by now, so two lines are expected: the warning is
            // repeated at each call and not held back after the first.
            const std::string printed = out.text();
            // The results are stored before the font is put back, and the font is back before they
            // are checked, so the next round starts with both fonts in place.
            const bool unchanged = snapshot() == before;
            *missing = kept;
            const std::string what =
                std::string(op.name) + (missing_own_font ? " without its font" : " without the other font");
            if (missing_own_font) {
                EXPECT_EQ(printed, op.reports ? "Warning: Font is null, cannot render text\n"
                                                "Warning: Font is null, cannot render text\n"
                                              : "")
                    << what;
                EXPECT_TRUE(unchanged) << what << " draws nothing";
            } else {
                EXPECT_EQ(printed, "") << what;
                EXPECT_FALSE(unchanged) << what << " still draws";
            }
        }
    }
}

TEST_F(RenderingTest, FrameWithoutTheLargeFontWarnsTwicePerFrame) {
    // With the intro over, the large font is used for the score and the lives. During the intro
    // the warnings would come from "GET READY!" instead.
    end_intro();
    TTF_Font* const kept = game->font;
    game->font = nullptr;
    CapturedOutput out(1);
    game->draw();
    game->draw();
    const std::string printed = out.text();
    // The game must have its own pointer back before it is torn down, or the font would be lost to
    // it.
    game->font = kept;
    std::string expected;
    // Two frames with two texts each give four lines.
    for (int i = 0; i < 4; ++i) {
        expected += "Warning: Font is null, cannot render text\n";
    }
    EXPECT_EQ(printed, expected) << "the score and the lives, every frame";
}

TEST_F(RenderingTest, FailedRasterisationIsReportedOnlyByDrawText) {
    // The rasteriser gives no surface for an empty text.
    for (const TextOperationCase& op : TEXT_OPERATIONS) {
        clear(BACKDROP);
        const Snapshot before = snapshot();
        CapturedOutput out(1);
        (game.get()->*op.operation)("", 300, 200, WHITE);
        const std::string printed = out.text();
        EXPECT_TRUE(snapshot() == before) << op.name;
        if (op.reports) {
            const std::string prefix = "Warning: Failed to render text surface: ";
            ASSERT_EQ(printed.rfind(prefix, 0), 0u) << printed;
            // The first line break is also the last character, so the warning is a single complete
            // line.
            EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
            // One more than the prefix would be just the line break, so anything longer means that
            // a reason follows.
            EXPECT_GT(printed.size(), prefix.size() + 1) << "the library's error text follows";
        } else {
            EXPECT_EQ(printed, "") << op.name;
        }
    }
}

TEST_F(RenderingTest, TextIsPlacedAtItsLeftEdgeOrCentredWithTheOddPixelRight) {
    // Only a text of odd width can show on which side the extra pixel goes, and widths depend on
    // the font. The mix of long, narrow and wide texts is there to offer one for both fonts.
    const char* candidates[] = {"Zarkovane", "GET READY!", "Score: 1", "Score: 12", "Lives: 3", "Apply", "Close",
                                "I",         "Il",         "Ill",      "W",         "Wi",       "Wil"};
    for (const TextOperationCase& op : TEXT_OPERATIONS) {
        TTF_Font* font = op.small ? game->small_font : game->font;
        std::string text;
        int w = 0;
        for (const char* candidate : candidates) {
            int h = 0;
            TTF_SizeText(font, candidate, &w, &h);
            // Leaving the loop here keeps w as the width of the chosen text. If no candidate fits,
            // text stays empty and the check below stops the test instead of letting it prove
            // nothing.
            if (w % 2 == 1) {
                text = candidate;
                break;
            }
        }
        ASSERT_FALSE(text.empty()) << "no text of odd width for " << op.name;
        const TextMask mask = text_mask(font, text);
        ASSERT_EQ(mask.w, w);
        for (const SDL_Color color : {WHITE, SDL_Color{255, 50, 50, 255}}) {
            clear(BACKDROP);
            (game.get()->*op.operation)(text, 400, 100, color);
            // With a width of 51, 51 / 2 = 25 puts the left edge at 375, so 25 columns lie before
            // column 400 and 26 from it on.
            const int left = op.centred ? 400 - w / 2 : 400;
            // The whole frame is compared, so a second copy, a shadow or a filled box behind the
            // text would fail as surely as a wrong position.
            EXPECT_TRUE(shows_only_text(snapshot(), mask, left, 100, color, BACKDROP))
                << op.name << " \"" << text << "\" of width " << w;
        }
    }
}

}  // namespace
