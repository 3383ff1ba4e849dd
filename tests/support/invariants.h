// What must hold of a Game after every frame, however it was played: the
// fuzzers and the soak run check it frame by frame.
#pragma once

#include <cstddef>
#include <string>

#include "game.h"

namespace test_support {

// Upper bounds on the game's lists. No play reaches them: waves come fifty
// at a time and only while the formation is empty, bullets leave the screen
// within a hundred frames, explosions last ten drawn frames. A list beyond
// its bound is growing without end.
inline constexpr size_t MAX_ENEMIES = 500;  // formation and incoming together
inline constexpr size_t MAX_BULLETS = 200;  // each side
inline constexpr size_t MAX_EXPLOSIONS = 200;

// The first broken rule, described, or an empty text when all hold.
std::string broken_invariant(const Game& game);

}  // namespace test_support
