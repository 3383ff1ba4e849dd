// The generators' own small random source: xorshift with a fixed seed, so
// that the same assets come out on every run and every machine.
#pragma once

#include <cstdint>

namespace asset_tools {

class Xorshift {
public:
    explicit Xorshift(std::uint32_t seed) : state_(seed) {}

    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    // Uniform in [0, 1), exact in double.
    double unit() { return static_cast<double>(next() >> 8) / 16777216.0; }

    // Uniform in [-1, 1), exact in double.
    double bipolar() { return static_cast<double>(next() >> 8) / 8388608.0 - 1.0; }

    // Uniform in 0..n-1.
    int below(int n) { return static_cast<int>(unit() * n); }

private:
    std::uint32_t state_;
};

}  // namespace asset_tools
