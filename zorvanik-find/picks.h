#pragma once

#include <cstdint>

// Pseudo-random picks (xorshift) for sampling pixels: the same picks on
// every run and machine for the same seed.
class Picks {
  public:
    explicit Picks(std::uint64_t seed) : state_(seed | 1) {}
    std::uint64_t below(std::uint64_t bound) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return bound == 0 ? 0 : state_ % bound;
    }

  private:
    std::uint64_t state_;
};
