// The simulation, frame by frame on a real headless Game: the intro, waves
// flying in, the formation's sweep and step down, both sides' fire, bullets
// leaving the screen, collisions, score and lives, the scatter after a lost
// game and the wave timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "game.h"
#include "harness.h"
#include "invariants.h"
#include "random.h"

using test_support::hold_key;
using test_support::push_key;

namespace {

// A member of the formation that never wobbles, so only the rules under test
// move it.
Enemy still_enemy(float x, float y) {
    // The constructor takes draws from the shared generator, so a test that counts or replays
    // draws has to build its enemies first and seed afterwards.
    Enemy enemy(x, y);
    enemy.wobble_direction = 0;
    return enemy;
}

// An enemy of a wave on its way down to `target_y`.
Enemy incoming_enemy(float x, float y, float target_y) {
    // Landing is governed by `target_y` and `entry_speed`: with 2 pixels a frame, an enemy started
    // at -400 for a place at 50 needs 225 frames, which keeps it on its way for the whole of a
    // short test.
    Enemy enemy = still_enemy(x, y);
    enemy.target_y = target_y;
    enemy.entry_speed = 2.0f;
    return enemy;
}

// Reseeds the one shared generator and returns its first `count` draws. The generator is left
// `count` draws into the sequence, so a caller that wants the game to see the same draws must seed
// again before it runs the game.
std::vector<int> draws_from(unsigned seed, int count) {
    seed_random(seed);
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(random_draw());
    }
    return draws;
}

// How many draws have been taken since the generator was seeded with `seed`:
// the next few draws are looked up in the replayed sequence. Consumes draws.
int draws_taken_since(unsigned seed) {
    // Six draws in a row serve as the fingerprint of a position, because one draw alone could turn
    // up at several places. At most 2000 positions are tried, and -1 tells the caller that none
    // matched. If three draws were taken, the next six equal elements 3 to 8 of the replay and the
    // result is 3.
    constexpr int window = 6;
    constexpr int limit = 2000;
    std::vector<int> next;
    for (int i = 0; i < window; ++i) {
        next.push_back(random_draw());
    }
    // The extra `window` elements keep the last comparison inside the vector: at i = 1999 it reads
    // up to index 2004 of 2006 elements. The replay also reseeds the generator, so the count can
    // be asked for once per seeding, and a test seeds again before the next frame it measures.
    const std::vector<int> sequence = draws_from(seed, limit + window);
    for (int i = 0; i < limit; ++i) {
        if (std::equal(next.begin(), next.end(), sequence.begin() + i)) {
            return i;
        }
    }
    return -1;
}

// The scatter's mapping of one draw onto [-half_range, +half_range].
float spread(int draw, float half_range) {
    // A draw of 0 gives -half_range and 32767 gives +half_range, so with a half range of 5 the
    // result runs from -5 to 5. Results are compared with EXPECT_FLOAT_EQ, since the game may
    // round its steps in a different order.
    return static_cast<float>(draw) / 32767.0f * (2.0f * half_range) - half_range;
}

// A seed whose first draw lets the formation fire (remainder 0 to 4) or not.
unsigned seed_whose_first_draw_fires(bool fires, unsigned after = 0) {
    // The search starts one past `after`, so passing back the last result yields a new seed each
    // time. It has no upper bound and ends when a seed fits. The generator has already given its
    // first draw on return, so the caller must seed again with the result.
    for (unsigned seed = after + 1;; ++seed) {
        seed_random(seed);
        if ((random_draw() % 100 <= 4) == fires) {
            return seed;
        }
    }
}

// Mixer channels on which `chunk` was the last sound started; the mixer keeps
// that record after the sound has ended.
int channels_started_with(const Mix_Chunk* chunk) {
    int count = 0;
    // With -1 the mixer reports how many channels are allocated and changes nothing. A channel
    // counts once however often the chunk was started on it, so the result is a number of channels
    // rather than of plays.
    const int channels = Mix_AllocateChannels(-1);
    for (int channel = 0; channel < channels; ++channel) {
        if (Mix_GetChunk(channel) == chunk) {
            ++count;
        }
    }
    return count;
}

// A channel that has played nothing has a null chunk, so taking those away leaves the channels on
// which some sound was started, whichever sound it was.
int channels_started() {
    const int channels = Mix_AllocateChannels(-1);
    return channels - channels_started_with(nullptr);
}

// The base class supplies `game`, and tests reach straight into its public state to set up a
// situation. They then run whole frames with update(), or call check_collisions() or enemy_shoot()
// alone when movement would blur the numbers. A test that needs a new game, for instance under
// another screen size, calls make_game() again.
class SimulationTest : public test_support::GameTest {
protected:
    // Ends the intro without its wave: the next update is a play frame.
    void begin_play() { game->intro_timer = game->intro_duration; }

    // Runs updates without reading events. Arrow keys set through hold_key still count, but a fire
    // key pushed into the queue has no effect until handle_events() is called, which is why
    // press_fire() and release_fire() do both.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            game->update();
        }
    }

    // The fire key as the player presses and lets it go, through the event queue.
    void press_fire() {
        push_key(SDLK_SPACE, true);
        game->handle_events();
    }
    void release_fire() {
        push_key(SDLK_SPACE, false);
        game->handle_events();
    }

    // The returned reference points into a vector, so the next bullet added may leave it dangling.
    // The last argument is false for a bullet that flies up and true for one that flies down, 7
    // pixels a frame either way.
    Bullet& add_player_bullet(float x, float y) { return game->player_bullets.emplace_back(x, y, false); }
    Bullet& add_enemy_bullet(float x, float y) { return game->enemy_bullets.emplace_back(x, y, true); }
};

// ---------------------------------------------------------------------------
// The intro

TEST_F(SimulationTest, IntroMovesTheShipAndBulletsWhileTheFirstWaveWaitsAboveTheScreen) {
    // Seeded before the first frame, so that the wave's random looks can be replayed from the same
    // seed once the intro is over.
    const unsigned seed = 11;
    seed_random(seed);
    press_fire();
    ASSERT_TRUE(game->shooting);
    hold_key(SDL_SCANCODE_LEFT);
    add_player_bullet(200.0f, 100.0f);
    // It moves to 537 before the check, and its 15 pixels of height then reach 552, past the
    // ship's top at 550. Its x of 400 lies within the ship, which has moved to 368 and is 50 wide.
    add_enemy_bullet(400.0f, 530.0f);  // lands on the ship in the first frame

    std::vector<Enemy> wave;
    for (int frame = 1; frame <= 120; ++frame) {
        game->update();
        ASSERT_EQ(game->intro_timer, frame);
        // The fire key is held all through the intro. A cooldown that stays at 0 shows that the
        // frames of holding are not even counted yet, so no shot can come early in the first play
        // frames.
        EXPECT_EQ(game->shoot_cooldown, 0) << "intro frame " << frame;
        EXPECT_TRUE(game->enemies.empty()) << "intro frame " << frame;
        EXPECT_EQ(game->spawn_timer, 0) << "intro frame " << frame;
        // One frame shows what already runs in the intro: the ship goes from 375 to 368, the
        // player's bullet from 100 to 93, and the enemy bullet costs one of three lives.
        if (frame == 1) {
            EXPECT_EQ(game->player.x, 368.0f);
            ASSERT_EQ(game->player_bullets.size(), 1u);
            EXPECT_EQ(game->player_bullets[0].y, 93.0f);
            EXPECT_TRUE(game->enemy_bullets.empty()) << "bullets are checked against the ship in the intro";
            EXPECT_EQ(game->lives, 2);
        }
        // The wave is made in frame 31 and then waits. The copy taken there is the reference for
        // the other 89 intro frames, in which not even the wobble may start.
        if (frame <= 30) {
            ASSERT_TRUE(game->incoming_enemies.empty()) << "intro frame " << frame;
        } else if (frame == 31) {
            ASSERT_EQ(game->incoming_enemies.size(), 50u);
            wave = game->incoming_enemies;
        } else {
            ASSERT_EQ(game->incoming_enemies.size(), 50u) << "intro frame " << frame;
            for (size_t i = 0; i < wave.size(); ++i) {
                const Enemy& enemy = game->incoming_enemies[i];
                ASSERT_EQ(enemy.x, wave[i].x) << "intro frame " << frame << ", enemy " << i;
                ASSERT_EQ(enemy.y, wave[i].y) << "intro frame " << frame << ", enemy " << i;
                ASSERT_EQ(enemy.wobble_offset, 0.0f) << "intro frame " << frame << ", enemy " << i;
            }
        }
    }
    // The placed bullet starts at 100 and loses 7 a frame, so it is at -5 and gone in frame 15. An
    // empty list after 120 frames therefore means that the held key fired nothing.
    EXPECT_TRUE(game->player_bullets.empty()) << "the intro's only shot is the one placed by the test";
    hold_key(SDL_SCANCODE_LEFT, false);

    // Five rows of ten, row by row and left to right, each row as far above
    // the screen as its place lies below the top.
    for (int row = 1; row <= 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            // The wave is stored row after row, so row 2, column 3 is element 13, at x 230 and y
            // -100. Since a row starts as far above the top as it will end below it, row n travels
            // 100 * n pixels and needs 50 * n frames.
            const Enemy& enemy = wave[static_cast<size_t>((row - 1) * 10 + column)];
            EXPECT_EQ(enemy.x, static_cast<float>(50 + 60 * column)) << "row " << row << ", column " << column;
            EXPECT_EQ(enemy.y, static_cast<float>(-50 * row)) << "row " << row << ", column " << column;
            EXPECT_EQ(enemy.target_y, static_cast<float>(50 * row));
            EXPECT_EQ(enemy.entry_speed, 2.0f);
            EXPECT_FALSE(enemy.exploding);
        }
    }
    // Nothing but the wave drew from the generator, one enemy after the other.
    seed_random(seed);
    // Building an expected enemy takes the same draws as building the real one did. One draw too
    // many or too few anywhere in the intro would shift the sequence and show up in the enemies
    // after it. The position plays no part in the draws, hence the zeros.
    for (size_t i = 0; i < wave.size(); ++i) {
        const Enemy expected(0.0f, 0.0f);
        EXPECT_EQ(wave[i].rotation_speed, expected.rotation_speed) << "enemy " << i;
        EXPECT_EQ(wave[i].color, expected.color) << "enemy " << i;
        EXPECT_EQ(wave[i].shape, expected.shape) << "enemy " << i;
        EXPECT_EQ(wave[i].wobble_direction, expected.wobble_direction) << "enemy " << i;
    }

    // The first play frame: the wave starts down and the fire key counts.
    game->update();
    // The intro timer stops at its duration instead of counting on. From here the cooldown and the
    // wave timer move, and each incoming enemy takes its first 2-pixel step.
    EXPECT_EQ(game->intro_timer, 120);
    EXPECT_EQ(game->shoot_cooldown, 1);
    EXPECT_EQ(game->spawn_timer, 1);
    ASSERT_EQ(game->incoming_enemies.size(), 50u);
    for (size_t i = 0; i < wave.size(); ++i) {
        EXPECT_EQ(game->incoming_enemies[i].y, wave[i].y + 2.0f) << "enemy " << i;
        EXPECT_EQ(game->incoming_enemies[i].x, wave[i].x) << "enemy " << i;
    }
}

// ---------------------------------------------------------------------------
// Waves flying in and the formation

TEST_F(SimulationTest, RowsLandEveryFiftyPlayFramesAndJoinRightToLeft) {
    // The ship loses 7 a frame while its x is above 0, so from 375 it comes to rest at -3 after 54
    // frames, well inside the intro's 120. Its right edge is then at 47, while the leftmost column
    // stands at 50.
    hold_key(SDL_SCANCODE_LEFT);  // the ship waits left of every column, out of the formation's fire
    frames(120);
    ASSERT_EQ(game->incoming_enemies.size(), 50u);

    int landings = 0;
    for (int frame = 1; frame <= 250; ++frame) {
        // Both values have to be read before the update. That update uses up `move_down` and may
        // turn the direction round, and the expected place of a landing row depends on what they
        // were when the frame began.
        const bool step_frame = game->move_down;
        const int direction = game->enemy_direction;
        const size_t before = game->enemies.size();
        game->update();
        // A lost game would scatter the enemies, and the later checks would then fail for reasons
        // that have nothing to do with landing.
        ASSERT_GT(game->lives, 0);

        // Integer division makes this a staircase: 0 up to frame 49, 10 from frame 50, 20 from
        // frame 100 and 50 at frame 250. The two lists must always add up to 50, so an enemy
        // changes lists without being lost or doubled.
        const size_t landed = static_cast<size_t>(10 * (frame / 50));
        ASSERT_EQ(game->enemies.size(), landed) << "play frame " << frame;
        ASSERT_EQ(game->incoming_enemies.size(), 50u - landed) << "play frame " << frame;
        for (const Enemy& enemy : game->incoming_enemies) {
            // The start height is the mirror of the target, so a row's height follows from the
            // frame alone: the top row is at -50 + 2 * 25 = 0 in frame 25 and at 50 in frame 50.
            ASSERT_EQ(enemy.y, -enemy.target_y + 2.0f * static_cast<float>(frame)) << "play frame " << frame;
            ASSERT_EQ(enemy.wobble_offset, 0.0f) << "an enemy on its way does not wobble";
        }
        if (game->enemies.size() == before) {
            continue;
        }
        ++landings;
        // The new row lands on its place and, in the same frame, wobbles and
        // is swept (or stepped down) with the rest of the formation.
        const int row = frame / 50;
        // The ten newcomers are the elements from `before` on, in reverse column order: k = 0 is
        // column 9 at x 590 and k = 9 is column 0 at x 50. A landing frame either sweeps the row
        // by one pixel or steps it down by 20, never both.
        for (size_t k = 0; k < 10; ++k) {
            const Enemy& enemy = game->enemies[before + k];
            const float column_x = static_cast<float>(50 + 60 * (9 - static_cast<int>(k)));
            EXPECT_EQ(enemy.x, column_x + (step_frame ? 0.0f : static_cast<float>(direction)))
                << "row " << row << ", appended " << k;
            EXPECT_EQ(enemy.y, static_cast<float>(50 * row + (step_frame ? 20 : 0))) << "row " << row;
            EXPECT_EQ(enemy.target_y, static_cast<float>(50 * row));
            // An offset of 0 can only grow with direction 1; with the other direction it stays at
            // 0 in this first wobbling frame.
            EXPECT_EQ(enemy.wobble_offset, enemy.wobble_direction == 1 ? WOBBLE_SPEED : 0.0f) << "row " << row;
        }
    }
    EXPECT_EQ(landings, 5);
    EXPECT_TRUE(game->incoming_enemies.empty());
}

// The entry step is cut off at the target. From 49 a step of 2 would reach 51, but the enemy must
// end at 50 and change lists in that same frame, while from 47.5 it reaches 49.5 and has to stay
// where it is.
TEST_F(SimulationTest, AnArrivingEnemyStopsExactlyOnItsPlace) {
    struct Case {
        float y;
        float target_y;
        bool arrives;
        float y_after;
    };
    const Case cases[] = {
        {48.0f, 50.0f, true, 50.0f},     // reaches it exactly
        {49.0f, 50.0f, true, 50.0f},     // would overshoot to 51
        {49.9f, 50.0f, true, 50.0f},
        {47.5f, 50.0f, false, 49.5f},    // still short
        {-250.0f, 250.0f, false, -248.0f},
    };
    // One game serves all five cases, because five frames are far from the 60 after which the wave
    // timer would put a new wave into the emptied lists.
    begin_play();
    for (const Case& c : cases) {
        game->enemies.clear();
        game->incoming_enemies.clear();
        game->incoming_enemies.push_back(incoming_enemy(300.0f, c.y, c.target_y));
        game->update();
        // The enemy must be in exactly one of the two lists, so the list it belongs in is checked
        // for one element and the other for none.
        const std::vector<Enemy>& list = c.arrives ? game->enemies : game->incoming_enemies;
        ASSERT_EQ(list.size(), 1u) << "from y " << c.y;
        EXPECT_EQ((c.arrives ? game->incoming_enemies : game->enemies).size(), 0u) << "from y " << c.y;
        EXPECT_EQ(list[0].y, c.y_after) << "from y " << c.y;
    }
}

// The side is judged after the move: 1 - 1 = 0 touches on the left and 2 - 1 = 1 does not. On the
// right the limit is the screen width less the enemy's 40 pixels, so 759 + 1 = 760 touches on a
// screen 800 wide, while one 1024 wide needs 984.
TEST_F(SimulationTest, TouchingASideTakesAMovedFrameThenAStepFrame) {
    struct Case {
        int screen_width;
        float x;
        int direction;
        bool touches;
    };
    const Case cases[] = {
        {800, 1.0f, -1, true},   {800, 0.5f, -1, true},    {800, 2.0f, -1, false},
        {800, 759.0f, 1, true},  {800, 758.0f, 1, false},  {800, 759.5f, 1, true},
        {1024, 983.0f, 1, true}, {1024, 982.0f, 1, false}, {1024, 759.0f, 1, false},
    };
    for (const Case& c : cases) {
        // The width is set before the game is built, so each case runs from its first moment on a
        // screen of that size.
        SCREEN_WIDTH = c.screen_width;
        make_game();
        begin_play();
        game->enemy_direction = c.direction;
        // The touching enemy comes first: the sweep must still move the others.
        game->enemies = {still_enemy(c.x, 100.0f), still_enemy(400.0f, 160.0f)};
        // This enemy has 450 pixels to go, or 225 frames, so it stays on its way through the
        // frames checked here and can show that the formation's moves leave its x alone.
        game->incoming_enemies = {incoming_enemy(300.0f, -400.0f, 50.0f)};
        const float d = static_cast<float>(c.direction);
        const std::string where = std::to_string(c.screen_width) + " wide, from x " + std::to_string(c.x);

        // First frame of the pair: the whole formation moves sideways, and a touch is merely noted
        // in `move_down`. The height and the direction must not change yet.
        game->update();
        EXPECT_EQ(game->enemies[0].x, c.x + d) << where;
        EXPECT_EQ(game->enemies[1].x, 400.0f + d) << where;
        EXPECT_EQ(game->enemies[0].y, 100.0f) << where;
        EXPECT_EQ(game->move_down, c.touches) << where;
        EXPECT_EQ(game->enemy_direction, c.direction) << where;

        // Second frame: after a touch the formation goes down 20 pixels without moving sideways,
        // the flag is cleared and the direction turns. Without a touch this is one more sideways
        // step.
        game->update();
        if (c.touches) {
            EXPECT_EQ(game->enemies[0].x, c.x + d) << where;
            EXPECT_EQ(game->enemies[1].x, 400.0f + d) << where;
            EXPECT_EQ(game->enemies[0].y, 120.0f) << where;
            EXPECT_EQ(game->enemies[1].y, 180.0f) << where;
            EXPECT_FALSE(game->move_down) << where;
            EXPECT_EQ(game->enemy_direction, -c.direction) << where;

            // The first step back takes the enemy off the side again, from 760 to 759 for example.
            // It must not count as a new touch, or the formation would step down again and again
            // at the edge.
            game->update();
            EXPECT_EQ(game->enemies[0].x, c.x) << where << ": the sweep goes on the other way";
            EXPECT_EQ(game->enemies[1].x, 400.0f) << where;
            EXPECT_EQ(game->enemies[0].y, 120.0f) << where;
        } else {
            EXPECT_EQ(game->enemies[0].x, c.x + 2.0f * d) << where;
            EXPECT_EQ(game->enemies[0].y, 100.0f) << where;
            EXPECT_EQ(game->enemy_direction, c.direction) << where;
        }
        // Enemies on their way are never swept nor stepped down.
        EXPECT_EQ(game->incoming_enemies[0].x, 300.0f) << where;
    }
}

// The step frame must cope with there being no enemy to step. The flag is cleared and the
// direction goes from 1 to -1 once, and the second update shows that it does not go on flipping.
TEST_F(SimulationTest, AnEmptyFormationOnlyFlipsTheDirection) {
    begin_play();
    game->move_down = true;
    game->update();
    EXPECT_EQ(game->enemy_direction, -1);
    EXPECT_FALSE(game->move_down);
    game->update();
    EXPECT_EQ(game->enemy_direction, -1);
    EXPECT_FALSE(game->move_down);
}

TEST_F(SimulationTest, AFormationShotEmptyInItsTouchFrameOnlyFlipsNext) {
    begin_play();
    game->enemies = {still_enemy(759.0f, 100.0f)};
    // The bullet moves from 130 to 123 and then covers 770 to 775 across and 123 to 138 down,
    // inside the enemy that has just moved to 760, 100.
    add_player_bullet(770.0f, 130.0f);
    // From -400 this enemy moves 2 pixels in each of the two updates and ends at -396, which shows
    // that the step down of an emptied formation does not reach it.
    game->incoming_enemies = {incoming_enemy(300.0f, -400.0f, 50.0f)};

    // The order within a frame matters here: the sweep notes the touch first and the collision
    // check empties the formation afterwards, so the flag outlives the enemy that set it.
    game->update();  // moves to 760, touches the side, and is shot
    EXPECT_TRUE(game->move_down);
    EXPECT_TRUE(game->enemies.empty());
    EXPECT_EQ(game->score, 10);
    EXPECT_EQ(game->enemy_direction, 1);

    game->update();
    EXPECT_FALSE(game->move_down);
    EXPECT_EQ(game->enemy_direction, -1);
    EXPECT_EQ(game->incoming_enemies[0].y, -396.0f);
    EXPECT_EQ(game->incoming_enemies[0].x, 300.0f);
}

// ---------------------------------------------------------------------------
// The ship and its fire

TEST_F(SimulationTest, ArrowKeysMoveTheShipLeftStepFirst) {
    struct Case {
        float x;
        bool left;
        bool right;
        float expected;
    };
    // A step left needs x above 0 and a step right is tested on the result, so with both keys held
    // 750 goes to 743 and back to 750, while 0 skips the left step and ends at 7. The limits are
    // tested before the step and not after it, so the ship may overrun the edge: 3 becomes -4 and
    // 748 becomes 755.
    const Case cases[] = {
        {375.0f, true, false, 368.0f}, {375.0f, false, true, 382.0f}, {375.0f, true, true, 375.0f},
        {375.0f, false, false, 375.0f}, {3.0f, true, false, -4.0f},   {0.0f, true, true, 7.0f},
        {750.0f, true, true, 750.0f},   {748.0f, false, true, 755.0f}, {755.0f, false, true, 755.0f},
    };
    begin_play();
    for (const Case& c : cases) {
        game->player.x = c.x;
        hold_key(SDL_SCANCODE_LEFT, c.left);
        hold_key(SDL_SCANCODE_RIGHT, c.right);
        game->update();
        EXPECT_EQ(game->player.x, c.expected)
            << "from x " << c.x << (c.left ? " left" : "") << (c.right ? " right" : "");
        EXPECT_EQ(game->player.y, 550.0f);
    }
}

TEST_F(SimulationTest, HoldingFireShootsOnTheFourthFrameThenEveryFourth) {
    ASSERT_NE(game->shoot_sound, nullptr) << "the shot sound is among the assets";
    begin_play();
    hold_key(SDL_SCANCODE_RIGHT);  // the shot leaves from where the ship has just moved
    press_fire();
    ASSERT_TRUE(game->shooting);

    // The cooldown counts the frames of holding. It reads 1, 2 and 3, then returns to 0 in the
    // fourth frame, which is the one that fires, so twelve frames give three shots.
    const int cooldowns[] = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0};
    size_t shots = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        std::vector<float> heights;
        // Heights are noted before the update, so that afterwards each older shot can be shown to
        // have risen by exactly 7. A new shot is appended behind them and leaves their indices as
        // they were.
        for (const Bullet& bullet : game->player_bullets) {
            heights.push_back(bullet.y);
        }
        game->update();
        EXPECT_EQ(game->shoot_cooldown, cooldowns[frame - 1]) << "frame " << frame << " of holding";
        EXPECT_EQ(game->player.x, 375.0f + 7.0f * static_cast<float>(frame));
        const bool fires = frame % 4 == 0;
        shots += fires ? 1 : 0;
        ASSERT_EQ(game->player_bullets.size(), shots) << "frame " << frame << " of holding";
        for (size_t i = 0; i < heights.size(); ++i) {
            EXPECT_EQ(game->player_bullets[i].y, heights[i] - 7.0f) << "frame " << frame;
        }
        if (fires) {
            const Bullet& shot = game->player_bullets.back();
            // The ship moves first, then fires, and then the bullets move. So the shot's x is the
            // ship's new x plus 23, and a shot created at the ship's 550 is already at 543 when
            // the frame ends.
            EXPECT_EQ(shot.x, game->player.x + 23.0f) << "frame " << frame;
            EXPECT_EQ(shot.y, game->player.y - 7.0f) << "moved once in the frame it is fired";
            EXPECT_FALSE(shot.is_enemy);
            EXPECT_EQ(shot.color, WHITE);
            EXPECT_EQ(shot.width, 5);
            EXPECT_EQ(shot.height, 15);
        }
        // Sounds are looked at around the first shot only, because later shots may start on
        // further channels and the count would then depend on how long each sound lasts.
        if (frame == 3) {
            EXPECT_EQ(channels_started(), 0) << "no sound before the first shot";
        }
        if (frame == 4) {
            EXPECT_EQ(channels_started_with(game->shoot_sound), 1) << "the first shot plays its sound";
        }
    }
    hold_key(SDL_SCANCODE_RIGHT, false);
    release_fire();
    // The oldest shot is still far below the top edge here and for the rest of the test, so the
    // size of the list counts shots fired and is not lowered by bullets leaving.
    frames(6);
    EXPECT_EQ(game->player_bullets.size(), shots) << "no shot while the key is up";

    // Let go after three frames of holding: the count starts over at the next press.
    press_fire();
    frames(3);
    release_fire();
    // The count is already back at 0 although no update has run since the release, so it is the
    // release event that resets it. Without that, a new press would fire after one more frame
    // instead of four.
    EXPECT_EQ(game->shoot_cooldown, 0);
    press_fire();
    frames(3);
    EXPECT_EQ(game->player_bullets.size(), shots) << "three frames into the new hold";
    game->update();
    EXPECT_EQ(game->player_bullets.size(), shots + 1) << "the fourth frame of the new hold";
}

TEST_F(SimulationTest, AShotWithoutItsSoundStillFlies) {
    begin_play();
    // The pointer is kept and put back before the first ASSERT, because a failing ASSERT leaves
    // the test at once and the game would be left without its loaded sound.
    Mix_Chunk* const loaded = game->shoot_sound;
    game->shoot_sound = nullptr;
    press_fire();
    frames(4);
    game->shoot_sound = loaded;
    ASSERT_EQ(game->player_bullets.size(), 1u);
    EXPECT_EQ(game->player_bullets[0].x, 398.0f);
    // The figures are those of a shot with sound: x is 375 + 23 = 398, and y is 550 less one move
    // of 7.
    EXPECT_EQ(game->player_bullets[0].y, 543.0f);
    EXPECT_EQ(channels_started(), 0) << "nothing is played in place of a missing sound";
}

TEST_F(SimulationTest, ALostGameHoldsTheShipAndItsFire) {
    begin_play();
    game->lives = 0;
    game->shooting = true;  // held from before the game was lost
    // Two frames short of firing. If a lost game still counted the held key, ten frames would be
    // ample for a shot and for a changed cooldown.
    game->shoot_cooldown = 2;
    hold_key(SDL_SCANCODE_LEFT);
    frames(10);
    EXPECT_EQ(game->player.x, 375.0f);
    EXPECT_EQ(game->shoot_cooldown, 2);
    EXPECT_TRUE(game->player_bullets.empty());
}

// ---------------------------------------------------------------------------
// Bullets leaving the screen

TEST_F(SimulationTest, BulletsLeaveOnlyWhenPastTheScreenEdge) {
    // The edge itself still counts as on the screen. In the player's list 7 - 7 = 0 stays and 6.5
    // - 7 = -0.5 goes; in the enemies' list 593 + 7 = 600 stays on a screen 600 high and 600.5
    // goes. For a bullet that goes, `y_after` is not used.
    struct Case {
        bool in_player_list;
        bool moves_down;
        float y;
        bool kept;
        float y_after;
    };
    const Case cases[] = {
        {true, false, 7.0f, true, 0.0f},       {true, false, 6.5f, false, 0.0f},
        {true, false, 6.0f, false, 0.0f},      {true, false, 500.0f, true, 493.0f},
        {false, true, 593.0f, true, 600.0f},   {false, true, 593.5f, false, 0.0f},
        {false, true, 594.0f, false, 0.0f},    {false, true, 100.0f, true, 107.0f},
        // The bound belongs to the list, not to the bullet's direction.
        {true, true, -20.0f, false, 0.0f},     {false, false, 620.0f, false, 0.0f},
        {false, false, 600.0f, true, 593.0f},
    };
    // A second height shows that the lower bound follows the screen: at 768 the enemy bullets
    // start 168 pixels lower and must give the same answers. The top edge is 0 in both, so the
    // player's bullets are not shifted.
    for (int screen_height : {600, 768}) {
        SCREEN_HEIGHT = screen_height;
        make_game();
        begin_play();
        const float shift = static_cast<float>(screen_height - 600);
        std::vector<float> kept_player;
        std::vector<float> kept_enemy;
        for (const Case& c : cases) {
            // Enemy bullets sit as far from the bottom edge whatever the height.
            const float offset = c.in_player_list ? 0.0f : shift;
            // All cases of one height share a single update, so bullets that go lie between
            // bullets that stay. The small x values also keep the enemy bullets far from the ship,
            // whose hits would take some out for another reason.
            std::vector<Bullet>& list = c.in_player_list ? game->player_bullets : game->enemy_bullets;
            // A bullet's x records its place in its list.
            list.emplace_back(static_cast<float>(list.size()), c.y + offset, c.moves_down);
            if (c.kept) {
                (c.in_player_list ? kept_player : kept_enemy).push_back(c.y_after + offset);
            }
        }
        game->update();
        // The survivors keep their order.
        for (bool player_list : {true, false}) {
            const std::vector<Bullet>& list = player_list ? game->player_bullets : game->enemy_bullets;
            const std::vector<float>& expected = player_list ? kept_player : kept_enemy;
            ASSERT_EQ(list.size(), expected.size()) << (player_list ? "player" : "enemy") << " bullets, "
                                                    << screen_height << " high";
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(list[i].y, expected[i]) << (player_list ? "player" : "enemy") << " bullet " << i << ", "
                                                  << screen_height << " high";
                if (i > 0) {
                    // Rising x values prove that no survivor was swapped into the place of a
                    // removed bullet. The order matters because collisions are settled by a
                    // bullet's place in the list.
                    EXPECT_LT(list[i - 1].x, list[i].x);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Collisions

TEST_F(SimulationTest, OnlyTruncatedRectanglesThatReallyOverlapCollide) {
    enum class Pair { bullet_on_enemy, bullet_on_ship, enemy_on_ship };
    struct Case {
        Pair pair;
        float target_x;  // the enemy, or the ship
        float target_y;
        float x;  // the bullet, or the enemy
        float y;
        bool hit;
    };
    // Positions lose their fraction toward zero before rectangles are compared, and edges that
    // merely meet do not count. A bullet at 95.9 becomes 95, ends at 95 + 5 = 100 and misses an
    // enemy that starts at 100; at 96 it ends at 101 and hits.
    const Case cases[] = {
        // A player bullet (5 x 15) against an enemy (40 x 40) at 100, 100.
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 95.0f, 110.0f, false},   // right edge on the enemy's left edge
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 95.9f, 110.0f, false},   // 95.9 counts as 95
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 96.0f, 110.0f, true},
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 140.0f, 110.0f, false},  // left edge on the enemy's right edge
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 139.9f, 110.0f, true},
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 120.0f, 85.0f, false},   // bottom edge on the enemy's top
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 120.0f, 85.9f, false},
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 120.0f, 86.0f, true},
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 120.0f, 140.0f, false},  // top edge on the enemy's bottom
        {Pair::bullet_on_enemy, 100.0f, 100.0f, 120.0f, 139.9f, true},
        {Pair::bullet_on_enemy, 99.9f, 100.0f, 94.0f, 110.0f, false},    // the enemy counts as 99
        {Pair::bullet_on_enemy, 99.9f, 100.0f, 95.0f, 110.0f, true},
        {Pair::bullet_on_enemy, -0.5f, 100.0f, -5.0f, 110.0f, false},    // -0.5 counts as 0, not -1
        {Pair::bullet_on_enemy, -0.5f, 100.0f, -4.9f, 110.0f, true},     // -4.9 counts as -4
        // An enemy bullet against the ship (50 x 30) at 375, 550.
        {Pair::bullet_on_ship, 375.0f, 550.0f, 400.0f, 535.0f, false},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 400.0f, 535.9f, false},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 400.0f, 536.0f, true},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 370.0f, 560.0f, false},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 371.0f, 560.0f, true},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 425.0f, 560.0f, false},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 424.9f, 560.0f, true},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 400.0f, 580.0f, false},
        {Pair::bullet_on_ship, 375.0f, 550.0f, 400.0f, 579.9f, true},
        {Pair::bullet_on_ship, 375.9f, 550.0f, 370.5f, 560.0f, false},   // both truncated: 370 + 5 = 375
        {Pair::bullet_on_ship, 375.9f, 550.0f, 371.0f, 560.0f, true},
        // A formation enemy against the ship.
        {Pair::enemy_on_ship, 375.0f, 550.0f, 335.0f, 530.0f, false},
        {Pair::enemy_on_ship, 375.0f, 550.0f, 336.0f, 530.0f, true},
        {Pair::enemy_on_ship, 375.0f, 550.0f, 425.0f, 530.0f, false},
        {Pair::enemy_on_ship, 375.0f, 550.0f, 424.5f, 530.0f, true},
        {Pair::enemy_on_ship, 375.0f, 550.0f, 400.0f, 510.0f, false},
        {Pair::enemy_on_ship, 375.0f, 550.0f, 400.0f, 510.5f, false},
        {Pair::enemy_on_ship, 375.0f, 550.0f, 400.0f, 511.0f, true},
        {Pair::enemy_on_ship, 375.0f, 550.0f, 400.0f, 580.0f, false},
    };
    const char* names[] = {"player bullet on enemy", "enemy bullet on ship", "enemy on ship"};
    for (const Case& c : cases) {
        // One game is reused, so whatever a hit can change and a later case looks at is put back
        // first. The kill count may run on, since the six kills in the table are far from the
        // fifty that would add a life.
        game->enemies.clear();
        game->player_bullets.clear();
        game->enemy_bullets.clear();
        game->lives = 3;
        game->score = 0;
        game->player.x = 375.0f;
        game->player.y = 550.0f;
        switch (c.pair) {
            case Pair::bullet_on_enemy:
                game->enemies.push_back(still_enemy(c.target_x, c.target_y));
                add_player_bullet(c.x, c.y);
                break;
            case Pair::bullet_on_ship:
                game->player.x = c.target_x;
                game->player.y = c.target_y;
                add_enemy_bullet(c.x, c.y);
                break;
            case Pair::enemy_on_ship:
                game->player.x = c.target_x;
                game->player.y = c.target_y;
                game->enemies.push_back(still_enemy(c.x, c.y));
                break;
        }
        // Called without update(), so nothing moves and the table's coordinates are exactly the
        // ones compared.
        game->check_collisions();
        const std::string where = std::string(names[static_cast<int>(c.pair)]) + ": " + std::to_string(c.x) +
                                  ", " + std::to_string(c.y) + " against " + std::to_string(c.target_x) + ", " +
                                  std::to_string(c.target_y);
        if (c.pair == Pair::bullet_on_enemy) {
            // A hit removes the enemy and the bullet together and scores 10, and a miss leaves all
            // three alone. For the two pairs with the ship the lives alone tell the outcome.
            EXPECT_EQ(game->enemies.empty(), c.hit) << where;
            EXPECT_EQ(game->player_bullets.empty(), c.hit) << where;
            EXPECT_EQ(game->score, c.hit ? 10 : 0) << where;
        } else {
            EXPECT_EQ(game->lives, c.hit ? 2 : 3) << where;
        }
    }
}

TEST_F(SimulationTest, ABulletOverTwoEnemiesDestroysTheLaterOne) {
    // The first two enemies cover 100 to 140 and 110 to 150, so the bullet at 120 to 125 lies on
    // both. The later entry takes the hit and the bullet is used up, so the earlier one survives.
    game->enemies = {still_enemy(100.0f, 100.0f), still_enemy(110.5f, 100.25f), still_enemy(300.0f, 100.0f)};
    add_player_bullet(120.0f, 110.0f);
    game->check_collisions();
    ASSERT_EQ(game->enemies.size(), 2u);
    EXPECT_EQ(game->enemies[0].x, 100.0f);
    EXPECT_EQ(game->enemies[1].x, 300.0f);
    EXPECT_TRUE(game->player_bullets.empty());
    EXPECT_EQ(game->score, 10);
    EXPECT_EQ(game->kill_count, 1);
    ASSERT_EQ(game->explosions.size(), 1u);
    EXPECT_EQ(game->explosions[0].x, 110.5f) << "at the enemy's own corner, not its rectangle's";
    EXPECT_EQ(game->explosions[0].y, 100.25f);
    EXPECT_FALSE(game->explosions[0].is_player);
    EXPECT_EQ(game->explosions[0].frame, 0);
}

TEST_F(SimulationTest, OfTwoBulletsOnOneEnemyTheLaterKillsAndTheEarlierGoesOn) {
    // Only the enemy under both.
    game->enemies = {still_enemy(100.0f, 100.0f)};
    add_player_bullet(110.0f, 105.0f);
    add_player_bullet(120.0f, 110.0f);
    // The later bullet, at x 120, takes the enemy, and the earlier one finds nothing left to hit
    // and stays in the list.
    game->check_collisions();
    EXPECT_TRUE(game->enemies.empty());
    ASSERT_EQ(game->player_bullets.size(), 1u);
    EXPECT_EQ(game->player_bullets[0].x, 110.0f);
    EXPECT_EQ(game->score, 10);

    // The earlier bullet goes on to the enemy above, in the same check.
    game->player_bullets.clear();
    // The result depends on going through the bullets from the back. The later one takes the lower
    // enemy, which leaves the upper for the earlier. From the front, the earlier bullet would take
    // the lower enemy, being the later entry, and the other bullet would have nothing to hit.
    game->enemies = {still_enemy(100.0f, 60.0f), still_enemy(100.0f, 100.0f)};
    add_player_bullet(110.0f, 95.0f);   // over both enemies
    add_player_bullet(120.0f, 110.0f);  // over the lower one only
    game->check_collisions();
    EXPECT_TRUE(game->enemies.empty());
    EXPECT_TRUE(game->player_bullets.empty());
    // 10 points from the first part and 20 from this one. The explosions add up in the same way,
    // so this part's are at indices 1 and 2.
    EXPECT_EQ(game->score, 30);
    ASSERT_EQ(game->explosions.size(), 3u);
    EXPECT_EQ(game->explosions[1].y, 100.0f) << "the later bullet's kill comes first";
    EXPECT_EQ(game->explosions[2].y, 60.0f);
}

TEST_F(SimulationTest, OneEnemyBulletHitsTheShipPerFrameTheLastInTheList) {
    ASSERT_NE(game->player_explosion_sound, nullptr) << "the player's explosion is among the assets";
    // The fraction shows that the explosion starts from the ship's real position and not from the
    // truncated rectangle.
    game->player.x = 375.5f;
    add_enemy_bullet(380.0f, 540.0f);
    add_enemy_bullet(100.0f, 300.0f);  // nowhere near
    add_enemy_bullet(390.0f, 545.0f);
    add_enemy_bullet(400.0f, 550.0f);

    game->check_collisions();
    EXPECT_EQ(game->lives, 2);
    ASSERT_EQ(game->enemy_bullets.size(), 3u);
    // Three bullets overlap the ship, yet one life is lost and one bullet removed. The one at 400
    // was last and goes, which leaves 380, 100 and 390; the next check takes 390 and the third
    // takes 380, passing over the bullet that is nowhere near.
    EXPECT_EQ(game->enemy_bullets[2].x, 390.0f) << "the last overlapping bullet is taken";
    ASSERT_EQ(game->explosions.size(), 1u);
    EXPECT_TRUE(game->explosions[0].is_player);
    EXPECT_EQ(game->explosions[0].x, 375.5f);
    EXPECT_EQ(game->explosions[0].y, 550.0f);
    EXPECT_EQ(channels_started_with(game->player_explosion_sound), 1);

    game->check_collisions();
    EXPECT_EQ(game->lives, 1);
    ASSERT_EQ(game->enemy_bullets.size(), 2u);
    EXPECT_EQ(game->enemy_bullets[1].x, 100.0f);

    game->check_collisions();
    EXPECT_EQ(game->lives, 0);
    ASSERT_EQ(game->enemy_bullets.size(), 1u);

    // With no lives left a bullet lying on the ship is neither removed nor turned into an
    // explosion, so the list grows to two and the explosions stay at three.
    add_enemy_bullet(400.0f, 550.0f);
    game->check_collisions();
    EXPECT_EQ(game->lives, 0) << "a lost game takes no more hits";
    EXPECT_EQ(game->enemy_bullets.size(), 2u);
    EXPECT_EQ(game->explosions.size(), 3u);
}

TEST_F(SimulationTest, ABulletAndAContactCanCostTwoLivesButNeverMoreThanAreLeft) {
    struct Case {
        int lives;
        bool bullet;
        int enemies_on_ship;
        int lives_after;
        bool bullet_left;
    };
    // The bullet and the contact each cost at most one life per check, and two enemies on the ship
    // count as one contact. With one life left the bullet takes it and the contact finds nothing
    // to take, so the count stops at 0. With none left, even the bullet stays in its list.
    const Case cases[] = {
        {3, true, 1, 1, false}, {2, true, 1, 0, false}, {1, true, 1, 0, false}, {1, false, 1, 0, true},
        {3, false, 0, 3, true}, {0, true, 1, 0, true},  {3, true, 0, 2, false}, {3, false, 1, 2, true},
        {3, false, 2, 2, true}, {1, false, 2, 0, true}, {3, true, 2, 1, false},
    };
    for (const Case& c : cases) {
        game->enemies.clear();
        game->enemy_bullets.clear();
        game->explosions.clear();
        game->lives = c.lives;
        add_enemy_bullet(c.bullet ? 400.0f : 100.0f, 550.0f);
        game->enemies.push_back(still_enemy(600.0f, 520.0f));  // clear of the ship
        for (int i = 0; i < c.enemies_on_ship; ++i) {
            // Two such enemies cover 350 to 390 and 390 to 430 across and reach down to 560, so
            // both lie on the ship at 375, 550.
            game->enemies.push_back(still_enemy(350.0f + 40.0f * static_cast<float>(i), 520.0f));
        }
        game->check_collisions();
        const std::string where = std::to_string(c.lives) + " lives" + (c.bullet ? ", bullet" : "") + ", " +
                                  std::to_string(c.enemies_on_ship) + " enemies on the ship";
        EXPECT_EQ(game->lives, c.lives_after) << where;
        EXPECT_EQ(game->enemy_bullets.size(), c.bullet_left ? 1u : 0u) << where;
        // Only a bullet that hits makes an explosion; a life lost to contact leaves no trace in
        // the list.
        EXPECT_EQ(game->explosions.size(), c.bullet && !c.bullet_left ? 1u : 0u) << where;
        EXPECT_EQ(game->enemies.size(), static_cast<size_t>(1 + c.enemies_on_ship))
            << where << ": contact destroys nothing";
    }
}

TEST_F(SimulationTest, ContactAtThreeLivesEndsTheGameInTheThirdFrame) {
    begin_play();
    // Resting on the ship's top-left corner; its shots would pass left of the ship.
    game->enemies = {still_enemy(336.0f, 511.0f)};
    // The enemies' fire draws from the generator, so a seed with a quiet first draw keeps shots
    // out of the air and makes a frame with fire cost exactly one draw. The enemy is built before
    // this, as that takes draws too.
    const unsigned seed = seed_whose_first_draw_fires(false);
    for (int frame = 1; frame <= 3; ++frame) {
        seed_random(seed);
        game->update();
        EXPECT_EQ(game->lives, 3 - frame) << "frame " << frame << " of contact";
        ASSERT_EQ(game->enemies.size(), 1u);
        EXPECT_FALSE(game->enemies[0].exploding);
        EXPECT_TRUE(game->explosions.empty());
        const int drawn = draws_taken_since(seed);
        // In the third frame the contact takes the last life before the enemies' turn to fire, so
        // the draw is not even made. The scatter's draws are not seen here either, because
        // scattering begins in the frame after.
        EXPECT_EQ(drawn, frame < 3 ? 1 : 0) << "frame " << frame << ": the enemies fire only while lives remain";
    }
    // The contact goes on, yet the lives must stay at 0 instead of falling below it.
    frames(5);
    EXPECT_EQ(game->lives, 0);
    EXPECT_TRUE(game->enemies[0].exploding);
}

TEST_F(SimulationTest, EveryFiftiethKillGivesALifeUpToThree) {
    struct Case {
        int lives;
        int kill_count;
        int kills;
        int lives_after;
        int kill_count_after;
    };
    // The count returns to 0 at the fiftieth kill even when three lives leave nothing to give.
    // With two kills from 48 it goes 49, then 0 with a life; from 49 it goes 0 with a life, then
    // 1. Kills count at zero lives as well.
    const Case cases[] = {
        {2, 49, 1, 3, 0}, {3, 49, 1, 3, 0}, {1, 49, 1, 2, 0}, {3, 48, 1, 3, 49},
        {0, 49, 1, 1, 0}, {0, 48, 1, 0, 49}, {2, 48, 2, 3, 0}, {3, 49, 2, 3, 1},
    };
    for (const Case& c : cases) {
        game->enemies.clear();
        game->player_bullets.clear();
        game->lives = c.lives;
        game->kill_count = c.kill_count;
        game->score = 100;
        // The enemies stand 100 pixels apart with one bullet on each, so both kills fall within a
        // single check.
        for (int k = 0; k < c.kills; ++k) {
            game->enemies.push_back(still_enemy(100.0f + 100.0f * static_cast<float>(k), 100.0f));
            add_player_bullet(110.0f + 100.0f * static_cast<float>(k), 110.0f);
        }
        game->check_collisions();
        const std::string where = std::to_string(c.kills) + " kill(s) at " + std::to_string(c.lives) +
                                  " lives with the count at " + std::to_string(c.kill_count);
        EXPECT_EQ(game->lives, c.lives_after) << where;
        EXPECT_EQ(game->kill_count, c.kill_count_after) << where;
        EXPECT_EQ(game->score, 100 + 10 * c.kills) << where;
        EXPECT_TRUE(game->enemies.empty()) << where;
    }
}

TEST_F(SimulationTest, AKillThatCompletesTheCountAfterTheGameIsLostBringsPlayBack) {
    begin_play();
    game->lives = 0;
    game->kill_count = 49;
    game->score = 120;
    game->enemies = {still_enemy(300.0f, 300.0f)};
    add_player_bullet(310.0f, 330.0f);  // still in flight when the game was lost
    hold_key(SDL_SCANCODE_LEFT);

    const unsigned seed = 9;
    // Seeded after the enemy is built, so that the count below holds the frame's own draws.
    seed_random(seed);
    game->update();
    EXPECT_EQ(game->lives, 1);
    EXPECT_EQ(game->kill_count, 0);
    EXPECT_EQ(game->score, 130);
    EXPECT_TRUE(game->enemies.empty());
    EXPECT_EQ(game->player.x, 375.0f) << "the frame began with the game lost";
    // The order of the frame shows in this number: the enemy scatters because the frame began
    // lost, its death then brings back a life, and the fire that follows sees that life. The
    // formation is empty by then, so no second draw picks a shooter.
    EXPECT_EQ(draws_taken_since(seed), 4) << "three for the scatter, one for the enemies' fire, which is back";

    game->update();
    EXPECT_EQ(game->player.x, 368.0f) << "the ship moves again";
}

TEST_F(SimulationTest, AKillThatBringsPlayBackLetsTheSameCheckGoOn) {
    game->lives = 0;
    game->kill_count = 49;
    game->enemies = {still_enemy(100.0f, 100.0f)};
    add_player_bullet(110.0f, 110.0f);
    add_enemy_bullet(400.0f, 550.0f);
    // The player's bullets are settled before the enemies' bullets within one check, so the life
    // won by the fiftieth kill is already there when the bullet on the ship is looked at.
    game->check_collisions();
    EXPECT_EQ(game->score, 10);
    EXPECT_EQ(game->lives, 0) << "the life won back is lost to the bullet on the ship";
    EXPECT_TRUE(game->enemy_bullets.empty());
}

// Out of sight means beyond the reach of the drawn sprite: 40 pixels of body,
// up to 31.05 of wobble and the corners of the spin, so 71.05 pixels of margin.
TEST_F(SimulationTest, InPlayAScatteredEnemyOutOfSightLeavesItsListWhicheverWayItFlies) {
    struct Case {
        const char* where;
        float x, y;
        float speed_x, speed_y;
        bool exploding;
        bool leaves;
    };
    // The position alone decides, whichever way the enemy flies. With a speed of 1, an enemy at
    // 630 moves to 631, which is 31 pixels below a screen 600 high and inside the margin; from 700
    // at -0.84 it gets to 699.16, or 99.16 below, and leaves. An enemy that is not exploding is
    // left alone at any distance.
    const Case cases[] = {
        {"above, flying up", 300.0f, -200.0f, 0.5f, -1.0f, true, true},
        {"left, flying left", -200.0f, 300.0f, -1.0f, 2.0f, true, true},
        {"right, flying right", 1000.0f, 300.0f, 1.0f, -2.0f, true, true},
        {"below, flying down", 300.0f, 800.0f, -0.5f, 1.0f, true, true},
        {"in sight", 300.0f, 300.0f, 0.0f, -1.0f, true, false},
        {"just above, still within the sprite's reach", 300.0f, -100.0f, 0.0f, -1.0f, true, false},
        {"above, flying back down", 300.0f, -500.0f, 0.0f, 1.0f, true, true},
        {"left, flying back", -200.0f, 300.0f, 2.0f, 0.0f, true, true},
        {"right, flying back", 1000.0f, 300.0f, -4.0f, 0.5f, true, true},
        // Where revived games were left waiting: far below, drifting slowly
        // up, stepped down again by the formation at every edge.
        {"far below, drifting up", 300.0f, 1772.0f, -0.2f, -0.07f, true, true},
        {"below, drifting up", 300.0f, 700.0f, 0.0f, -0.84f, true, true},
        {"just below, still within the sprite's reach", 300.0f, 630.0f, 0.0f, 1.0f, true, false},
        {"far below but never scattered", 300.0f, 2000.0f, 0.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        for (const int lives : {3, 0}) {
            SCOPED_TRACE(std::string(c.where) + " with " + std::to_string(lives) + " lives");
            begin_play();
            game->lives = lives;
            // The cases share one game, and many of them leave the formation empty. Setting the
            // timer back keeps a new wave from arriving and spoiling the count of incoming
            // enemies.
            game->spawn_timer = 0;
            game->enemy_bullets.clear();
            Enemy enemy = still_enemy(c.x, c.y);
            enemy.exploding = c.exploding;
            enemy.speed_x = c.speed_x;
            enemy.speed_y = c.speed_y;
            game->enemies = {enemy};
            // The same enemy is put in the other list, to show that the rule covers both. It is
            // always marked as exploding, so the case of an enemy that never scattered says
            // nothing about it and its count is skipped.
            Enemy on_its_way = enemy;
            on_its_way.exploding = true;  // scattered before it could land
            on_its_way.target_y = 250.0f;
            on_its_way.entry_speed = 2.0f;
            game->incoming_enemies = {on_its_way};
            game->update();
            // While the game is lost nothing leaves: the game-over screen
            // looks as it always did.
            const bool leaves = c.leaves && lives > 0;
            EXPECT_EQ(game->enemies.size(), leaves ? 0u : 1u);
            if (c.exploding) {
                EXPECT_EQ(game->incoming_enemies.size(), leaves ? 0u : 1u);
            }
        }
    }
}

TEST_F(SimulationTest, AGameWonBackPlaysOnAndBringsTheNextWave) {
    begin_play();
    game->lives = 0;
    game->kill_count = 49;
    game->enemies = {still_enemy(50.0f, 50.0f), still_enemy(110.0f, 50.0f), still_enemy(170.0f, 50.0f)};
    // It moves to 53 and lands on the third enemy, which covers 170 to 210 and 50 to 90. A newly
    // scattered enemy does not drift in that first frame, so the hit is certain.
    add_player_bullet(180.0f, 60.0f);  // fired before the last life was lost
    game->update();
    ASSERT_EQ(game->lives, 1) << "the 50th kill gives a life back";
    ASSERT_EQ(game->enemies.size(), 2u);
    // The two left fly off to the upper left, away from the ship.
    for (Enemy& enemy : game->enemies) {
        ASSERT_TRUE(enemy.exploding);
        enemy.speed_x = -3.0f;
        enemy.speed_y = -3.0f;
    }

    int frame = 0;
    // Scattered enemies that stayed in the list would hold back the next wave for good, so the
    // wait is bounded. The loop ends in the frame the wave is made, before its first step down.
    while (frame < 3600 && !(game->incoming_enemies.size() == 50 && !game->incoming_enemies[0].exploding)) {
        game->update();
        ++frame;
        ASSERT_EQ(game->lives, 1) << "frame " << frame;
    }
    ASSERT_LT(frame, 3600) << "no new wave came";
    EXPECT_TRUE(game->enemies.empty()) << "the scattered enemies have gone";

    // The wave flies in and the formation sweeps again.
    for (int i = 0; i < 50; ++i) {
        game->update();
    }
    ASSERT_EQ(game->enemies.size(), 10u);
    EXPECT_FALSE(game->enemies[0].exploding);
    const float x = game->enemies[0].x;
    game->update();
    EXPECT_EQ(game->enemies[0].x, x + static_cast<float>(game->enemy_direction));
}

// Revived games as a player meets them, one per seed: a real first wave in
// formation, the last life lost to a shot at 49 kills, and a bullet still in
// flight making the 50th kill in the frame the enemies scatter. Each must get
// its next wave within a minute of play and play it. Whether the ship
// survives the scattered enemies is not what this checks, only that the game
// goes on: once revived, the ship is taken out of their reach, and enemy
// shots are taken out of the air after every frame.
TEST_F(SimulationTest, EveryRevivedGameGetsItsNextWaveAndPlaysIt) {
    constexpr int WAVE_BOUND = 3600;  // frames, a minute of play
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeding before restart() makes the whole game repeatable, so a failing seed named in the
        // trace can be run again.
        seed_random(seed);
        {
            // The inner braces end the capture as soon as restart() returns, so it does not span
            // the frames and checks that follow.
            test_support::CapturedOutput quiet(1);
            game->restart();
        }
        // The enemies fire late in the update, so clearing afterwards removes a shot before it has
        // had a frame in which to reach the ship.
        auto frame = [&] {
            game->update();
            game->enemy_bullets.clear();
        };
        // Runs the intro and the landing of all five rows, about 120 + 250 frames.
        while (game->enemies.size() < 50) {
            frame();
        }

        // The last life lost with the count at 49...
        game->lives = 1;
        game->kill_count = 49;
        // The bullet starts 5 pixels above the ship's top and moves 7, so it overlaps the ship in
        // the next check and takes the one life left.
        add_enemy_bullet(game->player.x + 20.0f, game->player.y - 5.0f);
        game->update();
        ASSERT_EQ(game->lives, 0);
        // ...and in the next frame, as every enemy bursts away, a shot fired
        // before the loss reaches the first of them.
        const Enemy& target = game->enemies.front();
        add_player_bullet(target.x + 17.0f, target.y + 19.0f);
        frame();
        ASSERT_EQ(game->lives, 1) << "the 50th kill gives a life back";
        ASSERT_EQ(game->enemies.size(), 49u);
        // Far below anything that drifts. Contact costs a life in each frame, so with one life
        // left a single touch would end the game the test wants to follow.
        game->player.y = 100000.0f;

        int waited = 0;
        // Scattered enemies of an old wave may share this list, so its size proves nothing; one
        // enemy that is not exploding does.
        auto wave_on_its_way = [&] {
            return std::any_of(game->incoming_enemies.begin(), game->incoming_enemies.end(),
                               [](const Enemy& enemy) { return !enemy.exploding; });
        };
        while (waited < WAVE_BOUND && !wave_on_its_way()) {
            frame();
            ++waited;
            ASSERT_GT(game->lives, 0) << "lost again at frame " << waited;
        }
        ASSERT_LT(waited, WAVE_BOUND) << game->enemies.size() << " scattered enemies still hold the formation";

        // The new wave lands whole, and the formation sweeps.
        for (int i = 0; i < 250; ++i) {
            frame();
        }
        ASSERT_EQ(game->enemies.size(), 50u);
        EXPECT_TRUE(std::none_of(game->enemies.begin(), game->enemies.end(),
                                 [](const Enemy& enemy) { return enemy.exploding; }));
        // A copy, together with the direction and the flag as they were before the frame. The last
        // frame may have noted a touch, so the next one is either a sideways step of 1 or a step
        // down of 20, and both are correct.
        const Enemy before = game->enemies.front();
        const int direction = game->enemy_direction;
        const bool stepping_down = game->move_down;
        frame();
        EXPECT_EQ(game->enemies.front().x, before.x + (stepping_down ? 0.0f : static_cast<float>(direction)));
        EXPECT_EQ(game->enemies.front().y, before.y + (stepping_down ? 20.0f : 0.0f));
    }
}

TEST_F(SimulationTest, EnemiesOnTheirWayCanNeitherBeHitNorTouchTheShip) {
    // In the formation the first would be hit by the bullet at 110, 110 and the second would touch
    // the ship at 375, 550. Calling the check without update() keeps both in the incoming list.
    game->incoming_enemies = {incoming_enemy(100.0f, 100.0f, 200.0f), incoming_enemy(380.0f, 530.0f, 600.0f)};
    add_player_bullet(110.0f, 110.0f);
    for (int i = 0; i < 3; ++i) {
        game->check_collisions();
    }
    EXPECT_EQ(game->incoming_enemies.size(), 2u);
    EXPECT_EQ(game->player_bullets.size(), 1u);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->lives, 3);
}

TEST_F(SimulationTest, HitSoundsPlayOnlyWhenLoaded) {
    ASSERT_NE(game->enemy_explosion_sound, nullptr) << "the enemy's explosion is among the assets";
    ASSERT_NE(game->player_explosion_sound, nullptr) << "the player's explosion is among the assets";
    for (bool loaded : {false, true}) {
        // A new game for each pass, with the silent pass first, so that no channel has been used
        // when the test asks for zero. The sound pointers are read after this, since they belong
        // to the new game.
        make_game();
        Mix_Chunk* const enemy_sound = game->enemy_explosion_sound;
        Mix_Chunk* const player_sound = game->player_explosion_sound;
        if (!loaded) {
            game->enemy_explosion_sound = nullptr;
            game->player_explosion_sound = nullptr;
        }
        game->enemies = {still_enemy(100.0f, 100.0f)};
        add_player_bullet(110.0f, 110.0f);
        add_enemy_bullet(400.0f, 550.0f);
        game->check_collisions();
        // The pointers go back before the results are looked at. The score, the lives and the
        // explosions must come out the same in both passes, with or without sound.
        game->enemy_explosion_sound = enemy_sound;
        game->player_explosion_sound = player_sound;

        EXPECT_EQ(game->score, 10);
        EXPECT_EQ(game->lives, 2);
        EXPECT_EQ(game->explosions.size(), 2u);
        if (loaded) {
            EXPECT_EQ(channels_started_with(enemy_sound), 1);
            EXPECT_EQ(channels_started_with(player_sound), 1);
        } else {
            EXPECT_EQ(channels_started(), 0);
        }
    }
}

// ---------------------------------------------------------------------------
// The scatter after a lost game

TEST_F(SimulationTest, ALostGameScattersEveryEnemyOnceFormationFirst) {
    begin_play();
    game->lives = 0;
    // Enemies that are already exploding stand between the others in both lists. They must take no
    // draws, or the speeds of the enemies behind them would come from the wrong places in the
    // sequence.
    Enemy already = still_enemy(200.0f, 100.0f);
    already.exploding = true;
    already.speed_x = 1.5f;
    already.speed_y = -2.5f;
    already.rotation_speed = 3.0f;
    game->enemies = {still_enemy(100.0f, 100.0f), already, still_enemy(300.0f, 100.0f)};
    Enemy drifting = incoming_enemy(400.0f, -50.0f, 50.0f);
    drifting.exploding = true;
    drifting.speed_x = 1.0f;
    drifting.speed_y = 1.0f;
    drifting.rotation_speed = 1.0f;
    game->incoming_enemies = {incoming_enemy(100.0f, -100.0f, 50.0f), drifting,
                              incoming_enemy(200.0f, -150.0f, 100.0f)};

    const unsigned seed = 21;
    // Seeded after all enemies are built, because building them draws as well.
    seed_random(seed);
    game->update();
    // Four enemies with three draws each. The enemies' fire would have added at least one more, so
    // this also shows that a lost game does not fire.
    EXPECT_EQ(draws_taken_since(seed), 12) << "three draws for each enemy not yet scattering, nothing else";
    const std::vector<int> r = draws_from(seed, 12);
    struct Scattered {
        const Enemy& enemy;
        const char* name;
    };
    const Scattered in_draw_order[] = {
        {game->enemies[0], "first of the formation"},
        {game->enemies[2], "third of the formation"},
        {game->incoming_enemies[0], "first on its way"},
        {game->incoming_enemies[2], "third on its way"},
    };
    // Each enemy takes three draws in a row, for the speed across, the speed down and the spin.
    // The third in this order, the first on its way, uses r[6], r[7] and r[8].
    for (size_t i = 0; i < 4; ++i) {
        const Enemy& enemy = in_draw_order[i].enemy;
        EXPECT_TRUE(enemy.exploding) << in_draw_order[i].name;
        EXPECT_FLOAT_EQ(enemy.speed_x, spread(r[3 * i], 5.0f)) << in_draw_order[i].name;
        EXPECT_FLOAT_EQ(enemy.speed_y, spread(r[3 * i + 1], 5.0f)) << in_draw_order[i].name;
        EXPECT_FLOAT_EQ(enemy.rotation_speed, spread(r[3 * i + 2], 10.0f)) << in_draw_order[i].name;
    }

    // In the losing frame nothing was swept; the waves took one entry step
    // before scattering; those already scattering only drifted on.
    EXPECT_EQ(game->enemies[0].x, 100.0f);
    EXPECT_EQ(game->enemies[0].y, 100.0f);
    EXPECT_EQ(game->enemies[1].speed_x, 1.5f);
    EXPECT_EQ(game->enemies[1].rotation_speed, 3.0f);
    // The enemy already scattering moves by its own speed in this frame, 200 + 1.5 and 100 - 2.5,
    // while its newly scattered neighbour at 100, 100 stays put until the next one.
    EXPECT_EQ(game->enemies[1].x, 201.5f);
    EXPECT_EQ(game->enemies[1].y, 97.5f);
    EXPECT_EQ(game->incoming_enemies[0].y, -98.0f);
    EXPECT_EQ(game->incoming_enemies[1].x, 401.0f);
    EXPECT_EQ(game->incoming_enemies[1].y, -49.0f);
    EXPECT_EQ(game->incoming_enemies[1].rotation_speed, 1.0f);

    // From then on each drifts along its own path, and nothing draws again.
    const std::vector<Enemy> formation = game->enemies;
    const std::vector<Enemy> incoming = game->incoming_enemies;
    seed_random(seed + 1);
    game->update();
    EXPECT_EQ(draws_taken_since(seed + 1), 0);
    for (size_t i = 0; i < formation.size(); ++i) {
        EXPECT_FLOAT_EQ(game->enemies[i].x, formation[i].x + formation[i].speed_x) << "formation " << i;
        EXPECT_FLOAT_EQ(game->enemies[i].y, formation[i].y + formation[i].speed_y) << "formation " << i;
        EXPECT_FLOAT_EQ(game->enemies[i].rotation, formation[i].rotation + formation[i].rotation_speed);
    }
    for (size_t i = 0; i < incoming.size(); ++i) {
        EXPECT_FLOAT_EQ(game->incoming_enemies[i].x, incoming[i].x + incoming[i].speed_x) << "incoming " << i;
        EXPECT_FLOAT_EQ(game->incoming_enemies[i].y, incoming[i].y + incoming[i].speed_y) << "incoming " << i;
    }
    EXPECT_EQ(game->enemies.size(), 3u);
    EXPECT_EQ(game->incoming_enemies.size(), 3u) << "a scattered enemy never lands";
}

// ---------------------------------------------------------------------------
// The enemies' fire

TEST_F(SimulationTest, AnEmptyFormationTakesOneDrawAndFiresNothing) {
    // Both outcomes of the first draw are tried. When it says fire there is still nobody to pick,
    // and the second draw, whose remainder by the size of the formation names the shooter, must
    // not be attempted with a size of 0.
    for (bool first_draw_fires : {false, true}) {
        const unsigned seed = seed_whose_first_draw_fires(first_draw_fires);
        seed_random(seed);
        game->enemy_shoot();
        EXPECT_TRUE(game->enemy_bullets.empty());
        EXPECT_EQ(draws_taken_since(seed), 1) << "seed " << seed;
    }
}

TEST_F(SimulationTest, AFormationFiresOnRemaindersUpToFourFromTheDrawnEnemy) {
    for (int i = 0; i < 7; ++i) {
        // No two enemies share an x or a y, so the bullet's position tells which of them fired.
        // The fractions show that the position is carried over without truncation.
        game->enemies.push_back(still_enemy(60.25f * static_cast<float>(i + 1), 30.5f + static_cast<float>(i)));
    }
    const unsigned quiet = seed_whose_first_draw_fires(false);
    seed_random(quiet);
    game->enemy_shoot();
    EXPECT_TRUE(game->enemy_bullets.empty());
    EXPECT_EQ(draws_taken_since(quiet), 1);

    std::vector<bool> shooters(7, false);
    unsigned seed = 0;
    for (int shot = 0; shot < 30; ++shot) {
        seed = seed_whose_first_draw_fires(true, seed);
        // The second draw modulo 7 names the shooter, so a second draw of 16 would mean enemy 2.
        // Looking it up uses draws, and the seed is set again below so that the game sees the same
        // two.
        const size_t index = static_cast<size_t>(draws_from(seed, 2)[1]) % 7;
        shooters[index] = true;
        game->enemy_bullets.clear();
        seed_random(seed);
        game->enemy_shoot();
        EXPECT_EQ(draws_taken_since(seed), 2) << "seed " << seed;
        ASSERT_EQ(game->enemy_bullets.size(), 1u) << "seed " << seed;
        const Bullet& bullet = game->enemy_bullets[0];
        const Enemy& shooter = game->enemies[index];
        // The bullet starts 18 pixels in from the enemy's left side, near the middle of its 40,
        // and 40 down, at its lower edge. As enemy_shoot() is called alone, the bullet has not
        // moved yet.
        EXPECT_EQ(bullet.x, shooter.x + 18.0f) << "seed " << seed;
        EXPECT_EQ(bullet.y, shooter.y + 40.0f) << "seed " << seed;
        EXPECT_TRUE(bullet.is_enemy);
        EXPECT_EQ(bullet.color, RED);
        EXPECT_EQ(bullet.speed, 7.0f);
        EXPECT_EQ(bullet.width, 5);
        EXPECT_EQ(bullet.height, 15);
    }
    // Thirty shots over seven enemies would normally reach nearly all of them. Four is a modest
    // bound that still rules out a fixed shooter.
    EXPECT_GE(std::count(shooters.begin(), shooters.end(), true), 4) << "the shooter is drawn, not fixed";
    EXPECT_EQ(game->enemies.size(), 7u);
}

TEST_F(SimulationTest, ALoneEnemyFiresEveryShotAboutOneCallInTwenty) {
    game->enemies = {still_enemy(123.5f, 77.25f)};
    seed_random(3);
    // Five remainders in a hundred make about 200 shots in 4000 calls, and the bounds lie 80 to
    // either side of that. The seed is fixed, so the count is the same in every run.
    for (int call = 0; call < 4000; ++call) {
        game->enemy_shoot();
    }
    EXPECT_GT(game->enemy_bullets.size(), 120u);
    EXPECT_LT(game->enemy_bullets.size(), 280u);
    for (const Bullet& bullet : game->enemy_bullets) {
        ASSERT_EQ(bullet.x, 141.5f);
        ASSERT_EQ(bullet.y, 117.25f);
    }
}

// ---------------------------------------------------------------------------
// The wave timer

TEST_F(SimulationTest, AFullFormationLetsTheWaveTimerRunOn) {
    // Exactly full and one over are both tried, to show that the timer's check asks for fewer than
    // 50 and not for some other number than 50.
    for (size_t formation_size : {50u, 51u}) {
        make_game();
        begin_play();
        hold_key(SDL_SCANCODE_LEFT);  // out of the formation's fire
        // Ten to a row, so the 51st enemy starts a sixth row. The rightmost column starts at 550
        // and cannot reach the side within the 77 frames of a pass.
        for (size_t i = 0; i < formation_size; ++i) {
            game->enemies.push_back(still_enemy(100.0f + 50.0f * static_cast<float>(i % 10),
                                                40.0f + 45.0f * static_cast<float>(i / 10)));
        }
        // 75 frames go past the 60 at which the check would normally come. With a full formation
        // the timer is neither reset nor held but goes on counting.
        frames(75);
        EXPECT_EQ(game->spawn_timer, 75) << formation_size << " in the formation";
        while (game->enemies.size() > 50) {
            game->enemies.pop_back();
        }
        game->update();
        EXPECT_EQ(game->spawn_timer, 76) << "50 still count as full";
        game->enemies.pop_back();
        game->update();
        // The check was long overdue, so it comes at once when 49 are left. It puts the timer back
        // to 0 but adds nothing, because a new wave needs an empty formation.
        EXPECT_EQ(game->spawn_timer, 0) << "the first frame with a gap makes the check";
        EXPECT_TRUE(game->incoming_enemies.empty()) << "no wave while the formation is not empty";
        ASSERT_GT(game->lives, 0);
    }
}

TEST_F(SimulationTest, AnEmptyFormationBringsAWaveEvenBehindOneStillComingIn) {
    begin_play();
    hold_key(SDL_SCANCODE_LEFT);
    // One frame short of the check, so that the next update alone can be shown to make the wave.
    frames(59);
    EXPECT_EQ(game->spawn_timer, 59);
    EXPECT_TRUE(game->incoming_enemies.empty());
    game->update();
    EXPECT_EQ(game->spawn_timer, 0);
    EXPECT_EQ(game->incoming_enemies.size(), 50u);
    frames(50);
    ASSERT_EQ(game->enemies.size(), 10u) << "the top row lands 50 frames after the wave came";
    game->enemies.clear();  // shot down before the other rows are in
    // The timer stood at 50 when the formation was cleared, so nine more frames bring it to 59 and
    // the update after them makes the check. The 40 enemies still on their way do not stop the new
    // wave, which gives 90.
    frames(9);
    EXPECT_EQ(game->incoming_enemies.size(), 40u);
    game->update();
    EXPECT_EQ(game->incoming_enemies.size(), 90u);
    // The new wave is appended after the 40, so element 40 is the first of its top row. It still
    // stands at its start of -50 because a wave takes its first step in the frame after it is
    // made.
    EXPECT_EQ(game->incoming_enemies[40].y, -50.0f) << "the new wave follows the rows still coming in";
}

TEST_F(SimulationTest, ALostGameWithAnEmptyFormationGetsOneWaveAndNoMore) {
    begin_play();
    game->lives = 1;
    game->spawn_timer = 10;
    // It moves to 537 and takes the one life. The timer goes from 10 to 11 in this losing frame,
    // and the 48 frames that follow bring it to 59.
    add_enemy_bullet(400.0f, 530.0f);
    game->update();
    ASSERT_EQ(game->lives, 0);
    ASSERT_TRUE(game->enemies.empty());
    ASSERT_TRUE(game->incoming_enemies.empty());

    frames(48);
    EXPECT_EQ(game->spawn_timer, 59);
    EXPECT_TRUE(game->incoming_enemies.empty());
    game->update();
    EXPECT_EQ(game->spawn_timer, 0);
    ASSERT_EQ(game->incoming_enemies.size(), 50u) << "the first check brings a wave";
    EXPECT_FALSE(game->incoming_enemies[0].exploding);

    // The new wave meets the lost game in its next frame: each enemy takes one step of 2 and then
    // begins to scatter, so the top row is at -48.
    game->update();
    for (const Enemy& enemy : game->incoming_enemies) {
        ASSERT_TRUE(enemy.exploding);
        ASSERT_EQ(enemy.y, -enemy.target_y + 2.0f) << "one entry step, then the scatter";
    }

    // The game-over screen may stay up for as long as the player likes.
    for (int frame = 0; frame < 20000; ++frame) {
        game->update();
        ASSERT_LE(game->incoming_enemies.size() + game->enemies.size(), 50u) << "game-over frame " << frame;
    }
    EXPECT_EQ(game->incoming_enemies.size(), 50u);
    EXPECT_EQ(game->lives, 0);
}

// ---------------------------------------------------------------------------
// A long game

TEST_F(SimulationTest, ALongScriptedGameKeepsItsInvariantsEveryFrame) {
    seed_random(2024);
    struct Totals {
        int games_lost = 0;
        int lives_lost = 0;
        int kills = 0;
        int best_score = 0;
    } totals;

    // These hold the state after the previous frame, so that each frame can be judged by what
    // changed. They have to be set back whenever the script restarts the game.
    int frames_lost = 0;
    int previous_score = 0;
    int previous_lives = game->lives;
    int previous_intro = game->intro_timer;
    for (int frame = 0; frame < 15000; ++frame) {
        // Sweep left and right, stand still, hold both; fire in bursts.
        const int phase = (frame / 40) % 6;
        hold_key(SDL_SCANCODE_LEFT, phase == 0 || phase == 3 || phase == 4);
        hold_key(SDL_SCANCODE_RIGHT, phase == 1 || phase == 2 || phase == 4);
        // The key changes every 150 frames, which is also the length of a burst. The press at 0
        // and the release at 110 therefore name the same key, and 40 frames without fire follow.
        const SDL_Keycode fire_key = (frame / 150) % 2 == 0 ? SDLK_SPACE : SDLK_LCTRL;
        if (frame % 150 == 0) {
            push_key(fire_key, true);
        } else if (frame % 150 == 110) {
            push_key(fire_key, false);
        }
        game->handle_events();
        ASSERT_TRUE(game->running);

        game->update();

        const std::string where = "frame " + std::to_string(frame);
        // An empty string means that the rules hold; otherwise the text names the broken one.
        // ASSERT stops at the first bad frame, before later frames can hide where it began.
        ASSERT_EQ(test_support::broken_invariant(*game), "") << where;
        ASSERT_GE(game->score, previous_score) << where;
        // The intro timer goes up by one a frame and then rests at its duration, for example from
        // 119 to 120 and from 120 to 120.
        ASSERT_EQ(game->intro_timer, std::min(previous_intro + 1, game->intro_duration)) << where;

        // A kill is worth 10 points, so the growth of the score gives the kills of the frame.
        // Lives can also rise, hence the cut at 0; a life won and one lost in the same frame
        // cancel out and are not counted.
        totals.kills += (game->score - previous_score) / 10;
        totals.lives_lost += std::max(0, previous_lives - game->lives);
        totals.best_score = std::max(totals.best_score, game->score);
        // Counts the step from alive to lost, so a game that stays lost for many frames is counted
        // once.
        if (previous_lives > 0 && game->lives <= 0) {
            ++totals.games_lost;
        }
        previous_score = game->score;
        previous_lives = game->lives;
        previous_intro = game->intro_timer;

        // A while on the game-over screen, then R, as the main loop would.
        frames_lost = game->lives <= 0 ? frames_lost + 1 : 0;
        if (frames_lost == 90) {
            game->restart();
            frames_lost = 0;
            // The new game begins with a score of 0. Against the old score, the check that the
            // score never falls would fail in the next frame.
            previous_score = 0;
            previous_lives = game->lives;
            previous_intro = 0;
            EXPECT_EQ(game->intro_timer, 0);
        }
    }
    // The script really played: enemies were shot, lives lost, games lost.
    EXPECT_GT(totals.kills, 50);
    EXPECT_GT(totals.lives_lost, 3);
    EXPECT_GT(totals.games_lost, 0);
    EXPECT_GT(totals.best_score, 0);
    std::cout << "[ scripted ] " << totals.kills << " kills, " << totals.lives_lost << " lives lost, "
              << totals.games_lost << " games lost, best score "
              << totals.best_score << "\n";
}

}  // namespace
