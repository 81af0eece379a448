#pragma once

#include <cstdint>

namespace sample {

// Threshold 0..15 of a 4x4 ordered dither at (x, y): a value with a
// remainder r in sixteenths rounds up where r exceeds the threshold, which
// blends neighbouring palette entries without any noise.
inline int dither_threshold(int x, int y) {
    static constexpr int matrix[4][4] = {
        {0, 8, 2, 10},
        {12, 4, 14, 6},
        {3, 11, 1, 9},
        {15, 7, 13, 5},
    };
    return matrix[y & 3][x & 3];
}

// `sixteenths` / 16 rounded up or down by the dither at (x, y).
inline int dithered(int sixteenths, int x, int y) {
    return (sixteenths + dither_threshold(x, y)) >> 4;
}

// A fixed pseudo-random sequence (xorshift32), the same on every machine.
class RandomBits {
  public:
    explicit RandomBits(std::uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // A whole number from 0 to `bound` - 1.
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint32_t>(bound)); }

  private:
    std::uint32_t state_;
};

// A pseudo-random value 0..255 that depends only on (x, y, salt).
inline int hash_noise(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 255u);
}

// The whole part of the square root of `value` (at least 0).
inline int integer_square_root(long value) {
    if (value <= 0) return 0;
    long root = 0;
    long bit = 1L << 30;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int>(root);
}

}  // namespace sample
