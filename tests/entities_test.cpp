// The entity records: construction, motion rules and collision rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game.h"
#include "harness.h"
#include "random.h"

using test_support::reset_globals;

namespace {

// The order of the entries is part of the checks: one test picks PALETTE[r2 % 5] and another
// compares Enemy::colors index by index, so the same five colours in another order would fail.
const SDL_Color PALETTE[5] = {
    {255, 0, 0, 255}, {255, 165, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255},
};

// Some tests overwrite the global window size, and the first check of a default Player relies on
// the 800-pixel width. Resetting on both sides keeps one test's values out of the next, whatever
// order they run in.
class EntityTest : public ::testing::Test {
protected:
    void SetUp() override { reset_globals(); }
    void TearDown() override { reset_globals(); }
};

TEST_F(EntityTest, RandomDrawsCoverExactlyZeroTo32767AndRepeatForASeed) {
    seed_random(12345);
    int lowest = RANDOM_MAX;
    int highest = 0;
    long long sum = 0;
    const int draws = 200000;
    std::vector<int> first;
    for (int i = 0; i < draws; ++i) {
        const int r = random_draw();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        sum += r;
        if (i < 20) {
            first.push_back(r);
        }
    }
    // 200000 draws over 32768 values give each value about six hits, so an even generator all but
    // surely lands within 50 of both ends. The fixed seed makes the outcome the same on every run.
    EXPECT_LT(lowest, 50);
    EXPECT_GT(highest, 32767 - 50);
    // 16383.5 is the midpoint of 0 and 32767. For even draws the mean of this many has a standard
    // error of about 21, so a tolerance of 200 catches a real bias without being touchy.
    EXPECT_NEAR(static_cast<double>(sum) / draws, 16383.5, 200.0);

    seed_random(12345);
    for (int expected : first) {
        EXPECT_EQ(random_draw(), expected);
    }
}

TEST_F(EntityTest, PlayerStartsCentredNearTheBottom) {
    EXPECT_EQ(Player().x, 375.0f);
    EXPECT_EQ(Player().y, 550.0f);
    // The size must be set before the Player is built, because the constructor takes its position
    // from it. The odd width shows whole-number division: (1001 - 50) / 2 gives 475, not 475.5.
    SCREEN_WIDTH = 1001;
    SCREEN_HEIGHT = 700;
    const Player player;
    EXPECT_EQ(player.x, 475.0f);
    EXPECT_EQ(player.y, 650.0f);
    EXPECT_EQ(player.width, 50);
    EXPECT_EQ(player.height, 30);
    EXPECT_EQ(player.speed, 7.0f);
    EXPECT_EQ(player.color, GREEN);
}

TEST_F(EntityTest, PlayerStepsAreTakenWholeFromInsideTheLimits) {
    struct Case {
        float x;
        const char* direction;
        float expected;
    };
    // The limit is tested before the step and the result is not clamped: 3 is still above 0, so a
    // left step of 7 ends at -4, and from there left does nothing. On the right the limit is 800 -
    // 50 = 750, so 748 goes to 755 and stays. Directions must match exactly; a capital or a
    // trailing space means no move.
    const Case cases[] = {
        {100.0f, "left", 93.0f},   {100.0f, "right", 107.0f}, {3.0f, "left", -4.0f},
        {0.0f, "left", 0.0f},      {-4.0f, "left", -4.0f},    {-4.0f, "right", 3.0f},
        {748.0f, "right", 755.0f}, {750.0f, "right", 750.0f}, {755.0f, "right", 755.0f},
        {755.0f, "left", 748.0f},  {100.0f, "Left", 100.0f},  {100.0f, "up", 100.0f},
        {100.0f, "", 100.0f},      {100.0f, "left ", 100.0f},
    };
    for (const Case& c : cases) {
        Player player;
        player.x = c.x;
        player.move(c.direction);
        EXPECT_EQ(player.x, c.expected) << "from x " << c.x << " moving \"" << c.direction << "\"";
        EXPECT_EQ(player.y, 550.0f);
    }
}

TEST_F(EntityTest, PlayerRightEdgeFollowsTheWindowWidth) {
    SCREEN_WIDTH = 400;
    Player player;
    // The limit here is 400 - 50 = 350: 349 is still inside and steps to 356, which is past it, so
    // the second move is ignored.
    player.x = 349.0f;
    player.move("right");
    EXPECT_EQ(player.x, 356.0f);
    player.move("right");
    EXPECT_EQ(player.x, 356.0f);
}

TEST_F(EntityTest, ShipDarkensAsLivesAreLost) {
    const SDL_Color base = {200, 100, 60, 128};
    struct Case {
        int lives;
        SDL_Color green;
        SDL_Color other;
    };
    // Three or more lives keep the full colour, two leave a quarter and one a sixteenth, cut to
    // whole numbers: 255 gives 63 and 15, 200 gives 50 and 12. Zero and negative lives give black.
    // Alpha is untouched throughout.
    const Case cases[] = {
        {5, {0, 255, 0, 255}, {200, 100, 60, 128}}, {3, {0, 255, 0, 255}, {200, 100, 60, 128}},
        {2, {0, 63, 0, 255}, {50, 25, 15, 128}},    {1, {0, 15, 0, 255}, {12, 6, 3, 128}},
        {0, {0, 0, 0, 255}, {0, 0, 0, 128}},        {-1, {0, 0, 0, 255}, {0, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        Player player;
        player.update_color(c.lives);
        EXPECT_EQ(player.color, c.green) << c.lives << " lives";
        // The same player is updated twice, so the second result is right only if it is computed
        // from base_color and not from the already darkened color.
        player.base_color = base;
        player.update_color(c.lives);
        EXPECT_EQ(player.color, c.other) << c.lives << " lives";
        EXPECT_EQ(player.base_color, base);
    }
}

TEST_F(EntityTest, EnemyTakesItsFourDrawsInOrder) {
    for (unsigned seed : {1u, 2u, 77u, 4242u}) {
        seed_random(seed);
        // The constructor's draws are read ahead here, then the seed is set again so that the
        // enemy receives the same values. The fifth one, next, shows afterwards that the enemy
        // took neither more nor fewer than four.
        const int r1 = random_draw();
        const int r2 = random_draw();
        const int r3 = random_draw();
        const int r4 = random_draw();
        const int next = random_draw();
        seed_random(seed);
        const Enemy enemy(120.5f, -50.0f);
        // Maps a draw linearly onto -5 to 5: 0 gives -5 and 32767 gives 5.
        EXPECT_FLOAT_EQ(enemy.rotation_speed, static_cast<float>(r1) / 32767.0f * 10.0f - 5.0f);
        EXPECT_EQ(enemy.color, PALETTE[r2 % 5]);
        EXPECT_EQ(enemy.shape, r3 % 2);
        EXPECT_EQ(enemy.wobble_direction, r4 % 2);
        EXPECT_EQ(random_draw(), next) << "an enemy takes exactly four draws";

        EXPECT_EQ(enemy.x, 120.5f);
        EXPECT_EQ(enemy.y, -50.0f);
        EXPECT_EQ(enemy.width, 40);
        EXPECT_EQ(enemy.height, 40);
        EXPECT_EQ(enemy.speed_x, 5.0f);
        EXPECT_EQ(enemy.speed_y, 2.0f);
        EXPECT_EQ(enemy.wobble_offset, 0.0f);
        EXPECT_EQ(enemy.wobble_speed, 1.05f);
        EXPECT_EQ(enemy.wobble_amount, 30);
        EXPECT_EQ(enemy.rotation, 0.0f);
        EXPECT_FALSE(enemy.exploding);
        EXPECT_EQ(enemy.target_y, 0.0f);
        EXPECT_EQ(enemy.entry_speed, 0.0f);
    }
}

TEST_F(EntityTest, EveryEnemyCarriesThePaletteAndDrawsFromIt) {
    seed_random(99);
    std::set<int> shapes, directions, colour_indexes;
    float lowest_spin = 5.0f, highest_spin = -5.0f;
    for (int i = 0; i < 500; ++i) {
        const Enemy enemy(0.0f, 0.0f);
        ASSERT_EQ(enemy.colors.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(enemy.colors[static_cast<size_t>(k)], PALETTE[k]);
        }
        const auto found = std::find(enemy.colors.begin(), enemy.colors.end(), enemy.color);
        // This has to stop the test before the subtraction below, which would otherwise record the
        // end position as a sixth colour index.
        ASSERT_NE(found, enemy.colors.end());
        colour_indexes.insert(static_cast<int>(found - enemy.colors.begin()));
        shapes.insert(enemy.shape);
        directions.insert(enemy.wobble_direction);
        lowest_spin = std::min(lowest_spin, enemy.rotation_speed);
        highest_spin = std::max(highest_spin, enemy.rotation_speed);
    }
    EXPECT_EQ(colour_indexes.size(), 5u);
    EXPECT_EQ(shapes, (std::set<int>{0, 1}));
    EXPECT_EQ(directions, (std::set<int>{0, 1})) << "never -1 at birth";
    EXPECT_GE(lowest_spin, -5.0f);
    EXPECT_LE(highest_spin, 5.0f);
    // Each outer half unit is 5 % of the range, so about 25 of the 500 enemies should fall into
    // it.
    EXPECT_LT(lowest_spin, -4.5f);
    EXPECT_GT(highest_spin, 4.5f);
}

TEST_F(EntityTest, WobbleTurnsAfter29FramesThenEvery58) {
    Enemy enemy(100.0f, 100.0f);
    // The constructor draws the direction at random and may leave 0, which never wobbles, so the
    // test sets it.
    enemy.wobble_direction = 1;
    for (int frame = 1; frame <= 28; ++frame) {
        enemy.update();
    }
    EXPECT_NEAR(enemy.wobble_offset, 29.4f, 1e-3);
    EXPECT_EQ(enemy.wobble_direction, 1);
    enemy.update();
    EXPECT_NEAR(enemy.wobble_offset, 30.45f, 1e-3);
    EXPECT_EQ(enemy.wobble_direction, -1) << "turns once the offset passes 30, without being pulled back";

    int turns = 0;
    int frames_between = 0;
    float lowest = 0.0f;
    // From one turn to the next the offset travels from 30.45 to -30.45, which is 60.9 / 1.05 = 58
    // frames. The loop starts right after a turn, so four full swings end exactly on the fourth.
    for (int frame = 0; frame < 58 * 4; ++frame) {
        const int before = enemy.wobble_direction;
        enemy.update();
        ++frames_between;
        lowest = std::min(lowest, enemy.wobble_offset);
        if (enemy.wobble_direction != before) {
            EXPECT_EQ(frames_between, 58);
            frames_between = 0;
            ++turns;
        }
    }
    EXPECT_EQ(turns, 4);
    // The tolerance is wider than above because rounding errors add up over the many float
    // additions.
    EXPECT_NEAR(lowest, -30.45f, 0.01f);
    EXPECT_EQ(enemy.x, 100.0f) << "only a scattering enemy moves";
    EXPECT_EQ(enemy.y, 100.0f);
    EXPECT_EQ(enemy.rotation, 0.0f);
}

TEST_F(EntityTest, EnemyWithoutWobbleStaysStillEvenWhileScattering) {
    Enemy enemy(10.0f, 20.0f);
    enemy.wobble_direction = 0;
    enemy.exploding = true;
    enemy.speed_x = -1.5f;
    enemy.speed_y = 2.5f;
    enemy.rotation_speed = 3.0f;
    for (int frame = 0; frame < 100; ++frame) {
        enemy.update();
    }
    EXPECT_EQ(enemy.wobble_offset, 0.0f);
    EXPECT_FLOAT_EQ(enemy.x, 10.0f - 150.0f);
    EXPECT_FLOAT_EQ(enemy.y, 20.0f + 250.0f);
    // 100 frames of 3 degrees stay below a full turn, so this does not show whether the rotation
    // wraps.
    EXPECT_FLOAT_EQ(enemy.rotation, 300.0f);
}

TEST_F(EntityTest, BulletsMoveByTheirSideAndColour) {
    Bullet enemy_shot(10.0f, 100.0f, true);
    Bullet player_shot(10.0f, 100.0f, false);
    enemy_shot.move();
    player_shot.move();
    // y grows downward: enemy shots fall and player shots rise, both by 7 a move.
    EXPECT_EQ(enemy_shot.y, 107.0f);
    EXPECT_EQ(player_shot.y, 93.0f);
    EXPECT_EQ(enemy_shot.x, 10.0f);
    EXPECT_EQ(enemy_shot.color, RED);
    EXPECT_EQ(player_shot.color, WHITE);
    EXPECT_EQ(player_shot.width, 5);
    EXPECT_EQ(player_shot.height, 15);
    EXPECT_EQ(player_shot.speed, 7.0f);
}

TEST_F(EntityTest, CollisionRectanglesTruncateTowardZero) {
    struct Case {
        float position;
        int expected;
    };
    // The negative fractions tell truncation from rounding down: -3.5 must give -3, not -4, and
    // -0.5 must give 0. Whole values such as -1 stay as they are.
    const Case cases[] = {{-3.5f, -3}, {2.9f, 2}, {-4.9f, -4}, {4.9f, 4}, {99.9f, 99}, {-0.5f, 0}, {-1.0f, -1}};
    for (const Case& c : cases) {
        Enemy enemy(c.position, c.position);
        enemy.wobble_offset = 12.6f;  // the wobble moves only the drawing
        EXPECT_EQ(enemy.get_rect().x, c.expected) << c.position;
        EXPECT_EQ(enemy.get_rect().y, c.expected) << c.position;
        EXPECT_EQ(enemy.get_rect().w, 40);
        EXPECT_EQ(enemy.get_rect().h, 40);

        const Bullet bullet(c.position, c.position, false);
        EXPECT_EQ(bullet.get_rect().x, c.expected);
        EXPECT_EQ(bullet.get_rect().y, c.expected);
        EXPECT_EQ(bullet.get_rect().w, 5);
        EXPECT_EQ(bullet.get_rect().h, 15);

        Player player;
        player.x = c.position;
        player.y = c.position;
        EXPECT_EQ(player.get_rect().x, c.expected);
        EXPECT_EQ(player.get_rect().y, c.expected);
        EXPECT_EQ(player.get_rect().w, 50);
        EXPECT_EQ(player.get_rect().h, 30);
    }
}

TEST_F(EntityTest, ExplosionStartsAtFrameZeroForTenFrames) {
    const ExplosionEffect explosion(12.5f, -7.0f, true);
    EXPECT_EQ(explosion.x, 12.5f);
    EXPECT_EQ(explosion.y, -7.0f);
    EXPECT_EQ(explosion.frame, 0);
    EXPECT_EQ(explosion.duration, 10);
    EXPECT_TRUE(explosion.is_player);
}

}  // namespace
