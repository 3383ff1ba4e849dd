// The failure line of a game that could not start, shown in a message box.
//
// Started from the desktop (Explorer, the Start menu) the game has no console
// and its standard error goes nowhere, so a game that cannot start at all
// (no window can be made, say) would just vanish. Where that is so, what it
// writes to standard error, the failure line, is kept and shown in a message
// box when the game ends.
#pragma once

#include <memory>
#include <streambuf>

class FailureBox {
public:
    // With `needed` false (standard error reaches a console, a file or a
    // pipe) nothing changes.
    explicit FailureBox(bool needed);
    // Shows what was written, if anything, and gives standard error its own
    // buffer back.
    ~FailureBox();
    FailureBox(const FailureBox&) = delete;
    FailureBox& operator=(const FailureBox&) = delete;

private:
    class Collector;

    std::unique_ptr<Collector> collector_;
    std::streambuf* own_errors_ = nullptr;
};
