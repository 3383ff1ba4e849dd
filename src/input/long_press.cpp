/*
 * Counts the passes in a row, stopping at the target so that a long hold cannot overflow.
 */
#include "input/long_press.h"

bool LongPress::held_through(bool down) {
    if (!down) {
        held_ = 0;
    } else if (held_ < passes_) {
        ++held_;
    }
    return held_ >= passes_;
}
